#include "veldrano/compiler/expr/assignment.h"

#include <string_view>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/expr/arithmetic.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/expr/work_registers.h"

namespace veldrano::compiler {
namespace {

bool IsBitTarget(Compiler& c, SymbolLookupContext& lookup, const std::string& name) {
  DeviceRecords& device = c.model.device;
  if (!ListsPinFunction(device, name)) return false;
  if (!FindBitSymbol(lookup, name, "")) return false;
  const FoundRegister& found = device.FoundRegister;
  return RegisterMap::InRange(found.Bank, found.Address) &&
         !device.RegisterMap(found.Bank, found.Address, 0).RegisterName.empty();
}

// Byte `index` of the operand, widened with zeros into the work register
// `staging`, which then stands for it in the operation.
OperandValue StageByte(Compiler& c, const OperandValue& operand, int index, const std::string& staging) {
  OperandValue byte = operand;
  if (index > 0) byte.name = AsmPlus(byte.name, index);
  byte.bytes = 1;
  const MoveOperands m{NamedOperand(c, staging), byte};
  const int bytes = WorkRegisterBytes(c, staging);
  if (bytes == 3) EmitMoveByteToLong(c, m);
  else if (bytes == 2) EmitMoveByteToWord(c, m);
  else EmitMoveByteToByte(c, m);
  return m.dst;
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
  // A copy: the generators below may compile statements of their own.
  const AssignmentLine line = c.checked.assignment;
  if (line.bitTarget) {
    if (line.bitValue) EmitBitOp(c, *line.bitValue == 1 ? BitOp::Set : BitOp::Clear, line.target.name);
    else EmitBitCopy(c, line.target.name, line.a.name);
    return;
  }
  if (!line.op.empty()) {
    // The selected bytes go into work registers that the operation reads
    // before it writes them: the first operand into WREG1, the second into WREG3.
    const OperandValue a = line.aByte < 0 ? line.a : StageByte(c, line.a, line.aByte, "WREG1");
    const OperandValue b = line.bByte < 0 ? line.b : StageByte(c, line.b, line.bByte, "WREG3");
    EmitArithmetic(c, line.target, a, line.op, b);
    return;
  }
  DispatchMove(c, MoveOperands{line.target, line.a, line.moveByte});
}

bool IsBitAssignmentTarget(Compiler& c, const std::string& name) {
  SymbolLookupContext lookup = c.Lookup();
  return IsBitTarget(c, lookup, name);
}

}  // namespace veldrano::compiler
