#include "veldrano/compiler/checks/operand_kinds.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include "veldrano/compiler/checks/checks_common.h"
#include "veldrano/compiler/core/port_pin.h"
#include "veldrano/compiler/statements/item_lists.h"

namespace veldrano::compiler {
namespace {

constexpr int kNotDefined = 6;
constexpr int kNotUnique = 38;
constexpr int kSyntax = 8;
constexpr int kNotValid = 21;
constexpr int kNotAmpersand = 57;
constexpr int kPinNotDefined = 68;
constexpr int kNotOnDevice = 74;
constexpr int kMissing = 79;
constexpr int kLabelNotFound = 88;
// The widest variable's 24 bits: a larger constant is not valid anywhere.
constexpr int64_t kWidestConstant = 0xFFFFFF;

// The largest literal the place takes.
int64_t Largest(StatementCheck& k, const Operand& o) { return o.limit ? o.limit(k) : o.high; }

OperandValue ValueOf(const TokenLiteral& literal, int token) { return LiteralValue(literal, token); }

// Records the place and posts `text` with its token, first or followed by a
// blank, when refused (text 0: accepted).
bool Keep(StatementCheck& k, OperandValues& values, OperandValue v, int text, bool blankAfterToken = false) {
  if (text != 0) {
    if (blankAfterToken) k.TokenBlank(v.name, text);
    else k.TokenFirst(v.name, text);
    v.accepted = false;
  }
  values.Add(std::move(v));
  return text == 0;
}

int NumberFault(const TokenLiteral& literal, int64_t low, int64_t high, int rangeText, int wordText) {
  if (literal.form == LiteralForm::Malformed) return kNotValid;
  if (!literal.IsNumber()) return wordText;
  return literal.value < low || literal.value > high ? rangeText : 0;
}

// A variable or register that is read, or a literal up to `largest`. Plain
// digits are a name there, as in an assignment.
int ValueFault(StatementCheck& k, const TokenLiteral& literal, int64_t largest, int rangeText = kValueOutOfRange) {
  if (literal.form == LiteralForm::Malformed) return kNotValid;
  if (literal.form == LiteralForm::Decimal) return kNotDefined;
  if (literal.IsNumber()) return literal.value > kWidestConstant ? kNotValid : literal.value <= largest ? 0 : rangeText;
  return k.IsRegister(literal.token) ? 0 : kNotDefined;
}

int WrittenFault(StatementCheck& k, const std::string& token) { return k.IsRegister(token) ? 0 : kNotDefined; }

// The bytes of the operand at `of`: those of its variable, or those its
// literal's value takes.
int BytesOf(StatementCheck& k, int of) {
  const int bytes = k.VariableBytes(k.Tok(of));
  if (bytes > 0) return bytes;
  const int64_t value = k.Literal(of).Number().value_or(0);
  return value > 0xFFFF ? 3 : value > 0xFF ? 2 : 1;
}

// A port pin whose port has a direction register; a device without one is
// said once (`noTris`), and the pins after it are not read.
int PinFault(StatementCheck& k, const std::string& token, bool& noTris) {
  if (noTris) return -1;
  if (!k.IsPin(token)) return kPinNotDefined;
  const std::string holder = k.FoundBitHolder();
  if (k.IsRegister(DirectionRegisterOf(holder)) || k.IsRegister("TRISIO")) return 0;
  k.TextOnly(kNotOnDevice);
  noTris = true;
  return -1;
}

// A string in double quotes, closed, or a value.
int ItemFault(StatementCheck& k, const TokenLiteral& literal, int64_t largest) {
  if (!literal.IsText()) return ValueFault(k, literal, largest);
  return literal.closed ? 0 : kNotValid;
}

// An item of a list: a string whose characters its counter takes, or as
// ItemFault reads it.
bool KeepItem(StatementCheck& k, OperandValues& values, int i, int64_t largest) {
  const TokenLiteral& item = k.Literal(i);
  OperandValue v = ValueOf(item, i);
  if (item.IsText() && item.closed && !StringFits(StringCharacters(item.token))) {
    k.Post(kStringTooLong);
    v.accepted = false;
    values.Add(std::move(v));
    return false;
  }
  return Keep(k, values, std::move(v), ItemFault(k, item, largest));
}

// Items joined by "&" from `first` on; an "&" must be followed by an item.
bool ReadJoined(StatementCheck& k, int first, const std::function<bool(int)>& item) {
  bool read = true;
  for (int i = first; i < kLineTokenCount; i += 2) {
    if (k.Empty(i)) {
      if (!EmptyAfterRefusal(k, i)) k.TextOnly(kMissing);
      return false;
    }
    read = item(i) && read;
    if (i + 1 >= kLineTokenCount || k.Empty(i + 1)) return read;
    if (k.Tok(i + 1) != "&") {
      k.TokenFirst(k.Tok(i + 1), kNotAmpersand);
      return false;
    }
  }
  return read;
}

// A label is any word, digits first too, written without its colon, that a
// label line or a SUB of the program defines; a literal of another form is
// no label.
int LabelFault(StatementCheck& k, const TokenLiteral& literal) {
  const bool literalForm = literal.form != LiteralForm::None && literal.form != LiteralForm::Decimal;
  if (literalForm || literal.token.find(':') != std::string::npos) return kSyntax;
  // The routines the compiler compiles from its own lines jump to its own labels.
  const bool defined = !k.compiler().routineLabels.empty() || k.compiler().SourceDefinesLabel(literal.token);
  return defined ? 0 : kLabelNotFound;
}

// A Choice: word i of the list stands for i.
int ChoiceFault(const Operand& o, OperandValue& v, const TokenLiteral& literal) {
  const std::string upper = vb::UCase(literal.token);
  for (std::size_t i = 0; i < o.words.size(); ++i) {
    if (o.words[i] == upper) {
      v.number = static_cast<int64_t>(i);
      return 0;
    }
  }
  return NumberFault(literal, o.low, o.high, o.rangeText, o.wordText);
}

// Two results written into one variable cannot both be kept: the place
// that names a variable written already is refused, once for the line.
void RefuseWrittenTwice(StatementCheck& k, std::span<const Operand> operands) {
  std::set<std::string> written;
  for (const Operand& o : operands) {
    if (o.kind != OperandKind::Written && o.kind != OperandKind::WrittenList) continue;
    const int last = o.kind == OperandKind::Written ? o.token : kLineTokenCount - 1;
    for (int i = o.token; i <= last && !k.Empty(i); ++i) {
      if (written.insert(vb::UCase(k.Tok(i))).second) continue;
      k.TokenFirst(k.Tok(i), kNotUnique);
      return;
    }
  }
}

}  // namespace


bool ReadOperand(StatementCheck& k, const Operand& o, OperandValues& values) {
  const TokenLiteral& literal = k.Literal(o.token);
  const std::string& token = literal.token;
  OperandValue v = ValueOf(literal, o.token);
  if (token.empty()) {
    if (o.optional) return true;
    if (!EmptyAfterRefusal(k, o.token)) k.TextOnly(o.kind == OperandKind::Amount ? o.wordText : kMissing);
    v.accepted = false;
    values.Add(std::move(v));
    return false;
  }
  // A word in an optional number's place is one word too many.
  const bool number = o.kind == OperandKind::Number || o.kind == OperandKind::ByteOf;
  if (number && o.optional && !literal.IsNumber() && literal.form != LiteralForm::Malformed) return Keep(k, values, v, kSyntax);
  switch (o.kind) {
    case OperandKind::Number:
      return Keep(k, values, v, NumberFault(literal, o.low, Largest(k, o), o.rangeText, o.wordText));
    case OperandKind::Amount:
      if (literal.form != LiteralForm::Decimal) return Keep(k, values, v, o.wordText);
      return Keep(k, values, v, NumberFault(literal, o.low, Largest(k, o), o.rangeText, o.wordText));
    case OperandKind::Choice:
      return Keep(k, values, v, ChoiceFault(o, v, literal));
    case OperandKind::Value:
      if (o.bitText != 0 && !literal.IsConstant() && !k.IsRegister(token) && k.IsBit(token))
        return Keep(k, values, v, o.bitText, true);
      return Keep(k, values, v, ValueFault(k, literal, Largest(k, o), o.rangeText));
    case OperandKind::Written:
      if (o.constantText != 0 && literal.IsConstant()) return Keep(k, values, v, o.constantText, true);
      return Keep(k, values, v, WrittenFault(k, token));
    case OperandKind::WrittenList: {
      bool read = true;
      for (int i = o.token; i < kLineTokenCount && !k.Empty(i); ++i)
        read = Keep(k, values, ValueOf(k.Literal(i), i), WrittenFault(k, k.Tok(i))) && read;
      return read;
    }
    case OperandKind::ByteOf:
      return Keep(k, values, v, NumberFault(literal, 0, BytesOf(k, static_cast<int>(o.low)) - 1, o.rangeText,
                                            kNumberNotTaken));
    case OperandKind::Bit:
      return Keep(k, values, v, k.IsBit(token) ? 0 : o.wordText);
    case OperandKind::Pin:
      return Keep(k, values, v, k.IsPin(token) ? 0 : o.wordText);
    case OperandKind::Label:
      return Keep(k, values, v, LabelFault(k, literal));
    case OperandKind::Word:
      values.Add(std::move(v));
      return true;
    case OperandKind::Values: {
      const int64_t largest = Largest(k, o);
      return ReadJoined(k, o.token, [&](int i) { return KeepItem(k, values, i, largest); });
    }
    case OperandKind::ValueList: {
      bool read = true;
      for (int i = o.token; i < kLineTokenCount && !k.Empty(i); ++i)
        read = KeepItem(k, values, i, Largest(k, o)) && read;
      return read;
    }
    case OperandKind::Pins: {
      bool noTris = false;
      return ReadJoined(k, o.token, [&](int i) {
        const int fault = PinFault(k, k.Tok(i), noTris);
        if (fault < 0) return false;
        return Keep(k, values, ValueOf(k.Literal(i), i), fault);
      });
    }
  }
  return true;
}

OperandValue ValueOperandAt(StatementCheck& k, int token) {
  return ReadValueOperand(k.compiler(), k.Literal(token), token);
}

OperandValue MoveOperandAt(StatementCheck& k, int token) {
  return ReadMoveOperand(k.compiler(), k.Literal(token), token);
}

bool ReadOperand(StatementCheck& k, const Operand& operand) {
  OperandValues values;
  return ReadOperand(k, operand, values);
}

OperandValues ReadOperands(StatementCheck& k, std::span<const OperandForm> forms) {
  OperandValues values;
  ReadOperand(k, WordAt(0), values);
  for (const OperandForm& form : forms) {
    if (form.applies && !form.applies(k)) continue;
    for (const Operand& o : form.operands) ReadOperand(k, o, values);
    if (values.Accepted()) RefuseWrittenTwice(k, form.operands);
    break;
  }
  return values;
}

}  // namespace veldrano::compiler
