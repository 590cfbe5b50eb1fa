#pragma once
// The operands of a statement by kind: what each place of a statement takes.
// The checks read every operand against it (checks/operand_kinds.h).
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace veldrano::compiler {

class StatementCheck;

enum class OperandKind {
  Number,       // a constant read by its value: decimal digits or a literal, within a range
  Amount,       // plain decimal digits within a range (a time, a frequency); any other form is `wordText`
  Value,        // a variable that is read (not a bit) or a literal up to a largest value
  Written,      // a variable that is written: no constant, no bit
  WrittenList,  // variables that are written, one after the other to the end
  ByteOf,       // which byte of another operand: 0 up to its bytes less one
  Bit,          // a bit or a bit variable; anything else is `wordText`
  Pin,          // a port pin or a name DIM gave one; anything else (a BIT variable too) is `wordText`
  Label,        // the name of a label
  Values,       // values and strings in double quotes joined by "&"
  ValueList,    // values and strings in double quotes, one after the other to the end
  Pins,         // port pins joined by "&"
  Choice,       // one of a few words, or a number standing for one of them
  Word,         // a keyword of the form, a name or a file path that the row's check reads: kept as written
};

// The largest value where it depends on the project or the device.
using OperandLimit = int64_t (*)(StatementCheck&);

// Choice: the words a place takes (upper case); word i stands for the value
// i, and a number literal from `low` to `high` is taken by its value.
using ChoiceWords = std::span<const std::string_view>;

struct Operand {
  int token = 1;
  OperandKind kind = OperandKind::Value;
  int64_t low = 0;   // Number: the smallest value; ByteOf: the operand's token
  int64_t high = 0;  // Number: the largest value; Value and Values: the largest literal
  int rangeText = 62;             // posted with a value outside low..high
  OperandLimit limit = nullptr;   // in place of `high`
  bool optional = false;          // an empty token is left alone; a word is one too many
  int wordText = 54;              // Number: posted with a token that is no number
  ChoiceWords words = {};         // Choice: the words taken
  int constantText = 0;           // Written: posted, after the token and a blank, with a constant (0: no variable)
  int bitText = 0;                // Value: posted, after the token and a blank, with a bit (0: not defined)
};

constexpr int kValueOutOfRange = 62;
constexpr int kNumberNotTaken = 54;

constexpr Operand NumberAt(int token, int64_t low, int64_t high, int rangeText = kNumberNotTaken,
                           int wordText = kNumberNotTaken) {
  return {token, OperandKind::Number, low, high, rangeText, nullptr, false, wordText};
}
constexpr Operand OptionalNumberAt(int token, int64_t low, int64_t high, int rangeText = kNumberNotTaken) {
  Operand o = NumberAt(token, low, high, rangeText);
  o.optional = true;
  return o;
}
// An amount the build needs; missing, another form or outside low..high is `text`.
constexpr Operand AmountAt(int token, int64_t low, int64_t high, int text) {
  Operand o = NumberAt(token, low, high, text, text);
  o.kind = OperandKind::Amount;
  return o;
}
constexpr Operand ValueAt(int token, int64_t largest) { return {token, OperandKind::Value, 0, largest}; }
constexpr Operand ValueAt(int token, OperandLimit limit) {
  return {token, OperandKind::Value, 0, 0, kValueOutOfRange, limit};
}
// A variable that is written; `constantText` refuses a constant with a text of its own.
constexpr Operand WrittenAt(int token, int constantText = 0) {
  Operand o{token, OperandKind::Written};
  o.constantText = constantText;
  return o;
}
constexpr Operand WrittenFrom(int token) { return {token, OperandKind::WrittenList}; }
constexpr Operand ByteOfAt(int token, int of) {
  return {token, OperandKind::ByteOf, of, 0, kValueOutOfRange, nullptr, true};
}
constexpr Operand BitAt(int token, int notBitText = 45) {
  Operand o{token, OperandKind::Bit};
  o.wordText = notBitText;
  return o;
}
constexpr Operand PinAt(int token, int notPinText = 45) {
  Operand o{token, OperandKind::Pin};
  o.wordText = notPinText;
  return o;
}
constexpr Operand LabelAt(int token) { return {token, OperandKind::Label}; }
constexpr Operand ValuesFrom(int token, int64_t largest) { return {token, OperandKind::Values, 0, largest}; }
constexpr Operand ValueListFrom(int token, int64_t largest) { return {token, OperandKind::ValueList, 0, largest}; }
constexpr Operand PinsFrom(int token) { return {token, OperandKind::Pins}; }
// A number up to a limit the device or the project sets.
constexpr Operand NumberUpTo(int token, int64_t low, OperandLimit limit, int rangeText = kNumberNotTaken) {
  Operand o = NumberAt(token, low, 0, rangeText);
  o.limit = limit;
  return o;
}
// A place the row's check reads itself, handed to the emitter as written
// (with a literal's value); an empty place is left out.
constexpr Operand WordAt(int token) {
  Operand o{token, OperandKind::Word};
  o.optional = true;
  return o;
}
// Every place from `first` to the end of the line, each as WordAt.
std::vector<Operand> WordsFrom(int first);
// One of `words`, or a number from `low` to `high`; `wordText` is posted for anything else.
constexpr Operand ChoiceAt(int token, ChoiceWords words, int64_t low, int64_t high, int wordText) {
  Operand o = NumberAt(token, low, high, wordText, wordText);
  o.kind = OperandKind::Choice;
  o.words = words;
  return o;
}

}  // namespace veldrano::compiler
