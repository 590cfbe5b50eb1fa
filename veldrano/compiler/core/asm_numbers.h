#pragma once
// The numbers of the generated program: the one writer that puts a value
// into its text and the one reader that takes a number back out of it. The
// assembler's default radix, which the program leaves, is hexadecimal.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veldrano::compiler {

// How a number stands in the program.
enum class AsmForm {
  Hex,      // "0xA": an element's index
  Decimal,  // ".10": a literal operand, a count of bytes
  Offset,   // "3", "0xA": a byte offset or a jump's distance; one digit alone,
            // which every radix reads alike, else as Hex
  Origin,   // "0x008", "0x1F00": a program address, three hex digits at least
  TableHex, // "0XA": the form of the include file's tables, of a register
            // block's address and of a literal's bytes
  TableByte,// "0X0A": a byte below a higher one in that form, two digits at least
  FontByte, // "0x0A": a byte of a font table's row, two digits at least
  FontByteLower,  // "0x0a": the same in the lower-case digits of some fonts
  Digits,   // "1F": the hexadecimal digits alone, for a comment
  Bits,     // "b'00111000'": a byte's eight binary digits, of a register's
            // bits (port directions, a controller's commands)
  Binary,   // "B'101'": binary digits from the first one, of a literal's top byte
  BinaryByte,  // "B'00000101'": all eight, of a literal's byte below a higher one
  Character,   // "'A'": a character code between apostrophes where the
               // assembler takes it there; the apostrophe and the backslash
               // in Hex, a control character and 0x7F and up in Decimal
  BitMask,  // "1<<3": a byte with one bit set, as the shift of that bit; any
            // other value in Hex
};

// `value` written in `form`.
std::string AsmNumber(int64_t value, AsmForm form);

// Byte `k` of `operand`: the operand, "+" and the offset.
std::string AsmPlus(const std::string& operand, int64_t k);

// A number in the assembler's literal forms with its default radix: 0x1F,
// 1Fh, H'1F', .10, D'10', B'101', O'17', 17o, 17q, 'c', and digits alone in
// hexadecimal. nullopt for any other text and for values past 32 bits.
std::optional<long> AssemblerNumber(std::string_view text);

// Hexadecimal digits without a mark, as the device data gives a vector
// origin ("1F00"), read as the assembler reads them after "0x".
std::optional<long> HexDigitsNumber(std::string_view digits);

}  // namespace veldrano::compiler
