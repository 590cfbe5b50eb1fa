/*
 * Checks the text that AddDataTable and WriteProjectInclude put into the project's .inc file. The
 * tests make a compiler over a project folder, set the device or the label counter where it
 * matters, write tables and read the file back as lines. They cover the choice of label, the order
 * of entries, the PCL jump that depends on the device, appending, the derived path, and writes
 * that are skipped or fail.
 */
#include "veldrano/compiler/glcd/glcd_bitmaps.h"
#include "veldrano/compiler/statements/project_include.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "veldrano/compiler/skeleton/skeleton_test_support.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::SkeletonFixture;

namespace {

using Lines = std::vector<std::string>;

// A compiler over a project, no device load needed.
struct IncludeFixture : veldrano::compiler::testing::CompileFixture {
  explicit IncludeFixture(const std::string& device = "16F877A") : CompileFixture({}, -1, device) {}

  std::filesystem::path Path() const { return folder / "prog.inc"; }
  bool Exists() const { return std::filesystem::exists(Path()); }
  std::string Bytes() const {
    std::ifstream in(Path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Splits at CR LF only, so a bare line feed would stay inside a line, and text left after the
  // last CR LF fails the expectation.
  Lines File() const {
    Lines lines;
    const std::string text = Bytes();
    std::size_t start = 0;
    for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
      lines.push_back(text.substr(start, at - start));
    EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
    return lines;
  }
  // A PRINT of `text` as the LCD statement passes it: its own token, and
  // the statement as the table's heading.
  void Print(const std::string& text) {
    // AddDataTable strips the quotes in place, so the item is kept in a member that a test can
    // look at afterwards.
    printed = text;
    AddDataTable(*compiler, printed, "", false, "PRINT " + text);
  }
  std::string printed;  // the item as the table left it
};

}  // namespace

TEST(ProjectInclude, StringTableIsReadBackwardsBehindItsLabel) {
  IncludeFixture f("16F877A");
  // The label takes the 7 as it stands; the last check on this fixture shows that writing a table
  // does not advance the counter.
  f.model->compiler.LabelCounter = 7;
  f.Print("\"AB\"");
  EXPECT_EQ(f.File(), (Lines{";PRINT \"AB\"", "LABEL_7", "        movwf   PCL", "        retlw   'B'",
                             "        retlw   'A'"}));
  EXPECT_EQ(f.printed, "AB");
  EXPECT_EQ(f.model->compiler.LabelCounter, 7);

  // The same table on an 18F device has no PCL line.
  IncludeFixture q18("18F452");
  q18.model->compiler.LabelCounter = 7;
  q18.Print("\"AB\"");
  EXPECT_EQ(q18.File(), (Lines{";PRINT \"AB\"", "LABEL_7", "        retlw   'B'", "        retlw   'A'"}));
}

TEST(ProjectInclude, CharacterItems) {
  struct Case {
    const char* data;
    Lines entries;
    const char* after;
  };
  // Each row holds the text as written, the lines expected after the label, and the item as it is
  // left. A lone quote counts as enclosed and leaves nothing; an apostrophe comes out as 0x27 and
  // a backslash as 0x5C.
  const Case cases[] = {
      {"\"\"", {}, ""},
      {"\"", {}, ""},
      {"x\"", {"        retlw   '\"'", "        retlw   'x'"}, "x\""},  // not enclosed: unchanged
      {"\" a\"", {"        retlw   'a'", "        retlw   ' '"}, " a"},
      {"\"it's\"", {"        retlw   's'", "        retlw   0x27", "        retlw   't'", "        retlw   'i'"}, "it's"},
      {"\"C:\\\"", {"        retlw   0x5C", "        retlw   ':'", "        retlw   'C'"}, "C:\\"},
  };
  for (const Case& k : cases) {
    IncludeFixture f("18F452");
    f.Print(k.data);
    // Nothing sets the counter in this fixture, hence LABEL_0.
    Lines expected = {std::string(";PRINT ") + k.data, "LABEL_0"};
    expected.insert(expected.end(), k.entries.begin(), k.entries.end());
    EXPECT_EQ(f.File(), expected) << k.data;
    EXPECT_EQ(f.printed, k.after) << k.data;
  }
}

TEST(ProjectInclude, LabelsAndDbRows) {
  IncludeFixture f("18F4550");
  std::string row = "0x12, 0x01";
  AddDataTable(*f.compiler, row, "LABEL_Descriptor_Start", true);
  // A db row without a label continues the table above it, with neither a heading nor a LABEL_n
  // line.
  row = "0x0, 0x02";
  AddDataTable(*f.compiler, row, "", true);
  // Once C++ has resolved the escape, the items are 'A', ''', '\' and ','; only the middle two
  // become numbers.
  row = "'A', ''', '\\', ','";
  AddDataTable(*f.compiler, row, "", true);
  std::string text = "\"ok\"";
  AddDataTable(*f.compiler, text, "LABEL_HID_String_2", false);
  WriteProjectInclude(*f.compiler, "LABEL_HID_String_1");
  // Empty text must add no line, not even a blank one.
  WriteProjectInclude(*f.compiler, "");
  EXPECT_EQ(f.File(), (Lines{"LABEL_Descriptor_Start", "        db   0x12, 0x01", "        db   0x0, 0x02",
                             "        db   'A', 0x27, 0x5C, ','", "LABEL_HID_String_2", "        retlw   'k'",
                             "        retlw   'o'", "LABEL_HID_String_1"}));

  // Midrange devices put the jump before every table form, db rows included.
  IncludeFixture mid("16F877A");
  row = "0x1";
  AddDataTable(*mid.compiler, row, "", true);
  EXPECT_EQ(mid.File(), (Lines{"        movwf   PCL", "        db   0x1"}));
}

TEST(ProjectInclude, FixedTablesWinOverEveryOtherForm) {
  IncludeFixture f("16F877A");
  std::string name = "LABEL_decdisp";
  // A label and the db flag are passed to show that the name of a fixed table overrides both.
  AddDataTable(*f.compiler, name, "ignored", true);
  Lines file = f.File();
  // One label, one jump and sixteen digit rows make 18 lines, so digit n stands at index n + 2 and
  // F at 17.
  ASSERT_EQ(file.size(), 18u);
  EXPECT_EQ(file[0], "LABEL_decdisp");
  EXPECT_EQ(file[1], "        movwf   PCL");
  EXPECT_EQ(file[2], "        retlw   0x03F ;'0' ");
  EXPECT_EQ(file[17], "        retlw   0x071 ;'F' ");

  IncludeFixture motor("18F452");
  for (const char* table : {"LABEL_rrf_MOTOR_Half", "LABEL_rlf_MOTOR_Half"}) {
    name = table;
    AddDataTable(*motor.compiler, name, "", false);
  }
  file = motor.File();
  // Two tables of one label and twelve rows each give 2 * 13 = 26 lines, which puts the second
  // label at index 13.
  ASSERT_EQ(file.size(), 26u);
  EXPECT_EQ(file[0], "LABEL_rrf_MOTOR_Half");
  EXPECT_EQ(file[1], "        retlw   0x09");
  EXPECT_EQ(file[5], "        nop");
  EXPECT_EQ(file[12], "        retlw   0x04");
  EXPECT_EQ(file[13], "LABEL_rlf_MOTOR_Half");
  EXPECT_EQ(file[21], "        retlw   0x09");
}

TEST(ProjectInclude, FirstWriteCreatesLaterWritesAppend) {
  IncludeFixture f("18F452");
  std::string empty;
  // Empty data returns before the file is opened, so not even an empty file appears.
  AddDataTable(*f.compiler, empty, "", false);
  EXPECT_FALSE(f.Exists());
  f.model->compiler.LabelCounter = 1;
  f.Print("\"a\"");
  ASSERT_TRUE(f.Exists());
  f.model->compiler.LabelCounter = 2;
  f.Print("\"b\"");
  EXPECT_EQ(f.File(), (Lines{";PRINT \"a\"", "LABEL_1", "        retlw   'a'", ";PRINT \"b\"", "LABEL_2",
                             "        retlw   'b'"}));
}

TEST(ProjectInclude, NoProjectWritesNothing) {
  IncludeFixture f("18F452");
  const auto path = f.Path();
  f.model->ProjectPath.clear();
  f.Print("\"a\"");
  WriteProjectInclude(*f.compiler, "x");
  EXPECT_FALSE(std::filesystem::exists(path));
  // A missing project path is a quiet return, not an error.
  EXPECT_TRUE(f.diagnostics.lines.empty());
}

TEST(ProjectInclude, PathFollowsTheDerivedNameRule) {
  IncludeFixture f("18F452");
  // The folder carries the extension too, which shows that only the file name is changed.
  std::filesystem::create_directories(f.folder / "v.MPT");
  f.model->ProjectPath = (f.folder / "v.MPT" / "prog.mpt").string();
  EXPECT_EQ(ProjectIncludePath(*f.compiler), f.folder / "v.MPT" / "prog.inc");
  WriteProjectInclude(*f.compiler, "LABEL_x");
  EXPECT_TRUE(std::filesystem::exists(f.folder / "v.MPT" / "prog.inc"));
  // A name that does not end in .mpt gets .inc appended, which keeps the include apart from
  // odd.inc itself.
  f.model->ProjectPath = (f.folder / "odd.inc").string();
  EXPECT_EQ(ProjectIncludePath(*f.compiler), f.folder / "odd.inc.inc");
}

TEST(ProjectInclude, FailedWriteIsACountedErrorNamingThePath) {
  IncludeFixture f("18F452");
  std::filesystem::create_directories(f.Path());  // a folder where the file should go
  f.Print("\"a\"");
  EXPECT_EQ(f.diagnostics.lines, (Lines{" (file " + f.Path().string() + ") File not saved"}));
  // One failed table counts as one error, however many lines it had.
  EXPECT_EQ(f.model->compiler.ErrorCount, 1);
}

