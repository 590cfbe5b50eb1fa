#pragma once
// A compiler over a hand-made register map: banks of ordinary RAM whose
// addresses 0..31 are registers and 32..127 are free.
#include <cstdlib>
#include <string>
#include <vector>

#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/core/variable_allocation.h"

namespace veldrano::compiler::testing {

// The tests compare English texts.
inline const bool kEnglishVariableTexts = setenv("VELDRANO_LANG", "en", 1) == 0;

inline VariableDeclaration Declaration(const std::string& name, VariableType type, int32_t bound) {
  VariableDeclaration v;
  v.name = name;
  v.type = type;
  v.bound = bound;
  return v;
}

struct RamFixture {
  explicit RamFixture(int banks = 2) {
    DeviceRecords& d = device();
    d.BankCount = static_cast<int16_t>(banks - 1);
    d.BankTopAddress = 127;
    d.WorkRegisterCounter = 4;
    for (int bank = 0; bank < banks; ++bank) {
      for (int address = 0; address < 32; ++address) {
        d.RegisterMap(bank, address, 0).RegisterName = "R" + std::to_string(bank) + "_" + std::to_string(address);
      }
      d.BankTable[static_cast<std::size_t>(bank)] = {32, 127};
    }
    d.RegisterMap(0, 6, 0).RegisterName = "PORTB";
    d.DeviceSymbolList = "\n0/6\nPORTB\n";
  }

  DeviceRecords& device() { return f.model->device; }
  Compiler& c() { return *f.compiler; }
  RegisterMapCell& cell(int bank, int address, int bit = 0) { return device().RegisterMap(bank, address, bit); }

  // Sets up the words of one statement.
  void Tokens(const std::vector<std::string>& words) { c().SetLineTokens(words); }

  bool Place(const std::string& name, VariableType type, int32_t bound = 0,
             std::span<const Placement> places = kScalarPlaces) {
    Tokens({"DIM", name});
    return PlaceVariable(c(), Declaration(name, type, bound), places);
  }

  // The position line of the first entry of a name in VariableSymbolList.
  std::string FirstPosition(const std::string& name) {
    const std::string& list = device().VariableSymbolList;
    const std::size_t at = list.find("\n" + name + "\n");
    if (at == std::string::npos) return "";
    const std::size_t start = list.rfind('\n', at - 1);
    return list.substr(start + 1, at - start - 1);
  }

  CompileFixture f;
};

}  // namespace veldrano::compiler::testing
