#include "veldrano/compiler/statements/operand_arguments.h"

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/token_literals.h"
#include "veldrano/compiler/expr/literal_constants.h"

namespace veldrano::compiler {

std::optional<int64_t> OperandNumber(Compiler& c, int token) {
  if (const std::optional<int64_t> v = c.operands.NumberAt(token)) return v;
  return c.Literal(token).Number();
}

int64_t OperandNumberOr(Compiler& c, int token, int64_t fallback) {
  if (c.Token(token).empty()) return fallback;
  if (const std::optional<int64_t> v = OperandNumber(c, token)) return *v;
  throw StatementFailure("operand is no number: " + c.Token(token));
}

std::optional<int64_t> OperandChoice(Compiler& c, int token, std::span<const std::string_view> words) {
  const std::string word = vb::UCase(c.Token(token));
  for (std::size_t i = 0; i < words.size(); ++i)
    if (word == words[i]) return static_cast<int64_t>(i);
  return OperandNumber(c, token);
}

std::string ValueOperand::Source() const { return literal ? AsmDecimal(*literal) : written; }

ValueOperand ValueArgument(Compiler& c, int token) {
  const OperandValue* v = c.operands.At(token);
  if (!v) throw StatementFailure("value operand not read at token " + std::to_string(token));
  return {v->name, v->number};
}


}  // namespace veldrano::compiler
