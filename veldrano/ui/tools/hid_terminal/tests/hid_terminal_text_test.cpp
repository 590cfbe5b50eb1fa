/*
 * Checks the plain functions behind the terminal's texts: log lines, labels, the keys and values
 * of the byte boxes, and the limit of the log. They work on values alone, so no window is opened;
 * only ByteBoxValue needs a message box, and a recording one stands in for it.
 */
#include "veldrano/ui/tools/hid_terminal/hid_terminal_text.h"

#include <gtest/gtest.h>

namespace veldrano::tools {
namespace {

TEST(HidTerminalTextTest, LogLinesInEachView) {
  const std::vector<std::uint8_t> report = {0, 5, 255};
  // The line starts at report[1], since report[0] is the identifier byte; the count of 2 is of
  // data bytes.
  EXPECT_EQ(LogLine("RD", report, 2, HidLogView::Hex), "RD 5 FF");
  EXPECT_EQ(LogLine("RD", report, 2, HidLogView::Dec), "RD 5 255");
  EXPECT_EQ(LogLine("RD", report, 2, HidLogView::Ascii), std::string("RD \x05 \xFF"));
  EXPECT_EQ(LogLine("WR", {0, 1, 10, 0}, 3, HidLogView::Hex), "WR 1 A 0");
  EXPECT_EQ(LogLine("RD", report, 0, HidLogView::Hex), "RD");
  EXPECT_EQ(LogLine("RD", report, 9, HidLogView::Hex), "RD 5 FF") << "no byte past the buffer";
}

TEST(HidTerminalTextTest, LabelsEntriesAndLengths) {
  // The explicit length of 13 keeps the zero and the text after it in the string; a plain literal
  // would end at the zero and test nothing.
  EXPECT_EQ(DeviceEntry(std::string("Veldrano\0junk", 13), "Board"), "Veldrano - Board");
  EXPECT_EQ(ValueLabel(std::string("S1\0x", 4)), " S1");
  EXPECT_EQ(ValueLabel(""), " ");
  EXPECT_EQ(HexNumber(0x5A6B), "5A6B");
  EXPECT_EQ(HexNumber(0), "0");
  EXPECT_EQ(DataLength(65), 64);
  EXPECT_EQ(DataLength(1), 0);
  EXPECT_EQ(DataLength(0), 0);
}

TEST(HidTerminalTextTest, ByteBoxKeysAndValues) {
  struct Case {
    int code;
    int accepted;
  };
  const Case keys[] = {{'0', '0'}, {'9', '9'}, {'b', 'B'}, {'F', 'F'}, {'f', 'F'},
                       {'g', 0},   {'G', 0},   {' ', 0},   {8, 8},     {'/', 0}};
  // Code 8 is the backspace, which must pass or a box could not be corrected by typing.
  for (const Case& c : keys) EXPECT_EQ(ByteBoxKey(c.code), c.accepted) << c.code;

  MemoryMessageBox messages;
  EXPECT_EQ(ByteBoxValue("01", messages), 1);
  EXPECT_EQ(ByteBoxValue("A", messages), 10);
  EXPECT_EQ(ByteBoxValue("ff", messages), 255);
  EXPECT_EQ(ByteBoxValue("", messages), 0);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(ByteBoxValue("g1", messages), 0);
  ASSERT_EQ(messages.shown.size(), 1u);
  // The message shows the text in upper case, although "g1" was given.
  EXPECT_EQ(messages.shown[0].text, "G1 is not a valid hexadecimal number");
  EXPECT_EQ(messages.shown[0].title, "Hex_to_Dec");
}

TEST(HidTerminalTextTest, TheLogTakesTextUpToItsCapacity) {
  EXPECT_TRUE(LogTakes(0, kLogCapacity));
  EXPECT_TRUE(LogTakes(kLogCapacity - 10, 10));
  // The capacity itself still fits: 10 more characters fill the log exactly, 11 are refused.
  EXPECT_FALSE(LogTakes(kLogCapacity - 10, 11));
  EXPECT_FALSE(LogTakes(0, kLogCapacity + 1));
}

}  // namespace
}  // namespace veldrano::tools
