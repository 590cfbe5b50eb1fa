#pragma once
// Literal constants of the BASIC dialect: ".12" decimal, "0x1F" hexadecimal,
// "b'101'" binary and 'ABC' characters, split into assembler byte texts.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

// Fills `bytes` from `literal`; see LiteralSplit for the outcome. A literal
// that is not well formed (LiteralWellFormed) is NotValid.
LiteralSplit SplitConstantBytes(const std::string& literal, ConstantBytes& bytes);

// True when a token shaped like a literal holds nothing but its form: a point
// and decimal digits, "0x" and hexadecimal digits, "b'" binary digits "'", or
// characters between two single quotes, with at least one digit or character.
// ".", "0x", "''", ".5+y", ".1.5", "0x1G" and "b'101'x" are not; neither is a
// token of another shape.
bool LiteralWellFormed(std::string_view literal);

// An apostrophe or a backslash between apostrophes is no valid character
// constant for the assembler: the number to write in its place, else null.
const char* CharacterAsNumber(char ch);

// The bytes a split literal's value takes: 3 when its upper byte is not zero,
// 2 when its high byte is not, else 1.
int ConstantByteCount(const ConstantBytes& bytes);

// True when the last split gave zero in all three bytes.
bool IsZeroConstant(const ConstantBytes& bytes);

// The value of a literal or bare number as a 16-bit integer; nullopt on a
// conversion failure (out of 16 bits, empty character literal, bad decimal).
// `hexToDec` converts the digits of a "0x" literal (it may show its own message).
std::optional<int16_t> ParseLiteralValue(const std::string& literal,
                                         const std::function<long(const std::string&)>& hexToDec);

// Binary digits to a value: the rightmost digit is bit 0; any other character gives 0.
long BinStrToValue(const std::string& digits);

struct Compiler;

// The compiler's form: the literal's bytes. A malformed or too long literal
// posts CurrentLine & " - " & literal & text 21 through AddError (the bytes
// then hold what was read); a decimal value beyond 32 bits throws StatementFailure.
ConstantBytes SplitConstantBytes(Compiler& c, const std::string& literal);
// Whether the literal splits and its value fits `width` bytes; else posts
// CurrentLine & " - " & literal & text 21 through AddError.
bool LiteralFitsBytes(Compiler& c, const std::string& literal, int width);
// Throws StatementFailure on a conversion failure; "0x" digits go through
// Hex_to_Dec, which shows its own message box for a bad digit.
int16_t ParseLiteralValue(Compiler& c, const std::string& literal);

}  // namespace veldrano::compiler
