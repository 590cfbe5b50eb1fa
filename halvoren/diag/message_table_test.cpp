/*
 * Checks the numbering, texts, line layouts and suppression rules of the diagnostics by calling
 * the table functions directly. Full numbers are a base of 100, 200 or 300 plus a 1-based slot
 * index, and the cases move between both forms, so a shifted slot shows up at once. The layout
 * cases feed the result of ShownText into ErrorFileLine, the same path a real diagnostic text
 * takes. The switch case keeps one MessageSwitches object throughout, so its expectations depend
 * on the order of the calls.
 */
#include "halvoren/diag/message_table.h"

#include <gtest/gtest.h>

namespace halvoren {
namespace {

TEST(MessageTable, EveryNumberHasItsSlotAndTextsFitTheSlot) {
  const std::pair<MessageKind, int> tables[] = {
      {MessageKind::Error, 100}, {MessageKind::Warning, 200}, {MessageKind::Message, 300}};
  for (auto [kind, base] : tables) {
    for (int index = 1; index <= SlotCount(kind); ++index) {
      const MessageSlot& slot = SlotOf(kind, index);
      // Ties a slot's position to its number: index 13 of the error table must carry 113, so an
      // entry inserted or dropped in the middle fails here.
      EXPECT_EQ(slot.number, base + index);
      EXPECT_LE(slot.text.size(), 75u) << slot.number;
      EXPECT_FALSE(slot.text.empty()) << slot.number;
      ASSERT_NE(FindMessage(base + index), nullptr);
      EXPECT_EQ(FindMessage(base + index)->text, slot.text);
    }
  }
  EXPECT_EQ(SlotCount(MessageKind::Error), 79);
  EXPECT_EQ(SlotCount(MessageKind::Warning), 33);
  EXPECT_EQ(SlotCount(MessageKind::Message), 19);
}

TEST(MessageTable, LookupTextsAndUnknownNumbers) {
  struct Case { int number; const char* text; };
  const Case cases[] = {
      {113, "Symbol not previously defined"},
      {118, "Overwriting previous address contents"},
      {176, "CONFIG Directive Error: "},
      {210, "Extra \",\""},
      {202, "Argument out of range.  Least significant bits used."},
      {230, "__CONFIG has been deprecated for QOR18 devices.  Use directive CONFIG."},
      {232, "Source file path exceeds 62 characters"},
      {316, "W Register modified. "},
      {319, "UNKNOWN MESSAGE"},
  };
  for (const Case& c : cases) {
    ASSERT_NE(FindMessage(c.number), nullptr) << c.number;
    EXPECT_EQ(FindMessage(c.number)->text, c.text);
  }
  // The values sit just outside the ranges, such as 180 after 179 and 199 before 201, plus the
  // bare bases 100 and 300, which would be index 0.
  for (int number : {0, 100, 180, 199, 234, 300, 320, 400, -101}) EXPECT_EQ(FindMessage(number), nullptr) << number;
  // Unlike FindMessage, SlotOf never fails: an index past the end or 0 lands on the last slot.
  EXPECT_EQ(SlotOf(MessageKind::Error, 80).text, "UNKNOWN ERROR");
  EXPECT_EQ(SlotOf(MessageKind::Warning, 99).text, "UNKNOWN WARNING");
  EXPECT_EQ(SlotOf(MessageKind::Message, 0).text, "UNKNOWN MESSAGE");
}

TEST(MessageTable, ShownTextJoinsQuotesAndCuts) {
  EXPECT_EQ(ShownText(MessageKind::Error, 13, ""), "Symbol not previously defined");
  EXPECT_EQ(ShownText(MessageKind::Error, 13, "COUNT"), "Symbol not previously defined (COUNT)");
  // Only messages lose enclosing quotes, and only matching ones.
  EXPECT_EQ(ShownText(MessageKind::Message, 1, "\"hello\""), "MESSAGE: (hello)");
  EXPECT_EQ(ShownText(MessageKind::Message, 1, "'hi\""), "MESSAGE: ('hi\")");
  // A lone quote is both first and last character, so stripping needs at least two characters.
  EXPECT_EQ(ShownText(MessageKind::Message, 1, "\""), "MESSAGE: (\")");
  EXPECT_EQ(ShownText(MessageKind::Error, 1, "\"x\""), "ERROR: (\"x\")");
  // The slot text joined with " (" stops at 77 characters, the whole at 255.
  std::string shown = ShownText(MessageKind::Error, 55, "A");
  // The slot text fills all 75 characters; with " (" it is exactly 77, so nothing is cut, and "A"
  // and ")" make 79.
  EXPECT_EQ(shown.size(), 79u);
  EXPECT_EQ(shown.substr(75), " (A)");
  std::string cut = ShownText(MessageKind::Error, 47, std::string(300, 'x'));
  EXPECT_EQ(cut.size(), 255u);
  // The closing parenthesis falls beyond character 255 and is lost, so the line ends inside the
  // argument.
  EXPECT_EQ(cut.back(), 'x');
}

TEST(MessageTable, ErrorFileAndListingLayouts) {
  std::string shown = ShownText(MessageKind::Error, 13, "COUNT");
  // "Error[113]" has 10 characters and takes three blanks, "Warning[202]" has 12 and takes one;
  // both put the path at offset 13.
  EXPECT_EQ(ErrorFileLine(MessageKind::Error, 13, "/P/TEST.ASM", 27, shown),
            "Error[113]   /P/TEST.ASM 27 : Symbol not previously defined (COUNT)");
  EXPECT_EQ(ErrorFileLine(MessageKind::Warning, 2, "A.ASM", 3, "x"), "Warning[202] A.ASM 3 : x");
  EXPECT_EQ(ErrorFileLine(MessageKind::Message, 2, "A.ASM", 3, "x"), "Message[302] A.ASM 3 : x");
  // The file name starts in column 14 for all three.
  for (auto kind : {MessageKind::Error, MessageKind::Warning, MessageKind::Message})
    EXPECT_EQ(ErrorFileLine(kind, 2, "F", 1, "").find('F'), 13u);
  EXPECT_EQ(ListingDiagnosticLine(MessageKind::Error, 18, "t"), "Error[118]  : t");
  EXPECT_EQ(ListingDiagnosticLine(MessageKind::Warning, 19, "t"), "Warning[219]: t");
  EXPECT_EQ(ListingDiagnosticLine(MessageKind::Message, 2, "t"), "Message[302]: t");
  // Index 99 is clamped to the last slot, and the printed number is that slot's 179, not 199.
  EXPECT_EQ(ListingDiagnosticLine(MessageKind::Error, 99, "t"), "Error[179]  : t");
}

TEST(MessageSwitches, ErrorLevelSwitchesAndSuppression) {
  MessageSwitches sw;
  using O = MessageSwitches::Outcome;
  EXPECT_EQ(sw.Disable(202), O::Done);
  EXPECT_EQ(sw.Disable(113), O::ErrorsCannotBeDisabled);
  // 233 and 319 are the "UNKNOWN" slots that end their tables; they exist for lookup but cannot be
  // switched.
  EXPECT_EQ(sw.Disable(233), O::InvalidNumber);
  EXPECT_EQ(sw.Disable(250), O::InvalidNumber);
  EXPECT_EQ(sw.Disable(319), O::InvalidNumber);
  EXPECT_EQ(sw.Disable(200), O::InvalidNumber);
  EXPECT_EQ(sw.Disable(305), O::Done);
  EXPECT_EQ(sw.Enable(179), O::InvalidNumber);
  // Enabling an error number is accepted although disabling one is refused; only the last error
  // slot, 179, is invalid here.
  EXPECT_EQ(sw.Enable(178), O::Done);
  EXPECT_FALSE(sw.IsEnabled(MessageKind::Warning, 2));
  EXPECT_TRUE(sw.IsEnabled(MessageKind::Warning, 3));

  // A disabled switch suppresses even at level 0, while 203, still enabled, is hidden only from
  // level 2 on.
  EXPECT_TRUE(IsSuppressed(MessageKind::Warning, 2, 0, sw));
  EXPECT_FALSE(IsSuppressed(MessageKind::Warning, 3, 1, sw));
  EXPECT_TRUE(IsSuppressed(MessageKind::Warning, 3, 2, sw));
  EXPECT_FALSE(IsSuppressed(MessageKind::Error, 13, 2, sw));
  EXPECT_TRUE(IsSuppressed(MessageKind::Message, 5, 0, sw));
  EXPECT_FALSE(IsSuppressed(MessageKind::Message, 2, 0, sw));
  EXPECT_TRUE(IsSuppressed(MessageKind::Message, 2, 1, sw));
  EXPECT_FALSE(IsSuppressed(MessageKind::Message, 8, 2, sw));  // 308 shows at every level
  EXPECT_EQ(sw.Enable(202), O::Done);
  EXPECT_FALSE(IsSuppressed(MessageKind::Warning, 2, 0, sw));
  // 308 ignores the level but still obeys its own switch.
  EXPECT_EQ(sw.Disable(308), O::Done);
  EXPECT_TRUE(IsSuppressed(MessageKind::Message, 8, 2, sw));
  sw.EnableAll();
  EXPECT_TRUE(sw.IsEnabled(MessageKind::Message, 8));
}

}  // namespace
}  // namespace halvoren
