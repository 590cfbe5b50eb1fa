/*
 * Turns the operand read at a token into what an emitter needs: a number, a word's index, the
 * spelling or a move operand. Lookups go through c.operands, so the statement's operands must be
 * read first.
 */
#include "veldrano/compiler/statements/operand_arguments.h"

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/token_literals.h"
#include "veldrano/compiler/expr/literal_constants.h"

namespace veldrano::compiler {

std::optional<int64_t> OperandNumber(const Compiler& c, int token) { return c.operands.NumberAt(token); }

int64_t OperandNumberOr(const Compiler& c, int token, int64_t fallback) { return c.operands.Number(token, fallback); }

std::optional<int64_t> OperandChoice(const Compiler& c, int token, std::span<const std::string_view> words) {
  const OperandValue* v = c.operands.At(token);
  if (!v) return std::nullopt;
  const std::string word = vb::UCase(v->name);
  for (std::size_t i = 0; i < words.size(); ++i)
    if (word == words[i]) return static_cast<int64_t>(i);
  // No range check here: with the words HALF and FULL, "full" gives 1 but a literal 7 gives 7,
  // which the caller must handle.
  return v->number;
}

std::string OperandName(const Compiler& c, int token) {
  const OperandValue* v = c.operands.At(token);
  return v ? v->name : std::string();
}

std::string ValueOperand::Source() const { return literal ? AsmNumber(*literal, AsmForm::Decimal) : written; }

OperandValue MoveOperandOf(Compiler& c, const ValueOperand& value) {
  return value.literal ? ConstantOperand(*value.literal) : NamedOperand(c, value.written);
}

OperandValue MoveOperandOf(Compiler& c, const OperandValue& read) {
  OperandValue v = read;
  // The byte list is looked up again by name; the other fields stay as read.
  if (!v.IsConstant()) v.bytes = NamedOperand(c, v.name).bytes;
  return v;
}

OperandValue MoveOperandRead(Compiler& c, int token) {
  const OperandValue* read = c.operands.At(token);
  return read ? MoveOperandOf(c, *read) : OperandValue{};
}

ValueOperand ValueArgument(const Compiler& c, int token) {
  const OperandValue* v = c.operands.At(token);
  // Unlike MoveOperandRead, which returns an empty operand, a missing value here fails the
  // statement.
  if (!v) throw StatementFailure("value operand not read at token " + std::to_string(token));
  return {v->name, v->number};
}


}  // namespace veldrano::compiler
