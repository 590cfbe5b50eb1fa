/*
 * Checks the operands of a statement against a table of forms. ReadOperands picks the first form
 * that applies and hands its operands to ReadOperand, which chooses a reader by operand kind. Each
 * reader posts its own message through the StatementCheck and returns false, so callers only
 * combine results and do not report again. Literals are turned into values by NumberOperandValue,
 * which the range tests here share.
 */
#include "veldrano/compiler/driver/operand_kinds.h"

#include <algorithm>
#include <functional>

#include "veldrano/compiler/driver/checks_common.h"
#include "veldrano/compiler/expr/literal_constants.h"
#include "veldrano/compiler/statements/item_lists.h"

namespace veldrano::compiler {
namespace {

// Numbers of the message texts posted by the readers below.
constexpr int kNotDefined = 6;
constexpr int kSyntax = 8;
constexpr int kNotValid = 21;
constexpr int kBitNotDefined = 45;
constexpr int kNotAmpersand = 57;
constexpr int kPinNotDefined = 68;
constexpr int kNotOnDevice = 74;
constexpr int kMissing = 79;
// One above the largest 32-bit value, so a number held here fails any limit that fits in 32 bits.
constexpr int64_t kPastEveryRange = int64_t{1} << 32;

// Digits in base `base` to a value, kept at kPastEveryRange once past it.
std::optional<int64_t> Digits(std::string_view digits, int base) {
  if (digits.empty()) return std::nullopt;
  int64_t value = 0;
  for (char ch : digits) {
    int d = -1;
    if (ch >= '0' && ch <= '9') d = ch - '0';
    else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
    // Rejects characters that are no digit as well as digits too large for the base, such as 2 in
    // binary.
    if (d < 0 || d >= base) return std::nullopt;
    // Capping at each step keeps the product far inside 64 bits however long the digits run:
    // 99999999999 ends as 4294967296.
    value = std::min(value * base + d, kPastEveryRange);
  }
  return value;
}

// A constant form that is not well formed (".", "0x", "b''", ".5x").
bool MalformedLiteral(std::string_view token) {
  return StatementCheck::LiteralShaped(token) && !LiteralWellFormed(token);
}

// The largest literal the place takes.
int64_t Largest(StatementCheck& k, const Operand& o) { return o.limit ? o.limit(k) : o.high; }

// Returns false so that a reader can post its message and fail in one return statement.
bool Refuse(StatementCheck& k, const std::string& token, int text) {
  k.TokenFirst(token, text);
  return false;
}

bool ReadNumber(StatementCheck& k, const std::string& token, int64_t low, int64_t high, int rangeText,
                int wordText = kNumberNotTaken) {
  // The order decides the message: a broken literal such as 0x is reported as not valid before it
  // could be taken for a word, and the range is tested only once a value exists.
  if (MalformedLiteral(token)) return Refuse(k, token, kNotValid);
  const std::optional<int64_t> value = NumberOperandValue(token);
  if (!value) return Refuse(k, token, wordText);
  if (*value < low || *value > high) return Refuse(k, token, rangeText);
  return true;
}

// A variable or register that is read, or a literal up to `largest`.
bool ReadValue(StatementCheck& k, const std::string& token, int64_t largest, int rangeText = kValueOutOfRange) {
  if (MalformedLiteral(token)) return Refuse(k, token, kNotValid);
  if (StatementCheck::LiteralShaped(token)) {
    const std::optional<int64_t> value = NumberOperandValue(token);
    // Only an upper bound is tested, since the literal forms read here have no sign.
    return value && *value <= largest ? true : Refuse(k, token, rangeText);
  }
  return k.IsRegister(token) ? true : Refuse(k, token, kNotDefined);
}

bool ReadWritten(StatementCheck& k, const std::string& token) {
  return k.IsRegister(token) ? true : Refuse(k, token, kNotDefined);
}

// The bytes of the operand at `of`: those of its variable, or those its
// literal's value takes.
int BytesOf(StatementCheck& k, int of) {
  const int bytes = k.VariableBytes(k.Tok(of));
  if (bytes > 0) return bytes;
  const int64_t value = NumberOperandValue(k.Tok(of)).value_or(0);
  // 255 takes one byte, 256 two, and 65536 or more three. A token without a value counts as 0 and
  // so as one byte.
  return value > 0xFFFF ? 3 : value > 0xFF ? 2 : 1;
}

// A port pin whose port has a direction register; a device without one is
// said once (`noTris`), and the pins after it are not read.
bool ReadPin(StatementCheck& k, const std::string& token, bool& noTris) {
  if (noTris) return false;
  if (!k.IsBit(token)) return Refuse(k, token, kPinNotDefined);
  // FoundBitHolder is read right after the IsBit call for this token, whose finding it reports.
  const std::string holder = k.FoundBitHolder();
  const std::string prefix = vb::UCase(vb::Left(holder, 4));
  if (prefix != "PORT" && prefix != "GPIO") return Refuse(k, token, kPinNotDefined);
  // The last letter of the port names its direction register: PORTB asks for TRISB. GPIO has no
  // such letter, and TRISIO serves it.
  if (k.IsRegister("TRIS" + vb::Right(holder, 1)) || k.IsRegister("TRISIO")) return true;
  k.TextOnly(kNotOnDevice);
  noTris = true;
  return false;
}

// A string in double quotes, closed, or a value.
bool ReadItem(StatementCheck& k, const std::string& token, int64_t largest) {
  if (!StatementCheck::IsString(token)) return ReadValue(k, token, largest);
  // The length test keeps a lone quote mark from counting as its own closing quote.
  return token.size() >= 2 && token.back() == '"' ? true : Refuse(k, token, kNotValid);
}

// Items joined by "&" from `first` on; an "&" must be followed by an item.
bool ReadJoined(StatementCheck& k, int first, const std::function<bool(const std::string&)>& item) {
  bool read = true;
  for (int i = first; i < kLineTokenCount; i += 2) {
    if (k.Empty(i)) {
      k.TextOnly(kMissing);
      return false;
    }
    // The item is read before the earlier result is looked at, so later items are still checked
    // after a bad one.
    read = item(k.Tok(i)) && read;
    if (i + 1 >= kLineTokenCount || k.Empty(i + 1)) return read;
    if (k.Tok(i + 1) != "&") return Refuse(k, k.Tok(i + 1), kNotAmpersand);
  }
  return read;
}

}  // namespace

std::optional<int64_t> NumberOperandValue(std::string_view token) {
  if (token.empty()) return std::nullopt;
  // Bare digits are settled first; below, a leading 0 can therefore be taken as the start of a 0x
  // literal.
  if (token.find_first_not_of("0123456789") == std::string_view::npos) return Digits(token, 10);
  if (!LiteralWellFormed(token)) return std::nullopt;
  if (token[0] == '.') return Digits(token.substr(1), 10);
  if (token[0] == '\'') {
    int64_t value = 0;
    for (char ch : token.substr(1, token.size() - 2))
      value = std::min(value * 256 + static_cast<unsigned char>(ch), kPastEveryRange);
    return value;
  }
  if (token[0] == '0') return Digits(token.substr(2), 16);
  // Drops the two opening characters and the closing quote, so b'101' leaves 101, which is 5.
  return Digits(token.substr(2, token.size() - 3), 2);
}

// Rewrites a literal as plain decimal, 0x10 as 16; a token without a value comes back unchanged.
std::string NumberOperandText(const std::string& token) {
  const std::optional<int64_t> value = NumberOperandValue(token);
  return value ? std::to_string(*value) : token;
}

bool ReadOperand(StatementCheck& k, const Operand& o) {
  const std::string token = k.Tok(o.token);
  if (token.empty()) {
    if (o.optional) return true;
    k.TextOnly(kMissing);
    return false;
  }
  // A word in an optional number's place is one word too many.
  const bool number = o.kind == OperandKind::Number || o.kind == OperandKind::ByteOf;
  // Only an optional number is treated this way; for a required one ReadNumber picks the message
  // through wordText.
  if (number && o.optional && !StatementCheck::LiteralShaped(token) && !NumberOperandValue(token))
    return Refuse(k, token, kSyntax);
  switch (o.kind) {
    case OperandKind::Number:
      return ReadNumber(k, token, o.low, Largest(k, o), o.rangeText, o.wordText);
    case OperandKind::Value:
      return ReadValue(k, token, Largest(k, o), o.rangeText);
    case OperandKind::Written:
      return ReadWritten(k, token);
    case OperandKind::WrittenList: {
      bool read = true;
      for (int i = o.token; i < kLineTokenCount && !k.Empty(i); ++i) read = ReadWritten(k, k.Tok(i)) && read;
      return read;
    }
    case OperandKind::ByteOf:
      // For ByteOf the low field holds the token index of the operand whose bytes are counted, not
      // a lower bound. A two-byte variable there allows 0..1.
      return ReadNumber(k, token, 0, BytesOf(k, static_cast<int>(o.low)) - 1, o.rangeText);
    case OperandKind::Bit:
      return k.IsBit(token) ? true : Refuse(k, token, kBitNotDefined);
    case OperandKind::Label:
      // The label itself is not looked up here; it only has to be present unless optional.
      return true;
    case OperandKind::Values:
    case OperandKind::PrintValues: {
      const int64_t largest = Largest(k, o);
      const bool closeBinary = o.kind == OperandKind::PrintValues;
      return ReadJoined(k, o.token, [&k, largest, closeBinary](const std::string& item) {
        // For PrintValues each item passes through ConstantItemOperand before it is read.
        return ReadItem(k, closeBinary ? ConstantItemOperand(item) : item, largest);
      });
    }
    case OperandKind::ValueList: {
      bool read = true;
      for (int i = o.token; i < kLineTokenCount && !k.Empty(i); ++i) read = ReadItem(k, k.Tok(i), Largest(k, o)) && read;
      return read;
    }
    case OperandKind::Pins: {
      // Lives across the whole list, so a device without direction registers is reported once and
      // not per pin.
      bool noTris = false;
      return ReadJoined(k, o.token, [&k, &noTris](const std::string& item) { return ReadPin(k, item, noTris); });
    }
  }
  return true;
}

// Forms are tried in order and the first that applies decides alone, so a form without a condition
// hides those after it. All its operands are read even after a failure, and if no form applies the
// statement passes.
bool ReadOperands(StatementCheck& k, std::span<const OperandForm> forms) {
  for (const OperandForm& form : forms) {
    if (form.applies && !form.applies(k)) continue;
    bool read = true;
    for (const Operand& o : form.operands) read = ReadOperand(k, o) && read;
    return read;
  }
  return true;
}

}  // namespace veldrano::compiler
