/*
 * Drives the diagnostics through a fixture that gathers listing lines and message boxes, and
 * checks what is shown, counted or written to the error file. Fields such as PassOne, WarningLevel
 * and IfDepth are set by hand between reports, because the filters read them at each call. The
 * last two tests cover the parsing of ON and OFF, which reports through the same object, and the
 * texts of I/O error numbers.
 */
#include "halvoren/diag/diagnostics.h"

#include <gtest/gtest.h>

#include "common/profile_file.h"
#include "halvoren/run/io_error_text.h"
#include "halvoren/directives/operand_words.h"
#include "halvoren/run/test_fixture.h"

namespace halvoren {
namespace {

using testing::AssemblerFixture;
using testing::TempDir;

TEST(AsmDiagnosticsTest, ErrorFileLineLayout) {
  TempDir dir;
  AssemblerFixture f;
  f.a.files.Add(0, "/proj/Test.asm");
  ASSERT_TRUE(f.a.diag.OpenErrorFile((dir.path / "T.ERR").string()));
  f.a.state.ListingLineNumber = 27;
  f.a.diag.Report(113, "COUNT");
  f.a.diag.Report(202);
  // A message loses the outer quotes of its argument; an error or a warning would keep them.
  f.a.diag.Report(301, "\"hello\"");
  // Slot 99 lies past the end of the error table, so the last entry supplies both text and number,
  // and the line reads Error[179].
  f.a.diag.Report(199);
  // Closed before the file is read back, so that buffered lines have been written out.
  f.a.diag.CloseErrorFile();
  auto bytes = common::ReadFileBytes(dir.path / "T.ERR");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes,
            "Error[113]   /proj/Test.asm 27 : Symbol not previously defined (COUNT)\r\n"
            "Warning[202] /proj/Test.asm 27 : Argument out of range.  Least significant bits used.\r\n"
            "Message[301] /proj/Test.asm 27 : MESSAGE: (hello)\r\n"
            "Error[179]   /proj/Test.asm 27 : UNKNOWN ERROR\r\n");
  EXPECT_EQ(f.a.state.ErrorsReported, 2);
}

// A cause reported past 2^31 times, as a FILL that a macro calling itself
// repeats over written words does, still shows 20 and the note, no more.
// Runs for about half a minute.
TEST(AsmDiagnosticsTest, ACauseReportedPastTwoToThe31TimesStaysCut) {
  AssemblerFixture f;
  // A serial other than 0 switches the limit per cause on.
  f.a.state.LineSerial = 1;
  f.a.state.ListingLineNumber = 4;
  // 2147483678 reports, more than a 32-bit int can count.
  const std::int64_t times = (std::int64_t{1} << 31) + 30;
  for (std::int64_t i = 0; i < times; ++i) f.a.diag.Report(118, "0000");
  EXPECT_EQ(f.a.state.ErrorsReported, times);
  EXPECT_EQ(f.lines.size(), 21u);
}

TEST(AsmDiagnosticsTest, PassOneLevelsAndDisabledNumbersFilter) {
  AssemblerFixture f;
  AssemblerState& s = f.a.state;
  s.PassOne = true;
  f.a.diag.Report(113);
  f.a.diag.Report(202);
  f.a.diag.Report(302);
  EXPECT_TRUE(f.lines.empty());
  EXPECT_EQ(s.ErrorsReported, 0);
  EXPECT_EQ(s.WarningsSuppressed, 1);
  EXPECT_EQ(s.MessagesSuppressed, 1);

  s.PassOne = false;
  // Reset by hand, since no StartPass runs between the two halves.
  s.WarningsSuppressed = s.MessagesSuppressed = 0;
  s.WarningLevel = 1;
  f.a.diag.Report(202);
  f.a.diag.Report(302);
  // At level 1 messages are muted, but 308 is exempt from the level and is shown.
  f.a.diag.Report(308);
  EXPECT_EQ(s.WarningsReported, 1);
  EXPECT_EQ(s.MessagesSuppressed, 1);
  EXPECT_EQ(s.MessagesReported, 1);
  s.WarningLevel = 2;
  f.a.diag.Report(202);
  // Level 2 mutes warnings as well; an error such as 114 passes at any level.
  f.a.diag.Report(114);
  EXPECT_EQ(s.WarningsSuppressed, 1);
  EXPECT_EQ(s.ErrorsReported, 1);

  s.WarningLevel = 0;
  f.lines.clear();
  f.a.diag.DisableMessage(202);
  f.a.diag.DisableMessage(305);
  f.a.diag.Report(202);
  f.a.diag.Report(305);
  EXPECT_TRUE(f.lines.empty());
  // Three refusals: 113 is an error, 233 is the last slot, which cannot be switched, and 250 lies
  // beyond the table.
  f.a.diag.DisableMessage(113);
  f.a.diag.DisableMessage(233);
  f.a.diag.DisableMessage(250);
  EXPECT_EQ(f.lines, (std::vector<std::string>{"Warning[222]: Error messages cannot be disabled.",
                                               "Warning[221]: Invalid message number (233)",
                                               "Warning[221]: Invalid message number (250)"}));
  f.a.diag.EnableAllMessages();  // the next pass starts with every number enabled
  f.lines.clear();
  f.a.diag.Report(202);
  EXPECT_EQ(f.lines.size(), 1u);
}

TEST(AsmDiagnosticsTest, SkippedBlocksAreSilentExceptNestedIfs) {
  AssemblerFixture f;
  f.a.state.IfDepth = 1;
  f.a.state.IfActive[1] = false;
  f.a.diag.Report(113);
  EXPECT_TRUE(f.lines.empty());
  f.a.diag.Report(142);
  EXPECT_EQ(f.lines.size(), 1u);
  // The IF level is still inactive, yet once EndSeen is set the report gets through.
  f.a.state.EndSeen = true;
  f.a.diag.Report(113);
  EXPECT_EQ(f.lines.size(), 2u);
}

TEST(AsmDiagnosticsTest, UnwritableErrorFileStopsTheRun) {
  AssemblerFixture f;
  // The console name is accepted in lower case too, and means success without a file.
  EXPECT_TRUE(f.a.diag.OpenErrorFile("con"));
  EXPECT_FALSE(f.a.diag.ErrorFileActive());
  EXPECT_FALSE(f.a.diag.OpenErrorFile("/nonexistent-dir/x.err"));
  EXPECT_TRUE(f.a.state.FatalStop);
  EXPECT_EQ(f.boxes.errors.at(0), "Couldn't open error file \"/nonexistent-dir/x.err\".");
}

TEST(AsmDiagnosticsTest, OnOffWords) {
  AssemblerFixture f;
  EXPECT_EQ(ParseOnOff("ON", f.a.diag), 1);
  EXPECT_EQ(ParseOnOff("OFF", f.a.diag), 0);
  EXPECT_TRUE(f.lines.empty());
  // Lower case is reported as an error, but the value returned is still that of ON.
  EXPECT_EQ(ParseOnOff("on", f.a.diag), 1);
  EXPECT_EQ(f.lines.at(0), "Error[129]  : Expected (\"ON\" or \"OFF\", got \"on\")");
}

TEST(AsmDiagnosticsTest, IoErrorTexts) {
  EXPECT_EQ(IoErrorText(0), "");
  EXPECT_EQ(IoErrorText(2), "DOS Error: File not found.");
  EXPECT_EQ(IoErrorText(18), "DOS Error: No more files.");
  EXPECT_EQ(IoErrorText(106), "I/O Error: Invalid numeric format.");
  EXPECT_EQ(IoErrorText(162), "Critical Error: Hardware failure.");
  EXPECT_EQ(IoErrorText(216), "*** FATAL ERROR: General Protection fault.");
  EXPECT_EQ(IoErrorText(19), "Unrecognized error: 19.");
}

}  // namespace
}  // namespace halvoren
