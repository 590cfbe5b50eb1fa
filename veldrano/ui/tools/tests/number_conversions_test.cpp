/*
 * Checks the converter's text and number functions directly, with literal inputs and expected
 * results. Tables of cases cover the plain conversions, the decimal reader and the key filter, and
 * each failing row prints its input. Functions that can complain about a text take a
 * MemoryMessageBox, so a test can check the result and the message side by side. The messages pile
 * up in that box for the whole test, which makes the order of the expectations matter.
 */
#include "veldrano/ui/tools/number_conversions.h"

#include <gtest/gtest.h>

#include <string>

namespace veldrano::tools {
namespace {

TEST(NumberConversionsTest, ValuesToTexts) {
  struct Case {
    int32_t value;
    const char* hex;
    const char* binary;
  };
  // Binary texts are padded to whole groups of four digits, hex texts are not: 16 needs five bits
  // and gives 00010000, but just 10 in hex. Negative values appear as their 32-bit two's
  // complement pattern.
  const Case cases[] = {
      {0, "0", "0000"},
      {5, "5", "0101"},
      {16, "10", "00010000"},
      {255, "FF", "11111111"},
      {2748, "ABC", "101010111100"},
      {2147483647, "7FFFFFFF", "01111111111111111111111111111111"},
      {-1, "FFFFFFFF", "11111111111111111111111111111111"},
      {-2147483647 - 1, "80000000", "10000000000000000000000000000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HexFormat(c.value), c.hex) << c.value;
    EXPECT_EQ(DecBin(c.value), c.binary) << c.value;
  }
}

TEST(NumberConversionsTest, TextsToValues) {
  EXPECT_EQ(BinDec("101"), 5);
  EXPECT_EQ(BinDec(""), 0);
  // One bad digit makes the whole text 0; the valid "01" before the 2 does not count as 1.
  EXPECT_EQ(BinDec("0102"), 0);
  // The result is unsigned and wider than int32_t: 32 ones give 2^32 - 1, although DecBin writes
  // the same digits for -1.
  EXPECT_EQ(BinDec(std::string(32, '1')), 4294967295.0);

  struct Decimal {
    const char* text;
    std::optional<int32_t> value;
  };
  // An empty optional means "no number" and stays distinct from 0. Blanks around the digits are
  // accepted, and the limits are exactly those of int32_t.
  const Decimal decimals[] = {
      {"16", 16},           {" 12 ", 12},      {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
      {"2147483648", {}},   {"999999999999", {}}, {"1.5", {}},           {"-", {}},
      {"", {}},             {"12a", {}},
  };
  for (const Decimal& d : decimals) EXPECT_EQ(DecimalValue(d.text), d.value) << d.text;

  MemoryMessageBox messages;
  EXPECT_EQ(HexValue("", messages), 0);
  EXPECT_EQ(HexValue("ff", messages), 255);
  // Eight digits are taken as a 32-bit pattern, hence -1. A ninth digit gives no value and no
  // message, unlike a bad digit, which gives 0 and a message.
  EXPECT_EQ(HexValue("FFFFFFFF", messages), -1);
  EXPECT_EQ(HexValue("123456789", messages), std::nullopt);
  // Has to stand before the "1g" call, which adds the first message to the list.
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(HexValue("1g", messages), 0);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "1G is not a valid hexadecimal number");
  EXPECT_EQ(messages.shown[0].title, "Hex_to_Dec");
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Critical);
}

TEST(NumberConversionsTest, CharactersAndHexPairs) {
  MemoryMessageBox messages;
  // Pairs are taken from the left, so an odd last digit stands alone: "ABC" is AB and then C.
  EXPECT_EQ(PairChars("ABC", messages), std::string("\xAB\x0C"));
  EXPECT_EQ(PairChars("4142", messages), "AB");
  EXPECT_EQ(PairChars("0", messages), std::string(1, '\0'));
  EXPECT_EQ(PairChars("", messages), "");
  EXPECT_EQ(CharsHex("AB"), "4142");
  // The literal is in two parts because \x05A would be read as a single escape. PairChars would
  // split "541" into 54 and 1, so such a text does not convert back.
  EXPECT_EQ(CharsHex("\x05" "A"), "541");  // a code below 16 gives one digit
  // Guards against sign extension: bytes from 80 up must still give two digits each.
  EXPECT_EQ(CharsHex("\xFF\x80"), "FF80");
  EXPECT_TRUE(messages.shown.empty());
}

TEST(NumberConversionsTest, KeysAndRanges) {
  struct Key {
    ConverterBox box;
    int code;
    bool accepted;
  };
  // In the Hex box the lower-case 'f' passes while the upper-case 'A' is refused.
  const Key keys[] = {
      {ConverterBox::Hex, '0', true},  {ConverterBox::Hex, 'f', true},  {ConverterBox::Hex, 'A', false},
      {ConverterBox::Hex, 'g', false}, {ConverterBox::Hex, 8, true},    {ConverterBox::Bin, '1', true},
      {ConverterBox::Bin, '2', false}, {ConverterBox::Asc, 'A', true},  {ConverterBox::Asc, 22, true},
      {ConverterBox::Dec, '9', true},  {ConverterBox::Dec, '-', false}, {ConverterBox::Dec, 8, true},
  };
  for (const Key& k : keys) EXPECT_EQ(KeyAccepted(k.box, k.code), k.accepted) << static_cast<int>(k.box) << k.code;

  EXPECT_TRUE(WithinRange(ConverterBox::Hex, "FFFFFFFF"));
  EXPECT_FALSE(WithinRange(ConverterBox::Hex, "123456789"));
  // A binary text may have 32 digits only if the first is 0, so its largest value is 2147483647; a
  // hex text may use all 32 bits.
  EXPECT_TRUE(WithinRange(ConverterBox::Bin, "0" + std::string(31, '1')));
  EXPECT_FALSE(WithinRange(ConverterBox::Bin, "1" + std::string(31, '0')));
  EXPECT_TRUE(WithinRange(ConverterBox::Dec, ""));
  EXPECT_TRUE(WithinRange(ConverterBox::Dec, "2147483647"));
  EXPECT_FALSE(WithinRange(ConverterBox::Dec, "2147483648"));
  EXPECT_FALSE(WithinRange(ConverterBox::Asc, "ABCDE"));
  EXPECT_EQ(LongestText(ConverterBox::Hex), 8);
  EXPECT_EQ(LongestText(ConverterBox::Bin), 32);
  EXPECT_EQ(LongestText(ConverterBox::Asc), 4);
  // The longest int32_t text, -2147483648, has 11 characters, so the length alone does not keep a
  // decimal in range; WithinRange does.
  EXPECT_EQ(LongestText(ConverterBox::Dec), 12);
}

}  // namespace
}  // namespace veldrano::tools
