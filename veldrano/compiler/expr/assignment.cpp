#include "veldrano/compiler/expr/assignment.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/expr/arithmetic.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/expr/work_registers.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

// Accepted in token 3: byte indexes 0 and 1 and the operators.
constexpr std::array<std::string_view, 10> kOperators{"0", "1", "+", "-", "*", "/", "**", "XOR", "AND", "IOR"};

template <std::size_t N>
bool OneOf(const std::array<std::string_view, N>& set, std::string_view text) {
  return std::find(set.begin(), set.end(), text) != set.end();
}

bool IsBitTarget(Compiler& c, SymbolLookupContext& lookup, const std::string& name) {
  DeviceRecords& device = c.model.device;
  if (!ListsPinFunction(device, name)) return false;
  if (!FindBitSymbol(lookup, name, "")) return false;
  const FoundRegister& found = device.FoundRegister;
  return RegisterMap::InRange(found.Bank, found.Address) &&
         !device.RegisterMap(found.Bank, found.Address, 0).RegisterName.empty();
}

void Report(Compiler& c, const std::string& text) {
  AddError(c, c.CurrentLine, text);
}

// A bit target takes a constant of the value 0 or 1 in any form, or a bit.
void CompileBitAssignment(Compiler& c, SymbolLookupContext& lookup, const std::string& target,
                          const TokenLiteral& source) {
  const std::optional<int64_t> value = source.Number();
  if (source.form == LiteralForm::Malformed) {
    Report(c, source.token + LoadText(21));
  } else if (value && *value <= 1) {
    EmitBitOp(c, *value == 1 ? BitOp::Set : BitOp::Clear, target);
  } else if (!value && FindBitSymbol(lookup, source.token, "")) {
    EmitBitCopy(c, target, source.token);
  } else {
    Report(c, LoadText(5) + target);
  }
}

// Byte `index` of the operand, widened with zeros into the work register
// `staging`, which then stands for it in the operation.
std::string StageByte(Compiler& c, const std::string& operand, const std::string& index,
                      const std::string& staging) {
  const MoveOperands m{staging, index == "0" ? operand : operand + "+" + index, std::string()};
  const int bytes = WorkRegisterBytes(c, staging);
  if (bytes == 3) EmitMoveByteToLong(c, m);
  else if (bytes == 2) EmitMoveByteToWord(c, m);
  else EmitMoveByteToByte(c, m);
  return staging;
}

}  // namespace

bool IsByteIndex(std::string_view t) { return t == "0" || t == "1" || t == "2"; }

AssignmentLayout ReadAssignmentLayout(const std::vector<std::string>& tokens) {
  const auto token = [&](int i) -> std::string_view {
    return static_cast<std::size_t>(i) < tokens.size() ? std::string_view(tokens[static_cast<std::size_t>(i)])
                                                       : std::string_view();
  };
  AssignmentLayout at;
  if (IsByteIndex(token(3)) && !token(4).empty()) {
    at.aByte = 3;
    at.op = 4;
    at.b = 5;
  }
  at.rest = at.b + 1;
  if (!token(at.b).empty() && IsByteIndex(token(at.rest))) {
    at.bByte = at.rest;
    ++at.rest;
  }
  return at;
}

void CompileAssignment(Compiler& c) {
  const AssignmentLayout at = ReadAssignmentLayout(c.LineTokens());
  // Copies: the emitters below may be handed LineTokens entries by reference.
  const std::string t0 = c.Token(0), t2 = c.Token(2), t3 = c.Token(at.op), t4 = c.Token(at.b);
  SymbolLookupContext lookup = c.Lookup();

  if (IsBitTarget(c, lookup, t0)) {
    CompileBitAssignment(c, lookup, t0, c.Literal(2));
    return;
  }
  if (!FindRegisterSymbol(lookup, t0)) {
    Report(c, t0 + LoadText(6));
    return;
  }
  const bool literal = IsLiteralConstant(t2) || IsLiteralConstant(t4);
  // Every operand beside a literal is a register too: a pin or flag bit
  // names a bit number, which a byte instruction would read as a file.
  if (!IsLiteralConstant(t2) && !IsDeviceRegister(lookup, t2)) {
    Report(c, t2 + LoadText(6));
    return;
  }
  const bool operation = !t3.empty() && !IsByteIndex(t3);
  if (operation && !t4.empty() && !IsLiteralConstant(t4) && !IsDeviceRegister(lookup, t4)) {
    Report(c, t4 + LoadText(6));
    return;
  }
  // After a literal the byte index 2 is refused; after a register it passes.
  // Operators are words of the language: any case.
  const std::string op = vb::UCase(t3);
  if (!t3.empty() && (literal || !IsByteIndex(t3)) && !OneOf(kOperators, op)) {
    Report(c, t3 + LoadText(8));
    return;
  }
  if (!t3.empty() && !IsByteIndex(t3)) {
    // The selected bytes go into work registers that the operation reads
    // before it writes them: the first operand into WREG1, the second into WREG3.
    const std::string a = at.aByte < 0 ? t2 : StageByte(c, t2, c.Token(at.aByte), "WREG1");
    const std::string b = at.bByte < 0 ? t4 : StageByte(c, t4, c.Token(at.bByte), "WREG3");
    EmitArithmetic(c, t0, a, op, b);
    return;
  }
  DispatchMove(c, MoveOperands{t0, t2, t3}, literal);
}

bool IsBitAssignmentTarget(Compiler& c, const std::string& name) {
  SymbolLookupContext lookup = c.Lookup();
  return IsBitTarget(c, lookup, name);
}

}  // namespace veldrano::compiler
