/*
 * Turns tokens already read as literals into operand values and lets later steps fetch them by
 * token place. A constant is settled by its literal alone; other tokens get their kind and byte
 * count from the symbol tables. The list keeps the order of reading, and a search for one token
 * stops at its first match.
 */
#include "veldrano/compiler/core/operand_values.h"

#include <algorithm>

#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"

namespace veldrano::compiler {

OperandValue LiteralValue(const TokenLiteral& literal, int token) {
  OperandValue v;
  v.token = token;
  v.name = literal.token;
  v.form = literal.form;
  v.number = literal.Number();
  if (literal.IsText()) v.text = literal.text;
  if (literal.IsConstant()) v.kind = ValueKind::Constant;
  return v;
}

namespace {

// Long is tested before word; a name that is neither, even an unknown one, counts as one byte.
int BytesOf(SymbolLookupContext& lookup, const std::string& name) {
  return IsLongVariable(lookup, name) ? 3 : IsWordVariable(lookup, name) ? 2 : 1;
}

enum class BitPlace { Bit, Byte };

OperandValue ReadOperand(Compiler& c, const TokenLiteral& literal, int token, BitPlace bit) {
  OperandValue v = LiteralValue(literal, token);
  // A constant leaves before the symbol tables are asked, so its byte count stays as LiteralValue
  // left it.
  if (v.IsConstant()) return v;
  SymbolLookupContext lookup = c.Lookup();
  if (bit == BitPlace::Bit && FindBitSymbol(lookup, v.name, "")) v.kind = ValueKind::Bit;
  v.bytes = BytesOf(lookup, v.name);
  return v;
}

}  // namespace

OperandValue ReadValueOperand(Compiler& c, const TokenLiteral& literal, int token) {
  return ReadOperand(c, literal, token, BitPlace::Bit);
}

OperandValue ReadMoveOperand(Compiler& c, const TokenLiteral& literal, int token) {
  return ReadOperand(c, literal, token, BitPlace::Byte);
}

OperandValue NamedOperand(Compiler& c, const std::string& name) {
  OperandValue v;
  v.name = name;
  SymbolLookupContext lookup = c.Lookup();
  v.bytes = BytesOf(lookup, name);
  return v;
}

OperandValue ConstantOperand(int64_t value) {
  OperandValue v;
  v.name = AsmNumber(value, AsmForm::Decimal);
  v.number = value;
  v.form = LiteralForm::Dot;
  v.kind = ValueKind::Constant;
  return v;
}

// An empty list counts as accepted.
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
  // A place that was read but has an empty name also gives the fallback.
  if (!v || v->name.empty()) return fallback;
  if (!v->number) throw StatementFailure("operand is no number: " + v->name);
  return *v->number;
}

std::string OperandValues::TextAt(int token) const {
  const OperandValue* v = At(token);
  if (!v) return std::string();
  // The spelling of a literal is lost here: ' ' comes back as "32".
  return v->number ? std::to_string(*v->number) : v->name;
}

// The pointers lead into values_, so a later Add or Clear can leave them dangling; the same holds
// for At.
std::vector<const OperandValue*> OperandValues::From(int first) const {
  std::vector<const OperandValue*> items;
  for (const OperandValue& v : values_)
    if (v.token >= first) items.push_back(&v);
  return items;
}

}  // namespace veldrano::compiler
