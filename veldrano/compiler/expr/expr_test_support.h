#pragma once
// A compiler on a loaded device with variables placed straight into the
// register map and the symbol lists, for the emitter tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/driver/compile_test_support.h"
#include "veldrano/compiler/driver/project_reload.h"
#include "veldrano/project/device_memory_tables.h"

namespace veldrano::compiler::testing {

inline const bool kExprEnglishTexts = setenv("VELDRANO_LANG", "en", 1) == 0;

class ExprDevice {
 public:
  explicit ExprDevice(const std::string& device) : fixture_({}, -1, device) {
    EXPECT_EQ(LoadCompileDevice(c()), -1) << device;
    ComputeFreeRamRanges(d());
    next_ = d().BankTable[0].First;
  }

  Compiler& c() { return *fixture_.compiler; }
  DeviceRecords& d() { return fixture_.model->device; }
  const std::vector<std::string>& Asm() const { return fixture_.Asm(); }
  const std::vector<std::string>& Diagnostics() const { return fixture_.diagnostics.lines; }
  // Names and bank-0 addresses of the placed bytes and holders, in order.
  const std::vector<std::pair<std::string, int>>& Placed() const { return placed_; }
  void ClearOutput() {
    fixture_.asmText.Clear();
    fixture_.diagnostics.lines.clear();
  }

  // Variables of `elements` elements of `width` bytes in bank 0, first fit.
  void Byte(const std::string& name, int elements = 1) { Place(name, 1, elements); }
  void Word(const std::string& name, int elements = 1) { Place(name, 2, elements); }
  void Long(const std::string& name, int elements = 1) { Place(name, 3, elements); }

  // A BIT variable in a holder of its own.
  void Bit(const std::string& name) {
    const int address = next_++;
    const std::string holder = "WREG" + std::to_string(++holders_);
    Name(address, holder).HoldsBitVariables = -1;
    d().RegisterMap(0, address, 0).BitName = name;
    Entry(address, name);
    d().PinFunctionNameList += name + "\n";
  }

  // A BIT array of `bits` elements in holders named name_REG; the holder's
  // ArrayLength is the upper bound / 8 rounded, as the allocator writes it.
  void BitArray(const std::string& name, int bits) {
    const int first = next_;
    for (int e = 0; e < bits; ++e) {
      const int address = first + e / 8;
      if (e % 8 == 0) {
        Name(address, name + "_REG").ArrayLength = static_cast<int16_t>(vb::RoundHalfEven((bits - 1) / 8.0));
        ++next_;
      }
      d().RegisterMap(0, address, e % 8).BitName = name;
      Entry(address, name);
      d().PinFunctionNameList += name + "\n";
    }
  }

 private:
  RegisterMapCell& Name(int address, const std::string& name) {
    placed_.emplace_back(name, address);
    RegisterMapCell& cell = d().RegisterMap(0, address, 0);
    cell.RegisterName = name;
    cell.Address = address;
    Entry(address, name);
    return cell;
  }
  void Entry(int address, const std::string& name) {
    d().VariableSymbolList += "0/" + std::to_string(address) + "\n" + name + "\n";
  }
  void Place(const std::string& name, int width, int elements) {
    placed_.emplace_back(name, next_);
    for (int i = 0; i < width * elements; ++i) {
      const int address = next_++;
      // Words and longs mark every bit cell, bytes their bit-0 cell.
      for (int bit = 0; bit < (width == 1 ? 1 : 8); ++bit) {
        RegisterMapCell& cell = d().RegisterMap(0, address, bit);
        cell.RegisterName = name;
        cell.IsWord = width == 2 ? -1 : 0;
        cell.IsLong = width == 3 ? -1 : 0;
        cell.ArrayLength = static_cast<int16_t>(elements - 1);
      }
      d().RegisterMap(0, address, 0).Address = address;
      Entry(address, name);
    }
  }

  CompileFixture fixture_;
  int next_ = 0;
  int holders_ = 4;
  std::vector<std::pair<std::string, int>> placed_;
};

}  // namespace veldrano::compiler::testing
