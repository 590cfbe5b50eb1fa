// The writer of the program's numbers and the reader of the assembler's.
#include "veldrano/compiler/core/asm_numbers.h"

#include <gtest/gtest.h>

#include <utility>

namespace veldrano::compiler {
namespace {

TEST(AsmNumbers, ReadInTheAssemblersForms) {
  const std::pair<const char*, long> read[] = {
      {"10", 0x10},    {"0x1F", 0x1F}, {"1Fh", 0x1F}, {"H'1F'", 0x1F}, {".10", 10}, {"D'10'", 10},
      {"B'101'", 5},   {"O'17'", 15},  {"17o", 15},   {"17Q", 15},     {"'A'", 65}, {"101B", 0x101B},
      {"0FFFFFFFF", 0xFFFFFFFFL}, {" .12\r", 12}};
  for (const auto& [text, value] : read) EXPECT_EQ(AssemblerNumber(text), value) << text;
  // An origin's digits as the device data gives them.
  const std::pair<const char*, std::optional<long>> origins[] = {
      {"000", 0}, {"8", 8}, {"18", 0x18}, {"1F00", 0x1F00}, {"", std::nullopt}, {"0x8", std::nullopt}, {"8H", std::nullopt}};
  for (const auto& [digits, value] : origins) EXPECT_EQ(HexDigitsNumber(digits), value) << digits;
  // '\' is an escaped quote to the assembler: no constant it reads.
  for (const char* text :
       {"", "F", "W", "x10", "0x", ".", ".1A", "B'102'", "100000000", "99999999999999999999", "'\\'"})
    EXPECT_EQ(AssemblerNumber(text), std::nullopt) << text;
}

// Each form as the program shows it, and the assembler's reading of it gives
// the value back: a number past 9 never stands as bare digits, which the
// assembler would read as hexadecimal.
TEST(AsmNumbers, WrittenByValueAndReadBackAsTheAssemblerReadsThem) {
  struct Case {
    int64_t value;
    const char* hex;
    const char* decimal;
    const char* offset;
    const char* tableHex;
    const char* tableByte;
    const char* fontByte;
    const char* fontByteLower;
  };
  const Case cases[] = {
      {0, "0x0", ".0", "0", "0X0", "0X00", "0x00", "0x00"},
      {3, "0x3", ".3", "3", "0X3", "0X03", "0x03", "0x03"},
      {9, "0x9", ".9", "9", "0X9", "0X09", "0x09", "0x09"},
      {10, "0xA", ".10", "0xA", "0XA", "0X0A", "0x0A", "0x0a"},
      {16, "0x10", ".16", "0x10", "0X10", "0X10", "0x10", "0x10"},
      {92, "0x5C", ".92", "0x5C", "0X5C", "0X5C", "0x5C", "0x5c"},
      {255, "0xFF", ".255", "0xFF", "0XFF", "0XFF", "0xFF", "0xff"},
      {4095, "0xFFF", ".4095", "0xFFF", "0XFFF", "0XFFF", "0xFFF", "0xfff"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.value);
    EXPECT_EQ(AsmNumber(k.value, AsmForm::Hex), k.hex);
    EXPECT_EQ(AsmNumber(k.value, AsmForm::Decimal), k.decimal);
    EXPECT_EQ(AsmNumber(k.value, AsmForm::Offset), k.offset);
    EXPECT_EQ(AsmNumber(k.value, AsmForm::TableHex), k.tableHex);
    EXPECT_EQ(AsmNumber(k.value, AsmForm::TableByte), k.tableByte);
    EXPECT_EQ(AsmNumber(k.value, AsmForm::FontByte), k.fontByte);
    EXPECT_EQ(AsmNumber(k.value, AsmForm::FontByteLower), k.fontByteLower);
    for (AsmForm form : {AsmForm::Hex, AsmForm::Decimal, AsmForm::Offset, AsmForm::TableHex, AsmForm::TableByte,
                         AsmForm::FontByte, AsmForm::FontByteLower})
      EXPECT_EQ(AssemblerNumber(AsmNumber(k.value, form)), k.value);
  }
  EXPECT_EQ(AsmPlus("x", 2), "x+2");
}

// The bit forms: a register's eight bits, a literal's top byte from its
// first one and a lower byte whole; a one-bit mask as its shift.
TEST(AsmNumbers, BitFormsAreReadBackAsWritten) {
  struct Case {
    int64_t value;
    const char* bits;
    const char* binary;
    const char* binaryByte;
  };
  for (const Case& k : {Case{0, "b'00000000'", "B'0'", "B'00000000'"}, Case{5, "b'00000101'", "B'101'", "B'00000101'"},
                        Case{0x38, "b'00111000'", "B'111000'", "B'00111000'"},
                        Case{0xFF, "b'11111111'", "B'11111111'", "B'11111111'"}}) {
    SCOPED_TRACE(k.value);
    EXPECT_EQ(AsmNumber(k.value, AsmForm::Bits), k.bits);
    EXPECT_EQ(AsmNumber(k.value, AsmForm::Binary), k.binary);
    EXPECT_EQ(AsmNumber(k.value, AsmForm::BinaryByte), k.binaryByte);
    for (AsmForm form : {AsmForm::Bits, AsmForm::Binary, AsmForm::BinaryByte})
      EXPECT_EQ(AssemblerNumber(AsmNumber(k.value, form)), k.value);
  }
  EXPECT_EQ(AsmNumber(1, AsmForm::BitMask), "1<<0");
  EXPECT_EQ(AsmNumber(0x80, AsmForm::BitMask), "1<<7");
  EXPECT_EQ(AsmNumber(6, AsmForm::BitMask), "0x6");
}

// Every code a character can have comes back from the assembler's reading:
// between apostrophes where it takes the character, else as a number (the
// apostrophe, the backslash it reads as an escape, control codes, 0x7F up).
TEST(AsmNumbers, EveryCharacterCodeIsReadBack) {
  for (int code = 0; code < 256; ++code) EXPECT_EQ(AssemblerNumber(AsmNumber(code, AsmForm::Character)), code) << code;
  EXPECT_EQ(AsmNumber('A', AsmForm::Character), "'A'");
  EXPECT_EQ(AsmNumber('\'', AsmForm::Character), "0x27");
  EXPECT_EQ(AsmNumber('\\', AsmForm::Character), "0x5C");
  EXPECT_EQ(AsmNumber(9, AsmForm::Character), ".9");
  EXPECT_EQ(AsmNumber(0xE9, AsmForm::Character), ".233");
  EXPECT_EQ(AsmPlus("big", 12), "big+0xC");
}

}  // namespace
}  // namespace veldrano::compiler
