/*
 * Checks the editor windows' life cycle: opening, status panels, the unsaved flag, the question on
 * closing, saving, and the assembler window with its include tabs. The tests act through
 * EditorChildWindows or the window it returns, and read the results from the shared ProjectModel,
 * a recording message box and counters fed by the hooks. Files lie in a scratch folder, and the
 * assembler tests derive their include names from the project path and device name. Those files
 * and names must therefore be in place before the assembler window is opened, except where a test
 * is about their absence.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "common/profile_file.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/ui/editors/editor_child_windows.h"
#include "veldrano/ui/editors/include_paths.h"
#include "veldrano/ui/editors/tests/editor_test_app.h"

namespace veldrano::editors {
namespace {

using testing::ScratchFolder;

// AppFirst is a base so that it is constructed before the widget members.
class EditorWindowsTest : public ::testing::Test, testing::AppFirst {
 protected:
  EditorWindowsTest() {
    area.resize(1000, 700);
    // The hooks replace the surrounding program: two count their calls and one returns saveAnswer.
    // The lambda reads that member when called, so a test can change the answer after Attach.
    hooks.closeAsmEditor = [this] { ++asmCloses; };
    hooks.closeOutputWindow = [this] { ++outputCloses; };
    hooks.saveDocument = [this] { return saveAnswer; };
    children.Attach(&area, &messages, hooks);
    area.show();
  }
  // ASSERT_TRUE needs a function returning void and leaves only this helper on failure; the
  // calling test carries on with the failure recorded.
  void Write(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(common::WriteFileAtomically(folder / name, bytes));
  }
  // A hidden tab is given as "-" and not left out, so the positions in the list stay equal to the
  // tab indexes.
  QStringList TabTexts(AsmEditorWindow& w) {
    QStringList texts;
    for (int i = 0; i < w.includeTabs->count(); ++i) texts << (w.includeTabs->isTabVisible(i) ? w.includeTabs->tabText(i) : "-");
    return texts;
  }

  ProjectModel model;
  MemoryMessageBox messages;
  EditorWindowHooks hooks;
  int asmCloses = 0, outputCloses = 0;
  SaveResult saveAnswer = SaveResult::Saved;
  QMdiArea area;
  EditorChildWindows children{model};
  std::filesystem::path folder = ScratchFolder("editor_windows");
};

// ---- BASIC editor ----

TEST_F(EditorWindowsTest, StatusBarShowsLineColumnAndTotalAsTheEditorCountsThem) {
  BasicEditorWindow* w = children.BasicEditor();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(model.ToolOpenFlags[kBasicEditorWindow]);
  EXPECT_EQ(w->panels[0]->text(), "Line:");
  EXPECT_EQ(w->panels[1]->text(), "Col:");
  EXPECT_EQ(w->panels[2]->text(), "Total lines:");
  w->editor->SetText("DIM a AS BYTE\nEND\nx");
  w->editor->EditorSetCaret(1, 2);
  EXPECT_EQ(w->panels[0]->text(), "Lines: 1");
  EXPECT_EQ(w->panels[1]->text(), "Cols: 2");
  EXPECT_EQ(w->panels[2]->text(), "Total lines: 3");
}

TEST_F(EditorWindowsTest, LoadingIsNoEditButTypingAndInsertedLinesMarkTheDocumentUnsaved) {
  Write("blink.MPT", "a = 1\r\n");
  BasicEditorWindow* w = children.BasicEditor();
  // Set by hand before the load, so that a load counted as an edit would be caught turning it off.
  model.DocumentSaved = true;
  children.OpenBasicFile(folder / "blink.MPT");
  EXPECT_TRUE(model.DocumentSaved);
  w->editor->EditorInsertLine(0, "' header");
  EXPECT_FALSE(model.DocumentSaved);
  // The flag is raised again because the inserted line has just cleared it; otherwise the typed
  // "x" would prove nothing.
  model.DocumentSaved = true;
  w->editor->setCursorPosition(0, 0);
  w->editor->insert("x");
  EXPECT_FALSE(model.DocumentSaved);
  // The last, empty element comes from the line break that ends the file.
  EXPECT_EQ(w->Lines(), (std::vector<std::string>{"x' header", "a = 1", ""}));
}

TEST_F(EditorWindowsTest, ClosingAnEditedDocumentAsksWithThePathAndNoClosesEverything) {
  BasicEditorWindow* w = children.BasicEditor();
  // Only the flag is set, as no output window exists; its closing is seen through the hook's
  // counter.
  model.ToolOpenFlags[kOutputWindow] = true;
  const std::string path = (folder / "blink.MPT").string();
  children.SetBasicPathLabel(path);
  w->editor->EditorAppendText("\r\nEND");
  // One answer is supplied for the one question expected. "No" gives up the edit, so the document
  // then counts as saved and the close goes on to the output and assembler windows.
  messages.answers = {MessageAnswer::No};
  EXPECT_TRUE(w->AskToClose());
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, path + " " + LoadTextPlus100(48));
  EXPECT_EQ(messages.shown[0].buttons, MessageButtons::YesNo);
  EXPECT_FALSE(model.ToolOpenFlags[kBasicEditorWindow]);
  EXPECT_TRUE(model.DocumentSaved);
  EXPECT_EQ(outputCloses, 1);
  EXPECT_EQ(asmCloses, 1);
}

TEST_F(EditorWindowsTest, YesWithACancelledSaveKeepsTheWindowAndTheText) {
  BasicEditorWindow* w = children.BasicEditor();
  w->editor->EditorAppendText("PRINT 1");
  ASSERT_FALSE(model.DocumentSaved);
  messages.answers = {MessageAnswer::Yes};
  // "Yes" starts a save, and a cancelled save has to stop the close. Otherwise the text would be
  // lost although the user asked to keep it.
  saveAnswer = SaveResult::Cancelled;
  QMdiSubWindow* window = qobject_cast<QMdiSubWindow*>(w->parentWidget());
  // Closing the subwindow goes through Qt's close event, the way a user's click would, while the
  // calls further down use the command's own route.
  window->close();
  QApplication::processEvents();
  ASSERT_NE(children.OpenBasicEditorWindow(), nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(w->editor->EditorGetLine(0), "PRINT 1");
  EXPECT_FALSE(model.DocumentSaved);
  EXPECT_TRUE(model.ToolOpenFlags[kBasicEditorWindow]);
  EXPECT_EQ(asmCloses, 0);
  // The command that asked for the close learns of it; saved, the window closes.
  messages.answers = {MessageAnswer::Yes};
  // saveAnswer is still Cancelled here, so the command returns false; after the switch to Saved
  // the same answer lets it return true.
  EXPECT_FALSE(children.CloseBasicEditor());
  messages.answers = {MessageAnswer::Yes};
  saveAnswer = SaveResult::Saved;
  EXPECT_TRUE(children.CloseBasicEditor());
  EXPECT_FALSE(model.ToolOpenFlags[kBasicEditorWindow]);
}

TEST_F(EditorWindowsTest, ClosingAnUneditedDocumentAsksNothing) {
  BasicEditorWindow* w = children.BasicEditor();
  // A saved document is what suppresses the question, so the flag is set explicitly and does not
  // depend on how the editor starts out.
  model.DocumentSaved = true;
  EXPECT_TRUE(w->AskToClose());
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(EditorWindowsTest, SaveWithoutAHookWritesTheLabelPathAndReportsAFailedWrite) {
  // With no save hook the window writes the file itself, to the path in its label. A second set of
  // windows is attached because the fixture's set already received the hook.
  hooks.saveDocument = nullptr;
  EditorChildWindows plain(model);
  plain.Attach(&area, &messages, hooks);
  BasicEditorWindow* w = plain.BasicEditor();
  w->editor->SetText("a\nb\n");
  w->SetPathLabel((folder / "p.MPT").string());
  EXPECT_EQ(w->Save(), SaveResult::Saved);
  // The editor text had bare line feeds; the file gets a carriage return before each of them.
  EXPECT_EQ(common::ReadFileBytes(folder / "p.MPT").value(), "a\r\nb\r\n");
  w->SetPathLabel((folder / "missing" / "p.MPT").string());
  // The folder "missing" does not exist, so the write fails. Save reports this as Cancelled, the
  // result that also keeps a window from closing, and the single message comes from this call and
  // not from the successful one.
  EXPECT_EQ(w->Save(), SaveResult::Cancelled);
  EXPECT_EQ(messages.shown.size(), 1u);
}

// ---- assembler editor and include views ----

class AsmEditorTest : public EditorWindowsTest {
 protected:
  // The device file is named "P" plus the device name, and the other two come from the project
  // name: blink.inc and blink_macro.inc. The base fixture is complete by this point, so its folder
  // can already be used.
  AsmEditorTest() {
    model.DeviceName = "16F877A";
    model.ProjectPath = (folder / "blink.MPT").string();
    Write("blink.MPT", "END\r\n");
    Write("P16F877A.inc", "; device\r\nPORTB EQU 6\r\n");
    Write("blink.inc", "; tables\r\n");
    Write("blink_macro.inc", "; macros\r\n");
  }
};

TEST_F(AsmEditorTest, TabsNameTheProgramAndItsIncludesAndTheViewsAreReadOnly) {
  AsmEditorWindow* w = children.AsmEditor();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(model.ToolOpenFlags[kAsmEditorWindow]);
  // The device caption has its letters after the "P" in lower case, while the file on disk is
  // P16F877A.inc. The caption is therefore no use as a path on a case-sensitive file system.
  EXPECT_EQ(TabTexts(*w), (QStringList{"blink.ASM", "P16f877a.inc", "blink.inc", "blink_macro.inc"}));
  EXPECT_EQ(w->PathLabel(), (folder / "blink.ASM").string());
  // The views start behind the program tab: view 0 belongs to tab 1 and view 2 to tab 3.
  EXPECT_EQ(w->includeViews[0]->toPlainText(), "; device\nPORTB EQU 6\n");
  EXPECT_EQ(w->includeViews[2]->toPlainText(), "; macros\n");
  for (QPlainTextEdit* view : w->includeViews) EXPECT_TRUE(view->isReadOnly());
  EXPECT_EQ(w->includeTabs->currentIndex(), 0);
}

TEST_F(AsmEditorTest, AMissingProjectIncludeHidesOnlyItsTab) {
  std::filesystem::remove(folder / "blink.inc");
  AsmEditorWindow* w = children.AsmEditor();
  EXPECT_EQ(TabTexts(*w), (QStringList{"blink.ASM", "P16f877a.inc", "-", "blink_macro.inc"}));
  // A later rebuild that finds the file shows the tab again.
  Write("blink.inc", "; tables\r\n");
  // Refreshing must work in both directions, hiding a tab and bringing it back at its old index.
  w->RefreshIncludeTabs();
  EXPECT_EQ(TabTexts(*w), (QStringList{"blink.ASM", "P16f877a.inc", "blink.inc", "blink_macro.inc"}));
}

TEST_F(AsmEditorTest, AnUnreadableIncludeIsReportedAndTheRestIsStillBuilt) {
  std::filesystem::remove(folder / "blink.inc");
  std::filesystem::create_directory(folder / "blink.inc");  // a folder counts as missing
  std::filesystem::permissions(folder / "blink_macro.inc", std::filesystem::perms::none);
  // A user such as root can read the file despite its permissions; the failure cannot be produced
  // then, so the test is skipped.
  if (common::ReadFileBytes(folder / "blink_macro.inc")) GTEST_SKIP() << "running with rights to read anything";
  AsmEditorWindow* w = children.AsmEditor();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(TabTexts(*w), (QStringList{"blink.ASM", "P16f877a.inc", "-", "-"}));
  // The single message is for the unreadable macro file; the missing include hides its tab
  // silently. The path label checked below shows that building went on after the error.
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_NE(messages.shown[0].text.find("blink_macro.inc"), std::string::npos);
  EXPECT_EQ(w->PathLabel(), (folder / "blink.ASM").string());
}

TEST(IncludePaths, DerivedNamesReplaceOnlyTheFinalExtensionAndNeverEqualTheSource) {
  const struct {
    const char* project;
    const char* asmPath;
    const char* inc;
    const char* macro;
  } cases[] = {
      {"/w/blink.MPT", "/w/blink.ASM", "/w/blink.inc", "/w/blink_macro.inc"},
      {"/w/blink.mpt", "/w/blink.ASM", "/w/blink.inc", "/w/blink_macro.inc"},
      {"/w/my.mpt.dir/blink.Mpt", "/w/my.mpt.dir/blink.ASM", "/w/my.mpt.dir/blink.inc",
       "/w/my.mpt.dir/blink_macro.inc"},
      {"/w/odd.inc", "/w/odd.ASM", "/w/odd.inc.inc", "/w/odd_macro.inc"},
      {"/w/prog.asm", "/w/prog.asm.ASM", "/w/prog.inc", "/w/prog_macro.inc"},
  };
  // An .mpt ending is replaced in any letter case, and a folder called my.mpt.dir is left alone.
  // Where replacing would give back the source itself, the ending is appended: odd.inc leads to
  // odd.inc.inc, and prog.asm to prog.asm.ASM, which also differs by more than letter case.
  for (const auto& c : cases) {
    const IncludePaths p = IncludePathsFor(c.project, "18F452");
    EXPECT_EQ(p.asmPath, c.asmPath) << c.project;
    EXPECT_EQ(p.projectInclude.string(), c.inc) << c.project;
    EXPECT_EQ(p.macroFile.string(), c.macro) << c.project;
    EXPECT_NE(p.asmPath, c.project);
    EXPECT_EQ(p.deviceCaption, "P18f452.inc");
  }
  // The file path keeps the device name's capitals, unlike the caption, and lies in the project's
  // folder. An empty project gives an empty program path and not a bare ".ASM".
  EXPECT_EQ(IncludePathsFor("/w/blink.MPT", "16F84A").deviceInclude.string(), "/w/P16F84A.inc");
  EXPECT_EQ(IncludePathsFor("", "16F84A").asmPath, "");
}

TEST_F(AsmEditorTest, NoProcessorClosesTheWindow) {
  model.DeviceName.clear();
  EXPECT_EQ(children.AsmEditor(), nullptr);
  QApplication::processEvents();
  // processEvents does not by itself carry out deleteLater requests, so they are delivered
  // explicitly before the window is looked up.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(model.ToolOpenFlags[kAsmEditorWindow]);
  EXPECT_EQ(children.OpenAsmEditorWindow(), nullptr);
}

TEST_F(AsmEditorTest, InsertedLinesAreCountedOneEachAndEditsLeaveTheDocumentFlag) {
  AsmEditorWindow* w = children.AsmEditor();
  MemoryLineBuffer buffer;
  for (const char* line : {"        list p=16F877A", "LABELmain", "        goto    LABELmain", "        end"}) {
    buffer.Append(line);
  }
  w->ShowLineBuffer(buffer);
  EXPECT_EQ(w->editor->EditorGetLine(1), "LABELmain");
  model.DocumentSaved = true;
  // Showing the buffer may have changed the count, so it starts from zero here. Three inserted
  // lines must then give exactly 3, and the BASIC document's flag must stay as it was.
  model.compiler.AsmEditorChangeCount = 0;
  for (int i = 0; i < 3; ++i) w->editor->EditorInsertLine(2, "        nop");
  EXPECT_EQ(model.compiler.AsmEditorChangeCount, 3);
  EXPECT_TRUE(model.DocumentSaved);
  // The goto line stood at index 2 and three lines went in before it, so it is now at 5.
  EXPECT_EQ(w->editor->EditorGetLine(5), "        goto    LABELmain");
  const auto asmFile = folder / "blink.ASM";
  ASSERT_TRUE(w->editor->EditorSaveFile(asmFile, true));
  // 24 bytes are 8 spaces, the 14 characters of the statement, and the carriage return and line
  // feed.
  EXPECT_EQ(common::ReadFileBytes(asmFile).value().substr(0, 24), "        list p=16F877A\r\n");
}

TEST_F(AsmEditorTest, StatementListJumpsToTheFirstLineHoldingTheTextAndOnlyOnTabZero) {
  AsmEditorWindow* w = children.AsmEditor();
  w->editor->ShowLines({"; a = 1", "  movlw 1", "; a = 1", "; b = 2"});
  w->AddStatementListEntry("b = 2");
  w->AddStatementListEntry("a = 1");
  QComboBox* list = w->toolbar->handlerList;
  list->setCurrentIndex(0);
  w->JumpToStatement();
  EXPECT_EQ(w->editor->EditorSelection(true).StartLineNo, 3);
  list->setCurrentIndex(1);
  w->JumpToStatement();
  EXPECT_EQ(w->editor->EditorSelection(true).StartLineNo, 0);
  EXPECT_FALSE(list->isEditable());
  // The list refers to lines of the program on tab 0, so it is disabled while an include view is
  // in front.
  w->includeTabs->setCurrentIndex(2);
  EXPECT_FALSE(list->isEnabled());
  w->includeTabs->setCurrentIndex(0);
  EXPECT_TRUE(list->isEnabled());
  // Opening a program from disk empties the list.
  Write("blink.ASM", "  end\r\n");
  children.OpenAsmFile(folder / "blink.ASM");
  EXPECT_EQ(list->count(), 0);
  EXPECT_EQ(w->includeTabs->tabText(0), "blink.ASM");
}

}  // namespace
}  // namespace veldrano::editors

namespace veldrano::editors {
namespace {

TEST_F(AsmEditorTest, StartUpCallsBeforeTheDeviceIsKnownWaitForIt) {
  // The fixture sets a device, so it is cleared to imitate start-up. The path and the file to open
  // are remembered without a window, and the label can be read back at once.
  model.DeviceName.clear();
  Write("blink.ASM", "LABELmain\r\n  goto LABELmain\r\n");
  const std::string asmPath = (folder / "blink.ASM").string();
  children.SetAsmPathLabel(asmPath);
  children.OpenAsmFile(asmPath);
  EXPECT_EQ(children.OpenAsmEditorWindow(), nullptr);
  EXPECT_EQ(children.AsmPathLabel(), asmPath);
  model.DeviceName = "16F877A";
  // Showing the BASIC editor with a device now known also brings up the assembler window, which
  // then loads the remembered file.
  children.ShowBasicEditor();
  AsmEditorWindow* w = children.OpenAsmEditorWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->editor->EditorGetLine(1), "  goto LABELmain");
  EXPECT_EQ(TabTexts(*w), (QStringList{"blink.ASM", "P16f877a.inc", "blink.inc", "blink_macro.inc"}));
  // A compile: list and include views emptied, the buffer shown.
  children.AddStatementListEntry("a = 1");
  children.ClearIncludeViews();
  // The list is cleared before the compile adds its own entries, so the old "a = 1" goes and the
  // count ends at 1. Showing the program afterwards must not empty the list, unlike opening one
  // from disk.
  children.ClearStatementList();
  MemoryLineBuffer program;
  program.Append("; compiled");
  program.Append("  goto LABELmain");
  children.AddStatementListEntry("n = 1");
  children.ShowAsmProgram(program);
  EXPECT_EQ(w->includeViews[1]->toPlainText(), "");
  // Clearing spares the device include in view 0, whose text does not come from the compile.
  EXPECT_EQ(w->includeViews[0]->toPlainText(), "; device\nPORTB EQU 6\n");
  EXPECT_EQ(w->toolbar->handlerList->count(), 1);
  EXPECT_EQ(w->editor->EditorGetLine(0), "; compiled");
  children.GoToAsmLine(1);
  EXPECT_EQ(w->editor->EditorSelection(true).StartLineNo, 1);
  // Two lines were appended, and the break after the last one leaves an empty third.
  EXPECT_EQ(children.AsmLineCount(), 3);
}

}  // namespace
}  // namespace veldrano::editors
