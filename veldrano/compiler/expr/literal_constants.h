#pragma once
// Literal constants of the BASIC dialect: ".12" decimal, "0x1F" hexadecimal,
// "b'101'" binary and 'ABC' characters, as the operand reader read them, split into
// assembler byte texts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "veldrano/base/operand_value.h"
#include "veldrano/compiler/core/token_literals.h"

namespace veldrano::compiler {

// Assembler texts of the low, high and upper byte of a split literal.
struct ConstantBytes {
  std::string low = ".0";
  std::string high = ".0";
  std::string upper = ".0";
};

enum class LiteralSplit {
  Ok,               // split, or no literal at all (the fields stay ".0")
  NotValid,         // the literal is malformed or wider than 24 bits
  ConversionFailed  // a decimal value outside 32 bits: ends the statement
};

// Fills `bytes` from the literal as ReadLiteral reads it, each byte in its
// form's notation; see LiteralSplit for the outcome. A malformed literal is
// NotValid; a token that is no constant leaves the fields ".0".
LiteralSplit SplitConstantBytes(const TokenLiteral& literal, ConstantBytes& bytes);
LiteralSplit SplitConstantBytes(const OperandValue& constant, ConstantBytes& bytes);

// A character for the assembler: between apostrophes where it can take it
// there, else its number (a tab, a control character, 0x7F and up too).
std::string AsmCharacter(char ch);
// The same character as a constant operand: a character constant where the
// assembler takes one, else its value.
OperandValue CharacterOperand(char ch);

// The bytes of a value up to 24 bits, each "0X" and hexadecimal digits.
ConstantBytes ConstantBytesOf(int64_t value);

// The bytes a split literal's value takes: 3 when its upper byte is not zero,
// 2 when its high byte is not, else 1.
int ConstantByteCount(const ConstantBytes& bytes);

// True when the last split gave zero in all three bytes.
bool IsZeroConstant(const ConstantBytes& bytes);

struct Compiler;

// The compiler's form: the literal's bytes. A malformed or too long literal
// posts CurrentLine & " - " & literal & text 21 through AddErrorOrDefect (the
// bytes then hold what was read); a decimal value beyond 32 bits throws StatementFailure.
ConstantBytes SplitConstantBytes(Compiler& c, const OperandValue& constant);
// Whether the literal is a number whose value fits `width` bytes; else posts
// CurrentLine & " - " & literal & text 21 through AddErrorOrDefect.
bool LiteralFitsBytes(Compiler& c, const TokenLiteral& literal, int width);
bool LiteralFitsBytes(Compiler& c, const OperandValue& literal, int width);

}  // namespace veldrano::compiler
