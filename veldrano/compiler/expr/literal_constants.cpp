/*
 * Splits a literal's value into three assembler byte texts and reports literals that are malformed
 * or too wide. The overload taking a Compiler calls the operand overload, which calls the
 * TokenLiteral one where the split is done; the outcome then becomes a posted error or an
 * exception. ConstantBytesOf starts from a plain number instead. The exact text "0X0" marks a zero
 * value or an unused upper field, and ConstantByteCount and IsZeroConstant compare against it.
 */
#include "veldrano/compiler/expr/literal_constants.h"

#include <cmath>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/project/device/symbol_lookup.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

// The largest decimal constant that is split at all (beyond, the statement fails).
constexpr int64_t kLargestDecimal = 2147483647;

// A value's bytes in the table form, from the lowest; each byte below a
// higher one with both its digits, the fields past the highest "0X0".
void SpreadBytes(int64_t value, ConstantBytes& b) {
  // 0x010000 takes three bytes and gives "0X00", "0X00" and "0X1": a zero byte below a higher one
  // keeps both digits and so differs from "0X0".
  const int count = value > 0xFFFF ? 3 : value > 0xFF ? 2 : 1;
  std::string* fields[] = {&b.low, &b.high, &b.upper};
  for (int i = 0; i < 3; ++i) {
    const int64_t byte = (value >> (8 * i)) & 0xFF;
    if (i >= count) *fields[i] = "0X0";
    else *fields[i] = AsmNumber(byte, i + 1 < count ? AsmForm::TableByte : AsmForm::TableHex);
  }
}

}  // namespace

std::string AsmCharacter(char ch) { return AsmNumber(static_cast<unsigned char>(ch), AsmForm::Character); }

OperandValue CharacterOperand(char ch) {
  // The cast keeps characters from 0x80 up positive where char is signed: 0xFF becomes 255, not
  // -1.
  OperandValue v = ConstantOperand(static_cast<unsigned char>(ch));
  const std::string written = AsmCharacter(ch);
  // Without a leading apostrophe the character was written as a number, and the plain constant
  // stands.
  if (written.front() != '\'') return v;
  v.name = written;
  v.form = LiteralForm::Character;
  return v;
}

LiteralSplit SplitConstantBytes(const OperandValue& constant, ConstantBytes& b) {
  TokenLiteral literal;
  literal.token = constant.name;
  // Form None makes the split below return Ok with the fields at ".0".
  literal.form = constant.IsConstant() ? constant.form : LiteralForm::None;
  literal.value = constant.number.value_or(0);
  return SplitConstantBytes(literal, b);
}

LiteralSplit SplitConstantBytes(const TokenLiteral& literal, ConstantBytes& b) {
  // Reset first, so the early returns do not leave bytes of an earlier split.
  b = ConstantBytes{};
  if (!literal.IsConstant()) return LiteralSplit::Ok;
  if (literal.form == LiteralForm::Malformed) return LiteralSplit::NotValid;
  const int64_t value = literal.value;
  // This has to come before the 24-bit test, which would otherwise report such a decimal as
  // NotValid. Other forms of that size do end as NotValid.
  if (literal.form == LiteralForm::Dot && value > kLargestDecimal) return LiteralSplit::ConversionFailed;
  if (value > LargestInBytes(3)) {
    b.high = AsmNumber(value, AsmForm::Digits);  // what was read stays in the high field
    return LiteralSplit::NotValid;
  }
  // Zero is written alike for every form; b'0000' in binary notation would not be recognised by
  // IsZeroConstant.
  if (value == 0) {
    b.low = b.high = b.upper = "0X0";
    return LiteralSplit::Ok;
  }
  const int count = value > 0xFFFF ? 3 : value > 0xFF ? 2 : 1;
  std::string* fields[] = {&b.low, &b.high, &b.upper};
  for (int i = 0; i < 3; ++i) {
    const int byte = static_cast<int>((value >> (8 * i)) & 0xFF);
    // 'AB' is split into ".66" for the low byte and ".65" for the high byte, so the last character
    // is the lowest.
    std::string& field = *fields[i];
    if (i >= count) field = "0X0";
    else if (literal.form == LiteralForm::Character) field = AsmNumber(byte, AsmForm::Decimal);
    else if (literal.form == LiteralForm::Binary)
      field = AsmNumber(byte, i + 1 < count ? AsmForm::BinaryByte : AsmForm::Binary);
    else field = AsmNumber(byte, i + 1 < count ? AsmForm::TableByte : AsmForm::TableHex);
  }
  return LiteralSplit::Ok;
}

ConstantBytes ConstantBytesOf(int64_t value) {
  ConstantBytes b;
  // Zero, negative and too wide values all come back as zero, without an error.
  if (value <= 0 || value > LargestInBytes(3)) b.low = b.high = b.upper = "0X0";
  else SpreadBytes(value, b);
  return b;
}

int ConstantByteCount(const ConstantBytes& b) {
  // Meant for the bytes of a split constant: the default ".0" is not "0X0" and would count as
  // three bytes.
  if (b.upper != "0X0") return 3;
  return b.high != "0X0" ? 2 : 1;
}

bool IsZeroConstant(const ConstantBytes& b) { return b.low == "0X0" && b.high == "0X0" && b.upper == "0X0"; }

ConstantBytes SplitConstantBytes(Compiler& c, const OperandValue& constant) {
  const std::string& literal = constant.name;
  ConstantBytes bytes;
  switch (SplitConstantBytes(constant, bytes)) {
    case LiteralSplit::Ok:
      break;
    case LiteralSplit::NotValid:
      // The error is posted but the bytes are still returned, so the caller goes on with what was
      // read.
      AddErrorOrDefect(c, literal + LoadText(21));
      break;
    case LiteralSplit::ConversionFailed:
      throw StatementFailure("literal beyond 32 bits: " + literal);
  }
  return bytes;
}

namespace {

bool FitsBytes(Compiler& c, const std::string& token, std::optional<int64_t> value, int width) {
  // A token without a value fails just as one that is too large; width 1 admits up to 255.
  if (value && *value <= LargestInBytes(width)) return true;
  AddErrorOrDefect(c, token + LoadText(21));
  return false;
}

}  // namespace

bool LiteralFitsBytes(Compiler& c, const TokenLiteral& literal, int width) {
  return FitsBytes(c, literal.token, literal.Number(), width);
}

bool LiteralFitsBytes(Compiler& c, const OperandValue& literal, int width) {
  return FitsBytes(c, literal.name, literal.number, width);
}

}  // namespace veldrano::compiler
