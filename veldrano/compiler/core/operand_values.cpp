#include "veldrano/compiler/core/operand_values.h"

#include <algorithm>

#include "veldrano/compiler/core/compiler_state.h"

namespace veldrano::compiler {

bool OperandValues::Accepted() const {
  return std::all_of(values_.begin(), values_.end(), [](const OperandValue& v) { return v.accepted; });
}

const OperandValue* OperandValues::At(int token) const {
  for (const OperandValue& v : values_)
    if (v.token == token) return &v;
  return nullptr;
}

std::optional<int64_t> OperandValues::NumberAt(int token) const {
  const OperandValue* v = At(token);
  return v ? v->number : std::nullopt;
}

int64_t OperandValues::Number(int token, int64_t fallback) const {
  const OperandValue* v = At(token);
  if (!v || v->name.empty()) return fallback;
  if (!v->number) throw StatementFailure("operand is no number: " + v->name);
  return *v->number;
}

std::string OperandValues::TextAt(int token) const {
  const OperandValue* v = At(token);
  if (!v) return std::string();
  return v->number ? std::to_string(*v->number) : v->name;
}

std::vector<const OperandValue*> OperandValues::From(int first) const {
  std::vector<const OperandValue*> items;
  for (const OperandValue& v : values_)
    if (v.token >= first) items.push_back(&v);
  return items;
}

}  // namespace veldrano::compiler
