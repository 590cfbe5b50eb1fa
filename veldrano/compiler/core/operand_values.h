#pragma once
// The operands of one statement as the operand reader read them: for each
// place the token and, for a literal, its value and form. Checks
// and emitters take an operand's value from here.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "veldrano/compiler/core/token_literals.h"

namespace veldrano::compiler {


// One operand read: a list gives one per item.
struct OperandValue {
  int token = 0;                   // its index in LineTokens
  std::string name;                // the token as written (a variable, bit, pin, label, word)
  std::optional<int64_t> number;   // a number literal's value (any form)
  LiteralForm form = LiteralForm::None;
  std::string text;                // a text's characters
  bool accepted = true;            // false when the reader refused it

  bool IsNumber() const { return number.has_value(); }
  bool IsText() const { return form == LiteralForm::Text; }
};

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
