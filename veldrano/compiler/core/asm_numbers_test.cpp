// The writer of the program's numbers and the reader of the assembler's.
#include "veldrano/compiler/core/asm_numbers.h"

#include <gtest/gtest.h>

#include <iterator>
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
// assembler would read as hexadecimal; the bit forms are a register's eight
// bits, a literal's top byte from its first one and a lower byte whole.
TEST(AsmNumbers, EachFormIsWrittenByValueAndReadBackAsTheAssemblerReadsIt) {
  constexpr int64_t kValues[] = {0, 3, 5, 9, 10, 16, 0x38, 92, 255, 4095};
  struct Case {
    AsmForm form;
    const char* texts[std::size(kValues)];  // nullptr: no value of the form
  };
  const Case cases[] = {
      {AsmForm::Hex, {"0x0", "0x3", "0x5", "0x9", "0xA", "0x10", "0x38", "0x5C", "0xFF", "0xFFF"}},
      {AsmForm::Decimal, {".0", ".3", ".5", ".9", ".10", ".16", ".56", ".92", ".255", ".4095"}},
      {AsmForm::Offset, {"0", "3", "5", "9", "0xA", "0x10", "0x38", "0x5C", "0xFF", "0xFFF"}},
      {AsmForm::TableHex, {"0X0", "0X3", "0X5", "0X9", "0XA", "0X10", "0X38", "0X5C", "0XFF", "0XFFF"}},
      {AsmForm::TableByte, {"0X00", "0X03", "0X05", "0X09", "0X0A", "0X10", "0X38", "0X5C", "0XFF", "0XFFF"}},
      {AsmForm::FontByte, {"0x00", "0x03", "0x05", "0x09", "0x0A", "0x10", "0x38", "0x5C", "0xFF", "0xFFF"}},
      {AsmForm::FontByteLower, {"0x00", "0x03", "0x05", "0x09", "0x0a", "0x10", "0x38", "0x5c", "0xff", "0xfff"}},
      {AsmForm::Bits,
       {"b'00000000'", "b'00000011'", "b'00000101'", "b'00001001'", "b'00001010'", "b'00010000'", "b'00111000'",
        "b'01011100'", "b'11111111'", nullptr}},
      {AsmForm::Binary,
       {"B'0'", "B'11'", "B'101'", "B'1001'", "B'1010'", "B'10000'", "B'111000'", "B'1011100'", "B'11111111'",
        nullptr}},
      {AsmForm::BinaryByte,
       {"B'00000000'", "B'00000011'", "B'00000101'", "B'00001001'", "B'00001010'", "B'00010000'", "B'00111000'",
        "B'01011100'", "B'11111111'", nullptr}},
  };
  for (const Case& k : cases) {
    for (std::size_t i = 0; i < std::size(kValues); ++i) {
      if (!k.texts[i]) continue;
      SCOPED_TRACE(k.texts[i]);
      EXPECT_EQ(AsmNumber(kValues[i], k.form), k.texts[i]);
      EXPECT_EQ(AssemblerNumber(AsmNumber(kValues[i], k.form)), kValues[i]);
    }
  }
  EXPECT_EQ(AsmPlus("x", 2), "x+2");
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
