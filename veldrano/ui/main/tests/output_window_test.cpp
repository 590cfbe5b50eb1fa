// The output window: its panels, the accordion, the lists and the moves to a
// source line on a double click.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QMdiArea>
#include <QPlainTextEdit>

#include "veldrano/base/message_box.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/ui/controls/x_frame.h"
#include "veldrano/ui/main/click_image.h"
#include "veldrano/ui/main/cp1252.h"
#include "veldrano/ui/main/output_window.h"
#include "veldrano/ui/main/tests/test_support.h"
#include "veldrano/ui/main/tests/tool_test_support.h"

namespace veldrano::ui {
namespace {

// Drives one output window against editors that only record their moves and a message box that
// only records its texts, so each test reads the effect of a double click from those records. A
// row in list 0 is a compiler line and moves the BASIC editor, and a row in list 1 is an assembler
// line and moves the assembler editor. Panel 2 holds the log. DoubleClick puts the bare text into
// the list, past the window's own Add methods, so the target line has to come from the text. Rows
// pile up within a test, and the last one is the one clicked.
class OutputWindowTest : public ::testing::Test {
 protected:
  OutputWindowTest() {
    area.resize(900, 600);
    area.show();
  }
  OutputForm& Loaded() { return window.Form(); }
  void DoubleClick(int list, const std::string& line) {
    OutputForm& form = Loaded();
    form.lists[static_cast<std::size_t>(list)]->addItem(FromCp1252(line));
    form.GoToListLine(list, form.lists[static_cast<std::size_t>(list)]->count() - 1);
  }

  // Members are built in this order: the application has to exist before the first widget, and the
  // window comes last because it is built from the four above it. It is also destroyed first,
  // while they still live.
  QApplication& app = testing::App();
  QMdiArea area;
  ProjectModel model;
  testing::FakeEditors editors;
  MemoryMessageBox messages;
  OutputWindow window{area, model, editors, messages};
};

TEST_F(OutputWindowTest, LoadsOnFirstUseWithCollapsedPanelsAndUnloadsByItsCloseImage) {
  EXPECT_FALSE(window.Loaded());
  // Nothing has called Show: adding a line is enough to load the window.
  window.AddAssemblerLine("Error[113]   /p/DEMO.ASM 57 : x");
  ASSERT_TRUE(window.Loaded());
  EXPECT_TRUE(model.ToolOpenFlags[kOutputWindow]);
  OutputForm& form = Loaded();
  EXPECT_EQ(ToCp1252(form.panels[0]->Caption()), "Veldrano Errors and Messages");
  EXPECT_EQ(form.panels[1]->Caption(), "ZELKO Warnings and Errors");
  EXPECT_EQ(form.panels[2]->Caption(), "BRENIK2 log");
  for (auto* panel : form.panels) EXPECT_FALSE(panel->Expanded());
  EXPECT_EQ(form.lists[1]->count(), 1);

  window.AddCompilerLine("3 - Syntax error");
  window.ClearLists();
  EXPECT_EQ(form.lists[0]->count(), 0);
  EXPECT_EQ(form.lists[1]->count(), 0);

  emit form.closeImage->Clicked();
  // The unload is checked only after a turn of the event loop; form belongs to the closed window
  // and is not used from here on.
  QCoreApplication::processEvents();
  EXPECT_FALSE(window.Loaded());
  EXPECT_FALSE(model.ToolOpenFlags[kOutputWindow]);
}

// The number that opens the text is used as it stands, counted from 0. With 40 lines, 12 is
// reached; with 12 lines the last is 11, so the same text moves nothing. The totals line opens
// with no number and is ignored.
TEST_F(OutputWindowTest, CompilerLineMovesTheBasicEditorWhenTheLineExists) {
  editors.basicLines = 40;
  DoubleClick(0, "12 - Variable not defined");
  DoubleClick(0, "Total errors =  1");
  editors.basicLines = 12;
  DoubleClick(0, "12 - Variable not defined");
  EXPECT_EQ(editors.basicMoves, std::vector<int>{12});
  EXPECT_TRUE(editors.asmMoves.empty());
}

// Here the text opens with "x", so the 12 can only come from the number passed beside it. The
// second line is added without one, and clicking it moves nothing.
TEST_F(OutputWindowTest, CompilerLineMovesToTheNumberItCarries) {
  editors.basicLines = 40;
  window.AddCompilerLine("x - Variable not defined", 12);
  window.AddCompilerLine("Total errors =  1");
  OutputForm& form = Loaded();
  form.GoToListLine(0, 0);
  form.GoToListLine(0, 1);
  EXPECT_EQ(editors.basicMoves, std::vector<int>{12});
}

TEST_F(OutputWindowTest, AssemblerLineMovesTheAssemblerEditorToItsLine) {
  const std::string line = "Error[113]   /work/p/DEMO.ASM 57 : Symbol not previously defined (x)";
  // The assembler counts from 1 and the editor from 0, so 57 becomes 56. That fits in 200 and in
  // 57 lines but not in 56, where the last is 55: two moves out of three.
  for (int lines : {200, 57, 56}) {
    editors.asmLines = lines;
    DoubleClick(1, line);
  }
  DoubleClick(1, "Error[105]   /work/p/P16F84A.INC 4 : Cannot open file");
  EXPECT_EQ(editors.asmMoves, (std::vector<int>{56, 56}));
  EXPECT_TRUE(editors.basicMoves.empty());
  EXPECT_TRUE(messages.shown.empty());
}

// The assembler writes the path it was given as the system's bytes (UTF-8)
// and its own and the source's texts in Windows-1252: each line shows as
// written, and a double click still finds its line.
TEST_F(OutputWindowTest, AssemblerLinesShowPathsOfAnyLettersAndSourceTextsAsWritten) {
  // The literals are split after some escapes because a hex escape takes in every hex digit that
  // follows: the "f" or "a" of the name would otherwise become part of the byte.
  const struct {
    std::string line;
    QString shown;
  } rows[] = {
      {"Warning[202] /p/dir \xC3\xBC/pr\xC3\xBC" "f \xC3\xB1" "ame.ASM 7 : Argument out of range.",
       QString::fromUtf8("Warning[202] /p/dir \xC3\xBC/pr\xC3\xBC" "f \xC3\xB1" "ame.ASM 7 : Argument out of range.")},
      {"Error[113]   /p/DEMO.ASM 7 : Symbol not previously defined (caf\xE9)",
       QString::fromUtf8("Error[113]   /p/DEMO.ASM 7 : Symbol not previously defined (caf\xC3\xA9)")},
  };
  editors.asmLines = 20;
  for (const auto& row : rows) {
    window.AddAssemblerLine(row.line);
    QListWidget* list = Loaded().lists[1];
    EXPECT_EQ(list->item(list->count() - 1)->text(), row.shown);
    Loaded().GoToListLine(1, list->count() - 1);
  }
  EXPECT_EQ(editors.asmMoves, (std::vector<int>{6, 6}));
}

// 40000 is past a signed 16-bit number and is still reached. 3000000000 is past 2147483647, the
// signed 32-bit limit: it shows one message and adds no move.
TEST_F(OutputWindowTest, LinesPastSixteenBitsAreReachedAndNumbersPastThirtyTwoAreTheRuntimeError) {
  editors.basicLines = 100000;
  DoubleClick(0, "40000 - far away");
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(editors.basicMoves, (std::vector<int>{40000}));
  DoubleClick(0, "3000000000 - past any source");
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "Unexpected error - 6\r\n\r\nOverflow");
  EXPECT_EQ(messages.shown[0].title, "Veldrano ");
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Exclamation);
  EXPECT_EQ(editors.basicMoves.size(), 1u);
}

TEST_F(OutputWindowTest, HeaderClickClosesEveryOtherUnpinnedPanel) {
  window.Show();
  OutputForm& form = Loaded();
  form.panels[0]->SetExpanded(true);
  form.panels[2]->SetExpanded(true);
  form.panels[2]->SetFramePinned(true);
  form.panels[1]->SetExpanded(true);
  // Panel 0 is open and unpinned, so it closes. Panel 2 is just as open but pinned, and stays; the
  // clicked panel keeps its own state.
  form.PanelClicked(1);
  EXPECT_FALSE(form.panels[0]->Expanded());
  EXPECT_TRUE(form.panels[1]->Expanded());
  EXPECT_TRUE(form.panels[2]->Expanded());
  // The panels fill the window under the caption strip, one below the other.
  const auto bottom = [&](int i) { return form.panels[static_cast<std::size_t>(i)]->geometry().bottom(); };
  // QRect's bottom() is the last row inside the rectangle, so a panel that touches the one above
  // starts at bottom + 1.
  EXPECT_EQ(form.panels[1]->y(), bottom(0) + 1);
  EXPECT_EQ(form.panels[2]->y(), bottom(1) + 1);
  EXPECT_GT(form.lists[1]->height(), 0);
  EXPECT_LE(bottom(2), form.height() + 2);
}

TEST_F(OutputWindowTest, OpeningTheLogClosesTheListsAndTheLogKeepsItsText) {
  OutputForm& form = Loaded();
  form.panels[0]->SetExpanded(true);
  window.OpenLogPanel();
  EXPECT_FALSE(form.panels[0]->Expanded());
  EXPECT_TRUE(form.panels[2]->Expanded());
  // AppendLog adds no line break of its own: the two pieces join exactly as given. LogText keeps
  // the CR LF, while the view's plain text has a single newline, and its cursor stands at the end.
  form.AppendLog("one\r\n");
  form.AppendLog("two");
  EXPECT_EQ(form.LogText(), "one\r\ntwo");
  EXPECT_EQ(form.logView->toPlainText(), "one\ntwo");
  EXPECT_EQ(form.logView->textCursor().position(), form.logView->toPlainText().size());
}

}  // namespace
}  // namespace veldrano::ui
