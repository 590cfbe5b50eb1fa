#pragma once
// The operands of one statement as the operand reader read them, place by
// place. Checks and emitters take an operand's value from here.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "veldrano/base/operand_value.h"
#include "veldrano/compiler/core/token_literals.h"

namespace veldrano::compiler {

using veldrano::OperandValue;
using veldrano::ValueKind;

struct Compiler;

// What a place holds by its literal alone: the token and, for a literal, its
// value and form; a constant is of the kind Constant.
OperandValue LiteralValue(const TokenLiteral& literal, int token);
// The operand of a compare or a move: a constant, else a bit or a variable
// and its bytes as the symbol tables say. The one place that decides them.
OperandValue ReadValueOperand(Compiler& c, const TokenLiteral& literal, int token = 0);
// The operand of a move or an operation: a constant, else a variable and its
// bytes (a bit is a byte there).
OperandValue ReadMoveOperand(Compiler& c, const TokenLiteral& literal, int token = 0);
// A name the compiler writes itself (a work register, a device register, a
// variable a statement names): never a literal; its bytes from the symbol tables.
OperandValue NamedOperand(Compiler& c, const std::string& name);
// A constant the compiler works out itself.
OperandValue ConstantOperand(int64_t value);

// The operands of the statement, in the order read.
class OperandValues {
 public:
  void Clear() { values_.clear(); }
  void Add(OperandValue value) { values_.push_back(std::move(value)); }
  const std::vector<OperandValue>& All() const { return values_; }
  bool Accepted() const;

  // The operand read at token `token`; nullptr when none was.
  const OperandValue* At(int token) const;
  // The literal value at `token`; nullopt for a variable or a place not read.
  std::optional<int64_t> NumberAt(int token) const;
  // The literal value at `token`, or `fallback` where none was read (an
  // optional place left empty). A variable there throws StatementFailure.
  int64_t Number(int token, int64_t fallback) const;
  // For an emitter that takes a name or a number as text: a literal's value
  // in decimal digits, a name as written, "" for a place not read.
  std::string TextAt(int token) const;
  // The operands read from `first` on (a list's items).
  std::vector<const OperandValue*> From(int first) const;

 private:
  std::vector<OperandValue> values_;
};

}  // namespace veldrano::compiler
