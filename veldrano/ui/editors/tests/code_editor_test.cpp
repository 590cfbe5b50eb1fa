/*
 * Checks the code editor through its public calls: line edits and the signals they raise,
 * bookmarks, numbered commands, dividers, colours, the gutter, and loading and saving files. Lines
 * are numbered from 0, and text after the final line end counts as a line even when it is empty.
 * Inside the editor lines end in \n, while saved files get \r\n. The file tests write real files
 * in scratch folders and compare bytes, and the last test exercises the Windows-1252 conversions
 * without an editor.
 */
#include "veldrano/ui/editors/code_editor.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/profile_file.h"
#include "veldrano/ui/editors/tests/editor_test_app.h"
#include "veldrano/ui/editors/windows_1252.h"

namespace veldrano::editors {
namespace {

using namespace std::string_literals;
using testing::AppFirst;
using testing::ScratchFolder;

// Base classes are constructed before members, so AppFirst is set up before the editor. Qt needs
// its application object before a widget is created.
class CodeEditorTest : public ::testing::Test, AppFirst {
 protected:
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (long i = 0; i < editor.EditorLineCount(); ++i) out.push_back(editor.EditorGetLine(i));
    return out;
  }
  CodeEditor editor;
};

TEST_F(CodeEditorTest, EachInsertedLineRaisesOneChangeBeforeTheCallReturns) {
  editor.SetText("a\nb\n");
  int changes = 0;
  // Connected after SetText, so the count starts at zero and leaves out the changes of the load.
  QObject::connect(&editor, &CodeEditor::TextChanged, [&] { ++changes; });
  editor.EditorInsertLine(1, "x");
  EXPECT_EQ(changes, 1);
  editor.EditorInsertLine(0, "y");
  EXPECT_EQ(changes, 2);
  editor.EditorInsertLine(99, "z");  // past the end: a new last line
  EXPECT_EQ(changes, 3);
  // Before the last insert the text ended in a line end, which leaves an empty fifth line. "z"
  // goes after that line and does not fill it.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"y", "a", "x", "b", "", "z"}));
}

TEST_F(CodeEditorTest, DeleteAppendAndGetLineWorkOnWholeLines) {
  editor.SetText("one\ntwo\nthree");
  editor.EditorDeleteLine(1);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"one", "three"}));
  editor.EditorDeleteLine(1);  // the last line takes the line end before it
  EXPECT_EQ(Lines(), (std::vector<std::string>{"one"}));
  editor.EditorDeleteLine(5);  // outside: nothing
  // The leading \r\n ends the line "one". Without it the comment would be joined to that line.
  editor.EditorAppendText("\r\n;\tcomment\r\nend");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"one", ";\tcomment", "end"}));
  EXPECT_EQ(editor.EditorGetLine(-1), "");
  EXPECT_EQ(editor.EditorGetLine(3), "");
  // The tab counts as one character: 1 for the semicolon, 1 for the tab and 7 for "comment".
  EXPECT_EQ(editor.EditorLineLength(1), 9);
}

TEST_F(CodeEditorTest, LoadsAndResetsAreNoEditsButProgramEditsAre) {
  int edits = 0, changes = 0;
  QObject::connect(&editor, &CodeEditor::ContentEdited, [&] { ++edits; });
  QObject::connect(&editor, &CodeEditor::TextChanged, [&] { ++changes; });
  editor.SetText("x = 1\n");
  editor.ShowLines({"a", "b"});
  EXPECT_EQ(edits, 0);
  // A load still raises TextChanged. What sets it apart from an edit is that ContentEdited stays
  // silent.
  EXPECT_GT(changes, 0);
  editor.EditorInsertLine(0, "new");
  EXPECT_EQ(edits, 1);
  editor.setCursorPosition(0, 0);
  editor.insert("typed");
  EXPECT_EQ(edits, 2);
}

TEST_F(CodeEditorTest, NextAndBackVisitBookmarksInOrderAndWrap) {
  editor.ShowLines({"l0", "l1", "l2", "l3", "l4", "l5"});
  editor.EditorSetCaret(1, 0);
  ASSERT_TRUE(editor.EditorExecuteCommand(cmd::kBookmarkToggle));
  editor.EditorSetCaret(4, 0);
  ASSERT_TRUE(editor.EditorExecuteCommand(cmd::kBookmarkToggle));
  editor.EditorSetCaret(0, 0);
  std::vector<long> visited;
  for (int i = 0; i < 3; ++i) {
    editor.EditorExecuteCommand(cmd::kBookmarkNext);
    visited.push_back(editor.EditorSelection(true).StartLineNo);
  }
  EXPECT_EQ(visited, (std::vector<long>{1, 4, 1}));
  editor.EditorExecuteCommand(cmd::kBookmarkPrevious);
  EXPECT_EQ(editor.EditorSelection(true).StartLineNo, 4);
  // Toggling again removes the mark.
  editor.EditorExecuteCommand(cmd::kBookmarkToggle);
  EXPECT_FALSE(editor.EditorBookmark(4));
  EXPECT_TRUE(editor.EditorBookmark(1));
}

TEST_F(CodeEditorTest, CommandsByNumber) {
  editor.ShowLines({"alpha", "beta", "gamma beta"});
  EXPECT_TRUE(editor.EditorExecuteCommand(cmd::kGoToLine, 2));
  EXPECT_EQ(editor.EditorSelection(true).StartLineNo, 2);
  EXPECT_TRUE(editor.EditorExecuteCommand(cmd::kScrollToCaret, 2));
  editor.EditorSetCaret(0, 0);
  editor.SetFindText("beta");
  EXPECT_TRUE(editor.EditorExecuteCommand(cmd::kFindNext));
  EXPECT_EQ(editor.selectedText(), "beta");
  int line = 0, index = 0;
  editor.getCursorPosition(&line, &index);
  EXPECT_EQ(line, 1);
  EXPECT_TRUE(editor.EditorExecuteCommand(cmd::kSelectAll));
  EXPECT_EQ(editor.selectedText().size(), editor.text().size());
  // An unknown command number is answered with false, so the return value tells whether the
  // command was recognised.
  EXPECT_FALSE(editor.EditorExecuteCommand(9999));
}

TEST_F(CodeEditorTest, DividersAndHighlightedLineStayInRange) {
  editor.ShowLines({"a", "b", "c"});
  editor.EditorSetDivider(1, true);
  EXPECT_TRUE(editor.EditorDivider(1));
  EXPECT_FALSE(editor.EditorDivider(0));
  editor.EditorSetDivider(1, false);
  EXPECT_FALSE(editor.EditorDivider(1));
  editor.SetHighlightedLine(2);
  EXPECT_EQ(editor.HighlightedLine(), 2);
  // A line past the end clears the highlight: the result is -1, neither the earlier 2 nor the
  // nearest valid line.
  editor.SetHighlightedLine(50);
  EXPECT_EQ(editor.HighlightedLine(), -1);
}

TEST_F(CodeEditorTest, ColoursAndStylesKeepTheirIndexesAndIgnoreOthers) {
  editor.EditorSetColor(color::kHighlightedLine, 0x00FF00);
  editor.EditorSetColor(31, 0x123456);
  EXPECT_EQ(editor.EditorGetColor(color::kHighlightedLine), 0x00FF00);
  // The colour set at index 31 was dropped, and reading that index gives 0.
  EXPECT_EQ(editor.EditorGetColor(31), 0);
  editor.EditorSetFontStyle(2, 3);
  editor.EditorSetFontStyle(5, 7);  // not a style: normal
  EXPECT_EQ(editor.EditorGetFontStyle(2), 3);
  EXPECT_EQ(editor.EditorGetFontStyle(5), 0);
}

// The gutter holds its largest number whole, in the font the numbers take;
// the control draws right-aligned margin text 3 pixels before the gutter's edge.
TEST_F(CodeEditorTest, TheGutterHoldsItsLargestNumberWhole) {
  auto room = [this] { return editor.marginWidth(0) - 3L; };
  auto widthOf = [this](const char* number) {
    return editor.SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH, QsciScintillaBase::STYLE_LINENUMBER, number);
  };
  auto program = [](int lines) {
    std::string text;
    // Starts at 1 because n lines need n - 1 line ends; the last line is the empty one after them.
    for (int i = 1; i < lines; ++i) text += "x\n";
    return text;
  };
  // Measured before text or font change, as the reference for the short program further down.
  const long shortGutter = editor.marginWidth(0);
  editor.SetText(program(12000));  // numbered 0 to 11999
  EXPECT_GE(room(), widthOf("11999"));
  editor.SetEditorFont(QFont("DejaVu Sans Mono", 20));
  EXPECT_GE(room(), widthOf("11999"));
  // One line more than 100000, so the largest number, counted from 0, has six digits and the
  // gutter must grow again.
  editor.SetText(program(100001));
  EXPECT_GE(room(), widthOf("100000"));
  editor.SetEditorFont(QFont("DejaVu Sans Mono", 10));
  editor.SetText(program(30));
  EXPECT_EQ(editor.marginWidth(0), shortGutter);  // a short program keeps the gutter it opened with
  editor.EditorLineNumbering(false);
  EXPECT_EQ(editor.marginWidth(0), 0);
  editor.SetEditorFont(QFont("DejaVu Sans Mono", 20));
  // A font change measures the gutter anew, but must not bring it back while numbering is off.
  EXPECT_EQ(editor.marginWidth(0), 0);
}

TEST_F(CodeEditorTest, Windows1252FileWithCrLfRoundTripsByteForByte) {
  const auto folder = ScratchFolder("code_editor");
  const auto in = folder / "in.MPT";
  const auto out = folder / "out.MPT";
  // 0x80 (euro), 0xE9, 0x9F, an unassigned 0x81 and NUL bytes among plain text.
  const std::string bytes = "' caf\xE9 \x80 5\r\nPRINT \"\x9F\x81\"\r\n' a\0b\r\n\r\nEND\r\n\0"s;
  ASSERT_TRUE(common::WriteFileAtomically(in, bytes));
  ASSERT_TRUE(editor.EditorOpenFile(in));
  EXPECT_EQ(editor.EditorGetLine(0), "' caf\xE9 \x80 5");
  EXPECT_EQ(editor.EditorGetLine(1), "PRINT \"\x9F\x81\"");
  EXPECT_EQ(editor.EditorGetLine(2), "' a\0b"s);
  // Five line ends make six lines; the last holds just the NUL byte.
  EXPECT_EQ(editor.EditorLineCount(), 6);
  EXPECT_EQ(editor.Text(), "' caf\xE9 \x80 5\nPRINT \"\x9F\x81\"\n' a\0b\n\nEND\n\0"s);
  ASSERT_TRUE(editor.EditorSaveFile(out, true));
  EXPECT_EQ(common::ReadFileBytes(out).value(), bytes);
}

TEST_F(CodeEditorTest, OpeningAMissingFileKeepsTheText) {
  editor.SetText("kept\n");
  EXPECT_FALSE(editor.EditorOpenFile("/nonexistent/folder/x.MPT"));
  EXPECT_EQ(editor.EditorGetLine(0), "kept");
  EXPECT_FALSE(editor.EditorSaveFile("/nonexistent/folder/x.MPT", true));
  // A file that is not there holds nothing to lose: a save writes it.
  const auto gone = ScratchFolder("code_editor_gone") / "gone.MPT";
  EXPECT_FALSE(editor.EditorOpenFile(gone));
  EXPECT_TRUE(editor.EditorSaveFile(gone, true));
  // The failed opens left the text alone, so the save writes "kept" with its line end turned into
  // \r\n.
  EXPECT_EQ(common::ReadFileBytes(gone).value_or(""), "kept\r\n");
}

TEST_F(CodeEditorTest, AWideEncodingIsRefusedAndTheRefusedFileIsNotWrittenOver) {
  const auto folder = ScratchFolder("code_editor_wide");
  const auto wide = folder / "wide.MPT";
  // The literal is split because E is a hex digit: written in one piece, \xFE would take it in as
  // part of the escape. The first two bytes are the UTF-16 little-endian mark.
  const std::string bytes = "\xFF\xFE" "E\0N\0D\0\r\0\n\0"s;
  ASSERT_TRUE(common::WriteFileAtomically(wide, bytes));
  editor.SetText("kept\n");
  EXPECT_FALSE(editor.EditorOpenFile(wide));
  EXPECT_EQ(editor.Text(), "kept\n");
  EXPECT_NE(editor.OpenProblem().find("UTF-16 (little-endian)"), std::string::npos) << editor.OpenProblem();
  // Neither a save of what the editor shows nor one after typing writes over it.
  EXPECT_FALSE(editor.EditorSaveFile(wide, true));
  editor.insert("typed");
  // The same file under another spelling of its path is still refused, so comparing path strings
  // would not be enough.
  EXPECT_FALSE(editor.EditorSaveFile(folder / "." / "wide.MPT", true));
  EXPECT_EQ(common::ReadFileBytes(wide).value(), bytes);
  // The refusal belongs to that one file; the same text can be saved under another name.
  EXPECT_TRUE(editor.EditorSaveFile(folder / "other.MPT", true));
  // A text of the editor's own may be saved there.
  editor.SetText("new\n");
  EXPECT_TRUE(editor.EditorSaveFile(wide, true));
  EXPECT_EQ(common::ReadFileBytes(wide).value(), "new\r\n");
}

TEST(Windows1252, LineEndsBecomeCrLfAndUnmappableCharactersAQuestionMark) {
  // A lone \r, a lone \n and the pair \r\n each count as one line end.
  EXPECT_EQ(EditorTextToFileBytes(FileBytesToEditorText("a\rb\nc\r\nd")), "a\r\nb\r\nc\r\nd");
  // The euro sign has a place in Windows-1252, 0x80, but the Greek capital omega has none.
  EXPECT_EQ(EncodeWindows1252(QString::fromUtf8("\xE2\x82\xAC \xCE\xA9")), "\x80 ?");
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  // Holds for unassigned bytes such as 0x81 too: each must decode to a character of its own to
  // come back unchanged.
  EXPECT_EQ(EncodeWindows1252(DecodeWindows1252(all)), all);
}

}  // namespace
}  // namespace veldrano::editors
