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
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

// Sources that set or clear a bit target, compared exactly.
constexpr std::array<std::string_view, 4> kBitOne{".1", "1", "0x1", "b'1'"};
constexpr std::array<std::string_view, 4> kBitZero{".0", "0", "0x0", "b'0'"};
// Accepted in token 3: byte indexes 0 and 1 and the operators.
constexpr std::array<std::string_view, 10> kOperators{"0", "1", "+", "-", "*", "/", "**", "XOR", "AND", "IOR"};

template <std::size_t N>
bool OneOf(const std::array<std::string_view, N>& set, std::string_view text) {
  return std::find(set.begin(), set.end(), text) != set.end();
}

bool IsByteIndex(std::string_view t) { return t == "0" || t == "1" || t == "2"; }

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

void CompileBitAssignment(Compiler& c, SymbolLookupContext& lookup, const std::string& target,
                          const std::string& source) {
  if (OneOf(kBitOne, source)) {
    EmitBitOp(c, BitOp::Set, target);
  } else if (OneOf(kBitZero, source)) {
    EmitBitOp(c, BitOp::Clear, target);
  } else if (FindBitSymbol(lookup, source, "")) {
    EmitBitCopy(c, target, source);
  } else {
    Report(c, LoadText(5) + target);
  }
}

}  // namespace

void CompileAssignment(Compiler& c) {
  // Copies: the emitters below may be handed LineTokens entries by reference.
  const std::string t0 = c.Token(0), t2 = c.Token(2), t3 = c.Token(3), t4 = c.Token(4);
  SymbolLookupContext lookup = c.Lookup();

  if (IsBitTarget(c, lookup, t0)) {
    CompileBitAssignment(c, lookup, t0, t2);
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
    EmitArithmetic(c, t0, t2, op, t4);
    return;
  }
  DispatchMove(c, MoveOperands{t0, t2, t3}, literal);
}

bool IsBitAssignmentTarget(Compiler& c, const std::string& name) {
  SymbolLookupContext lookup = c.Lookup();
  return IsBitTarget(c, lookup, name);
}

}  // namespace veldrano::compiler
