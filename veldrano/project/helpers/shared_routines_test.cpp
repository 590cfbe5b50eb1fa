/*
 * Pins down the helpers for frequencies, hexadecimal text and file names with tables of inputs and
 * results. The hexadecimal tests use a MemoryMessageBox that records what is shown, which
 * separates the two ways to fail: a message with result 0, or an exception with no message.
 */
#include <gtest/gtest.h>

#include "veldrano/project/helpers/shared_routines.h"

namespace veldrano {
namespace {

TEST(FormatFrequency, LargestUnitWins) {
  // 1500000 ends in only five zeros, so it misses MHz and becomes 1500KHz; a bare "000" leaves a
  // unit without a number.
  const struct {
    const char* hz;
    const char* text;
  } kCases[] = {{"4000000", "4MHz"}, {"20000000", "20MHz"}, {"32768", "32768hz"}, {"4000", "4KHz"},
                {"1000000000", "1GHz"}, {"", "hz"},         {"000", "KHz"},        {"1500000", "1500KHz"},
                {"10000", "10KHz"}};
  for (const auto& c : kCases) EXPECT_EQ(FormatFrequency(c.hz), c.text) << c.hz;
}

TEST(HexToDec, ConvertsHexadecimalText) {
  MemoryMessageBox messages;
  const struct {
    const char* text;
    int32_t value;
  } kCases[] = {{"1F", 31},          {"ff", 255},        {"7FFFFFFF", 2147483647}, {"FFFFFFFF", -1},
                {"80000000", INT32_MIN}, {"FFFF", 65535}, {"0", 0},               {"00000000001f", 31}};
  // The limit is on the value, not the length: twelve digits with leading zeros still give 31.
  for (const auto& c : kCases) EXPECT_EQ(Hex_to_Dec(c.text, messages), c.value) << c.text;
  EXPECT_TRUE(messages.shown.empty());
}

TEST(HexToDec, RejectsOtherCharactersWithAMessage) {
  // A sign, a blank and the x of a 0x prefix count as wrong characters too.
  for (const char* text : {"1g", "1G", "1 2", "-1", "0x1F"}) {
    MemoryMessageBox messages;
    EXPECT_EQ(Hex_to_Dec(text, messages), 0) << text;
    ASSERT_EQ(messages.shown.size(), 1u);
    std::string upper = text;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(messages.shown[0].text, upper + " is not a valid hexadecimal number");
    EXPECT_EQ(messages.shown[0].title, "Hex_to_Dec");
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Critical);
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::Ok);
  }
}

TEST(HexToDec, EmptyOrTooLongTextFails) {
  MemoryMessageBox messages;
  EXPECT_THROW(Hex_to_Dec("", messages), HexConversionError);
  // 100000000 is 2 to the power 32, the first value that no longer fits.
  EXPECT_THROW(Hex_to_Dec("100000000", messages), HexConversionError);
  EXPECT_TRUE(messages.shown.empty());
}

TEST(FileNameOfPath, TakesTheNameAndDropsQuotes) {
  const struct {
    const char* path;
    const char* cleaned;
    const char* name;
  } kCases[] = {{"\"C:\\img\\logo.bmp\"", "C:\\img\\logo.bmp", "logo.bmp"},
                {"/home/u/pic.bmp", "/home/u/pic.bmp", "pic.bmp"},
                {"logo.bmp", "logo.bmp", "logo.bmp"},
                {"C:\\img\\", "C:\\img\\", ""},
                {"", "", ""},
                {"a\"b\"c", "abc", "abc"}};
  for (const auto& c : kCases) {
    // A fresh copy, because the call strips the quotes from its argument, which is checked as
    // well.
    std::string path = c.path;
    EXPECT_EQ(FileNameOfPath(path), c.name) << c.path;
    EXPECT_EQ(path, c.cleaned) << c.path;
  }
}

}  // namespace
}  // namespace veldrano
