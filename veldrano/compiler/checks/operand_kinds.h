#pragma once
// The one reader that checks every operand of a statement against what each
// of its places takes (plans/operand_places.h).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "veldrano/compiler/core/operand_values.h"
#include "veldrano/compiler/plans/operand_places.h"

namespace veldrano::compiler {

class StatementCheck;

// The operands of one form of a statement; `applies` picks the form where the
// places differ by the device or the settings (nullptr: always).
using OperandRule = bool (*)(StatementCheck&);
struct OperandForm {
  OperandRule applies = nullptr;
  std::vector<Operand> operands;
};

// Reads the operands of the first form that applies; each fault is an error
// at the line. Returns what was read, place by place (Accepted(): none was
// refused), the statement's keyword (token 0) first, as written; the
// statement's emitter finds the same values in Compiler::operands.
OperandValues ReadOperands(StatementCheck& k, std::span<const OperandForm> forms);
// Reads one place into `values`; false when it was refused.
bool ReadOperand(StatementCheck& k, const Operand& operand, OperandValues& values);
bool ReadOperand(StatementCheck& k, const Operand& operand);
// The operand of a compare or a move at `token`, typed for its generator
// (constant, bit or variable and its bytes); judges nothing.
OperandValue ValueOperandAt(StatementCheck& k, int token);
// The operand of a move or an operation at `token` (an assignment's operand, a
// FOR's start): a constant, else a variable and its bytes; judges nothing.
OperandValue MoveOperandAt(StatementCheck& k, int token);

}  // namespace veldrano::compiler
