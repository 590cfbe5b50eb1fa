/*
 * Checks the in-memory line buffer and message box that stand in for the GUI, and the system clock
 * under a fixed epoch.
 */
#include "veldrano/base/clock.h"
#include "veldrano/base/line_buffer.h"
#include "veldrano/base/message_box.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace veldrano;

TEST(LineBuffer, EditsCountChanges) {
  MemoryLineBuffer b;
  b.Append("a");
  b.Append("c");
  b.InsertAt(1, "b");
  b.Replace(0, "A");
  b.DeleteAt(2);
  b.DeleteAt(9);  // outside: no change
  EXPECT_EQ(b.Lines(), (std::vector<std::string>{"A", "b"}));
  // Two appends, one insert, one replace and one delete make five; the delete at 9 returns before
  // counting.
  EXPECT_EQ(b.ChangeCount(), 5u);
  EXPECT_EQ(b.Get(7), "");
  EXPECT_EQ(b.Text(), "A\r\nb\r\n");
}

TEST(MessageBoxStandIn, RecordsAndAnswersFromScript) {
  MemoryMessageBox box;
  box.answers.push_back(MessageAnswer::No);
  EXPECT_EQ(box.Show("Save?", "T", MessageIcon::Question, MessageButtons::YesNo), MessageAnswer::No);
  // The script held one answer, so this call falls back to the first button, Yes.
  EXPECT_EQ(box.Show("again", "T", MessageIcon::Question, MessageButtons::YesNoCancel), MessageAnswer::Yes);
  ASSERT_EQ(box.shown.size(), 2u);
  EXPECT_EQ(box.shown[0].text, "Save?");
}

// The variable stays set for the rest of the process.
TEST(SystemClockTest, SourceDateEpochFixesTime) {
  ::setenv("SOURCE_DATE_EPOCH", "1700000000", 1);  // 2023-11-14 22:13:20 UTC
  DateTime t = SystemClock().Now();
  EXPECT_EQ(t.year, 2023);
  EXPECT_EQ(t.month, 11);
  EXPECT_EQ(t.day, 14);
  EXPECT_EQ(t.hour, 22);
  EXPECT_EQ(t.minute, 13);
}
