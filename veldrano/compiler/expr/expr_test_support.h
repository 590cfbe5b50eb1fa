#pragma once
// A compiler on a loaded device whose variables are declared by DIM
// statements, for the emitter tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/core/compile_device.h"
#include "veldrano/compiler/core/operand_values.h"
#include "veldrano/compiler/compile/statement_dispatcher.h"
#include "veldrano/compiler/checks/statement_checkers.h"
#include "veldrano/compiler/statements/dim_statement.h"
#include "veldrano/project/device/device_memory_tables.h"
#include "veldrano/compiler/core/line_key_test_support.h"

namespace veldrano::compiler::testing {

inline const bool kExprEnglishTexts = setenv("VELDRANO_LANG", "en", 1) == 0;

// The lines of each part, one after the other.
inline std::vector<std::string> JoinLines(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const std::vector<std::string>& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class ExprDevice {
 public:
  explicit ExprDevice(const std::string& device) : fixture_({}, -1, device) {
    EXPECT_TRUE(LoadCompileDevice(c())) << device;
    ComputeFreeRamRanges(d());
  }

  Compiler& c() { return *fixture_.compiler; }
  // An operand written as `spelling`, typed as a check types it for a generator.
  OperandValue Operand(const std::string& spelling) { return ReadValueOperand(c(), ReadLiteral(spelling)); }
  DeviceRecords& d() { return fixture_.model->device; }
  const std::vector<std::string>& Asm() const { return fixture_.Asm(); }
  const std::vector<std::string>& Diagnostics() const { return fixture_.diagnostics.lines; }
  void ClearOutput() {
    fixture_.asmText.Clear();
    fixture_.diagnostics.lines.clear();
  }
  // The lines that `emit` appends to an emptied output (the diagnostics
  // stay until the next run).
  template <class Emit>
  std::vector<std::string> Capture(Emit emit) {
    ClearOutput();
    emit(c());
    return Asm();
  }
  // The same, then the output emptied and the label counter put back: what a
  // generator would write with the counter as it is now.
  template <class Emit>
  std::vector<std::string> Preview(Emit emit) {
    const int32_t counter = c().records.LabelCounter;
    const std::vector<std::string> lines = Capture(emit);
    ClearOutput();
    c().records.LabelCounter = counter;
    return lines;
  }

  // Sets the statement's tokens and runs its check, which fills the record
  // its emitter reads. What the check posts is dropped: the caller judges
  // the emitter alone.
  void Checked(const std::vector<std::string>& tokens) {
    auto& t = LineKeyForTests::Words(c());
    t.assign(kLineTokenCount, std::string());
    std::copy(tokens.begin(), tokens.end(), t.begin());
    const int64_t errors = c().records.ErrorCount;
    const int64_t messages = c().records.MessageCount;
    const std::size_t shown = fixture_.diagnostics.lines.size();
    CheckStatement(c());
    fixture_.diagnostics.lines.resize(shown);
    c().records.ErrorCount = errors;
    c().records.MessageCount = messages;
    c().StatementErrorFlag = false;
  }

  // DIM name[(bound)] AS type, for `elements` elements.
  void Byte(const std::string& name, int elements = 1) { Dim(name, elements, "BYTE"); }
  void Word(const std::string& name, int elements = 1) { Dim(name, elements, "WORD"); }
  void Long(const std::string& name, int elements = 1) { Dim(name, elements, "LONG"); }
  void Bit(const std::string& name) { Dim(name, 1, "BIT"); }
  void BitArray(const std::string& name, int bits) { Dim(name, bits, "BIT"); }

  // The first position of every name of VariableSymbolList as a full data
  // address, in the list's order (holders of bit variables included).
  std::vector<std::pair<std::string, int>> Placed() const {
    std::vector<std::pair<std::string, int>> out;
    const DeviceRecords& dev = fixture_.model->device;
    const std::string& list = dev.VariableSymbolList;
    std::size_t pos = 1;
    while (pos < list.size()) {
      const std::size_t lineEnd = list.find('\n', pos);
      const std::size_t nameEnd = lineEnd == std::string::npos ? lineEnd : list.find('\n', lineEnd + 1);
      if (nameEnd == std::string::npos) break;
      const std::string position = list.substr(pos, lineEnd - pos);
      const std::string name = list.substr(lineEnd + 1, nameEnd - lineEnd - 1);
      pos = nameEnd + 1;
      bool seen = false;
      for (const auto& entry : out) seen = seen || vb::SameText(entry.first, name);
      if (seen) continue;
      const std::size_t slash = position.find('/');
      const int bank = std::stoi(position.substr(0, slash));
      const int offset = std::stoi(position.substr(slash + 1));
      out.emplace_back(name, bank * (dev.BankTopAddress + 1) + offset);
    }
    return out;
  }

 private:
  void Dim(const std::string& name, int elements, const char* type) {
    auto& t = LineKeyForTests::Words(c());
    t.assign(kLineTokenCount, std::string());
    t[0] = "DIM";
    t[1] = elements > 1 ? name + "(" + std::to_string(elements - 1) + ")" : name;
    t[2] = "AS";
    t[3] = type;
    StatementCheck k(c(), LineKeyForTests::Key());
    c().checked.dim = ReadDimLine(k);
    CompileDim(c());
    // Look-ups read the statement keyword: leave no DIM behind.
    t.assign(kLineTokenCount, std::string());
    EXPECT_TRUE(Diagnostics().empty()) << "DIM " << name << " AS " << type;
  }

  CompileFixture fixture_;
};

}  // namespace veldrano::compiler::testing
