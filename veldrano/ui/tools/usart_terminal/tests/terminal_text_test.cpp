/*
 * Checks the terminal's text conversions without a window or a port: rendering for both views,
 * escapes and hex pairs on the way out, and the bounded history. Expected byte strings are
 * std::string where they may contain a zero byte, since a C string would end there.
 * MemoryMessageBox records the messages of the hex conversion, so the tests can assert both that
 * none was shown and exactly which one was.
 */
#include "veldrano/ui/tools/usart_terminal/terminal_text.h"

#include <gtest/gtest.h>

namespace veldrano::tools {
namespace {

using namespace std::string_literals;

TEST(TerminalRendering, AsciiShowsOnlyPrintablesWithoutTheBackslash) {
  EXPECT_EQ(RenderText("Hi\r\n", TerminalView::Ascii), "Hi");
  EXPECT_EQ(RenderText("Hi\r\n", TerminalView::Hex), " 48 69 0D 0A");
  EXPECT_EQ(RenderText("a\\b\x7F\x80\xFF ~[]"s, TerminalView::Ascii), "ab ~[]");
  // The zero byte is appended as a char because a literal converted from a pointer would stop at
  // it.
  EXPECT_EQ(RenderText("\\"s + '\0' + "\xFF"s, TerminalView::Hex), " 5C 00 FF");
  EXPECT_EQ(RenderText("", TerminalView::Hex), "");
}

TEST(TerminalRendering, HexCharReadsOneDigitOfEitherCase) {
  const std::pair<const char*, int> kCases[] = {{"0", 0}, {"9", 9}, {"a", 10}, {"A", 10}, {"f", 15},
                                                {"F", 15}, {"G", 0}, {" ", 0}, {"", 0}, {"x", 0}};
  for (const auto& [digit, value] : kCases) EXPECT_EQ(HexChar(digit), value) << digit;
}

TEST(SendBufferPreparation, EscapesGiveAnyByte) {
  struct Case {
    std::string text;
    std::string buffer;
  };
  // In the second case "4" is skipped and "14" gives 0x14, leaving "28" as plain text. The
  // expected literal is split because a C++ hex escape would otherwise take the 2 and 8 as further
  // digits.
  const Case kCases[] = {
      {"A\\x42C", "ABC"},
      {"\\41428", "\x14" "28"},  // the second character of an escape is skipped, whatever it is
      {"AB\\", "AB"s + '\0'},    // a backslash at the end
      {"\\x4", "\x40"},          // the missing low digit counts 0
      {"\\xG1", "\x01"},         // a non-hexadecimal digit counts 0
      {"\\x0d\\x0A", "\r\n"},
      {"\\xff", "\xFF"},
      {"line\r\nnext", "line\r\nnext"},
      {"", ""},
  };
  for (const Case& c : kCases) EXPECT_EQ(PrepareSendBuffer(c.text), c.buffer) << c.text;
}

TEST(HexSendPreparation, PairsGoInTheOrderTypedAndBlanksAreSkipped) {
  struct Case {
    const char* text;
    const char* boxText;
    std::string bytes;
  };
  // Each blank ends a run, so "4" and "1" on either side of a tab become 04 and 01 rather than 41.
  // "ABC" is padded in front and sends 0A BC, not AB 0C.
  const Case kCases[] = {
      {"A", "0A", "\x0A"},
      {"414243", "414243", "ABC"},
      {"ABC", "0ABC", "\x0A\xBC"},
      {" 41 42", " 41 42", "AB"},
      {"41 4\t1\r\n42", "41 04\t01\r\n42", "A\x04\x01" "B"},
      {"", "", ""},
      {"   ", "   ", ""},
  };
  for (const Case& c : kCases) {
    MemoryMessageBox messages;
    const HexSend send = PrepareHexSend(c.text, messages);
    EXPECT_EQ(send.boxText, c.boxText) << c.text;
    EXPECT_EQ(send.bytes, c.bytes) << c.text;
    EXPECT_TRUE(messages.shown.empty()) << c.text;
  }
}

TEST(HexSendPreparation, ABadPairIsReportedAndSendsZero) {
  MemoryMessageBox messages;
  const HexSend send = PrepareHexSend("41 4g 42", messages);
  // The pairs around the bad one still go out, so the byte count stays three.
  EXPECT_EQ(send.bytes, "A"s + '\0' + "B");
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "4G is not a valid hexadecimal number");
  EXPECT_EQ(messages.shown[0].title, "Hex_to_Dec");
}

TEST(ReceiveHistoryTest, DropsItsOldestTextPastTheLimit) {
  ReceiveHistory history(8);
  EXPECT_FALSE(history.Append("abcd"));
  EXPECT_FALSE(history.Append("efgh"));
  EXPECT_EQ(history.Text(), "abcdefgh");
  // Ten characters pass the limit of 8, so the oldest four go and 8 * 3 / 4 = 6 remain.
  EXPECT_TRUE(history.Append("ij"));
  EXPECT_EQ(history.Text(), "efghij");  // three quarters of the limit, the newest
  // One append can exceed the limit by itself: 6 + 23 = 29 characters, of which the last 6 are
  // kept.
  EXPECT_TRUE(history.Append(std::string(20, 'z') + "end"));
  EXPECT_EQ(history.Text(), "zzzend");
  history.Clear();
  EXPECT_EQ(history.Text(), "");
  // Far past the 16-bit counts.
  ReceiveHistory big;
  // The history is cut to 49152 at the 66th, 83rd and 100th append, so it ends at that size,
  // between the two bounds.
  for (int i = 0; i < 100; ++i) big.Append(std::string(1000, 'x'));
  EXPECT_LE(big.Text().size(), ReceiveHistory::kDefaultLimit);
  EXPECT_GT(big.Text().size(), 32767u);
}

}  // namespace
}  // namespace veldrano::tools
