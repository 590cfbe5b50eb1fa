// The project's files through the windows: the assembler-only compile after
// the assembler editor closed, the save questions closed without an answer,
// a build after one that failed, a source removed by another program, and
// the build summary around them.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QListWidget>
#include <QMessageBox>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "common/profile_file.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/ui/editors/code_editor.h"
#include "veldrano/ui/main/output_window.h"
#include "veldrano/ui/main/panel_links.h"
#include "veldrano/ui/main/summary_bar.h"
#include "veldrano/ui/main/tests/app_test_support.h"
#include "veldrano/ui/main/tool_chain.h"

namespace veldrano::ui {
namespace {

namespace fs = std::filesystem;
using testing::AppFixture;

// The lines end in CR LF, as in the files on disk; the editor's own text has \n alone, and the
// tests expect whichever belongs to the place they read.
constexpr const char* kProgram = "DIM n AS BYTE\r\nn = .3\r\n";
// Fails the build with one compiler error, as `nothere` is not declared; the summary then shows 1
// in row 2, column 5.
constexpr const char* kProgramWithError = "DIM n AS BYTE\r\nn = nothere\r\n";

// A file that can't be read gives "<missing>" instead of an exception, so a comparison with the
// expected text fails visibly, and `!= "<missing>"` serves as a check that the file is there.
std::string Bytes(const fs::path& file) { return common::ReadFileBytes(file).value_or("<missing>"); }

bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error);
}

// Every question the memory box was asked that names `text`.
int Asked(const MemoryMessageBox& messages, const std::string& text) {
  int count = 0;
  for (const auto& box : messages.shown) count += box.text.find(text) != std::string::npos;
  return count;
}

// A project P.MPT for the 16F877A, built once.
struct BuiltProject {
  // Leaves the state the tests start from: P.MPT saved, P.ASM and P.HEX written, no question
  // asked. A box shown on the way is reported as a failure, since tests below count `shown` from
  // zero. `qtMessages` gives real Qt boxes in place of the memory box with its prepared answers.
  explicit BuiltProject(const std::string& name, bool qtMessages = false) : f(name, "", false, qtMessages) {
    f.window->Load();
    f.PickProcessor("16F877A");
    f.SaveNewProject("P.MPT", kProgram);
    f.window->BuildAll();
    for (const auto& box : f.messages.shown) ADD_FAILURE() << box.text;
  }
  editors::CodeEditor& Source() { return *f.editors->OpenBasicEditorWindow()->editor; }
  void CloseAsmEditor() {
    // Closes the MDI subwindow the editor sits in, as the user would. The editor must be open, as
    // the pointer isn't checked.
    f.editors->OpenAsmEditorWindow()->parentWidget()->close();
    QApplication::processEvents();
  }
  std::string Cell(int row, int column) { return f.window->Summary()->Cell(row, column); }
  // Copies the texts, so a list taken before a build can be compared with the one after it. An
  // output window that isn't loaded gives an empty list, the same as one without lines.
  std::vector<std::string> CompilerList() {
    std::vector<std::string> lines;
    OutputWindow& output = f.window->Tools().Output();
    if (!output.Loaded()) return lines;
    for (int i = 0; i < output.Form().lists[0]->count(); ++i) {
      lines.push_back(output.Form().lists[0]->item(i)->text().toStdString());
    }
    return lines;
  }
  // Must stay ahead of the two paths: members are initialised in the order declared, and both
  // paths are made from `f.folder`.
  AppFixture f;
  const fs::path asmFile = f.folder / "P.ASM";
  const fs::path hexFile = f.folder / "P.HEX";
};

TEST(AssembleOnlyTest, AfterTheAssemblerEditorClosedTheProgramOnDiskIsAssembledAsItIs) {
  BuiltProject p("assemble_closed");
  ASSERT_TRUE(Exists(p.hexFile));
  // The user's note in the program, saved with the project.
  editors::AsmEditorWindow* assembler = p.f.editors->OpenAsmEditorWindow();
  ASSERT_NE(assembler, nullptr);
  assembler->editor->insertAt("; the user's note\n", 0, 0);
  ASSERT_EQ(p.f.window->SaveDocument(), SaveResult::Saved);
  const std::string program = Bytes(p.asmFile);
  // `rfind` from position 0 can match only at the start, so this tests for a prefix. The editor's
  // \n has become \r\n in the file.
  ASSERT_EQ(program.rfind("; the user's note\r\n", 0), 0u);
  const std::size_t asked = p.f.messages.shown.size();

  p.CloseAsmEditor();  // saved: nothing to ask
  ASSERT_EQ(p.f.editors->OpenAsmEditorWindow(), nullptr);
  EXPECT_EQ(p.f.messages.shown.size(), asked);
  p.f.window->LinkClick(kAssembleLink);
  for (std::size_t i = asked; i < p.f.messages.shown.size(); ++i) ADD_FAILURE() << p.f.messages.shown[i].text;
  // A compile that made the assembler text from the BASIC source again would lose the note; the
  // bytes must be those saved above.
  EXPECT_EQ(Bytes(p.asmFile), program);
  EXPECT_TRUE(Exists(p.hexFile));
  EXPECT_EQ(p.Cell(1, 5), "0");  // the assembler's errors
  ASSERT_NE(p.f.editors->OpenAsmEditorWindow(), nullptr) << "the program assembled is shown";
  EXPECT_EQ(p.f.editors->OpenAsmEditorWindow()->editor->Text().rfind("; the user's note\n", 0), 0u);
}

TEST(AssembleOnlyTest, ClosingTheAssemblerEditorWithEditsAsksFirst) {
  BuiltProject p("assemble_edits");
  const std::string program = Bytes(p.asmFile);
  editors::AsmEditorWindow* assembler = p.f.editors->OpenAsmEditorWindow();
  assembler->editor->insertAt("; typed\n", 0, 0);
  const std::string question = p.asmFile.string() + " " + LoadTextPlus100(48);

  // Closed without an answer: the window and its text stay.
  p.f.messages.answers = {MessageAnswer::Cancel};
  p.CloseAsmEditor();
  ASSERT_EQ(p.f.messages.shown.size(), 1u);
  EXPECT_EQ(p.f.messages.shown[0].text, question);
  EXPECT_EQ(p.f.messages.shown[0].buttons, MessageButtons::YesNo);
  // The same pointer as before: the window stayed, it was not closed and opened anew.
  ASSERT_EQ(p.f.editors->OpenAsmEditorWindow(), assembler);
  EXPECT_EQ(assembler->editor->Text().rfind("; typed\n", 0), 0u);

  // No: the edits go, the program on disk is the one assembled.
  p.f.messages.answers = {MessageAnswer::No};
  p.CloseAsmEditor();
  EXPECT_EQ(p.f.editors->OpenAsmEditorWindow(), nullptr);
  p.f.window->LinkClick(kAssembleLink);
  // Two questions so far, one for Cancel and one for No; assembling adds none.
  EXPECT_EQ(p.f.messages.shown.size(), 2u) << p.f.messages.shown.back().text;
  EXPECT_EQ(Bytes(p.asmFile), program);
  EXPECT_TRUE(Exists(p.hexFile));

  // Yes: the edits are written first.
  p.f.editors->OpenAsmEditorWindow()->editor->insertAt("; kept\n", 0, 0);
  p.f.messages.answers = {MessageAnswer::Yes};
  p.CloseAsmEditor();
  EXPECT_EQ(p.f.editors->OpenAsmEditorWindow(), nullptr);
  EXPECT_EQ(Bytes(p.asmFile), "; kept\r\n" + program);
}

// A refusal changes no file, and the summary of the last job stays.
TEST(AssembleOnlyTest, WithoutAProgramOnDiskTheCompileIsRefusedAndTheSummaryStays) {
  BuiltProject p("assemble_refused");
  p.CloseAsmEditor();
  // Figures of the good build, kept to compare after the refusal. They are asserted to be filled
  // below, as an empty cell staying empty would prove nothing.
  const std::string used = p.Cell(2, 2);
  const std::string note = p.f.window->ActivityCell();
  ASSERT_NE(note.find(" The last job at "), std::string::npos) << note;
  ASSERT_NE(used, "");
  fs::remove(p.asmFile);
  p.f.window->LinkClick(kAssembleLink);
  ASSERT_EQ(p.f.messages.shown.size(), 1u);
  EXPECT_EQ(p.f.messages.shown[0].text, p.asmFile.string() + "\r\nThe file does not exist; nothing was assembled.");
  EXPECT_FALSE(Exists(p.asmFile));
  EXPECT_TRUE(Exists(p.hexFile));
  EXPECT_EQ(p.Cell(2, 2), used);
  EXPECT_EQ(p.Cell(1, 5), "0");
  EXPECT_EQ(p.f.window->ActivityCell(), note);
}

// Sends Escape to, or closes, the next message box; records its text.
struct BoxCloser {
  BoxCloser(bool escape, std::string& text) {
    // The box blocks the command that opens it, so the timer is set first and fires inside the
    // box's own event loop. `text` is held by reference and has to live until then.
    QTimer::singleShot(0, [escape, &text] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // A failure here ends the lambda, not the test; `text` then stays empty and the caller's
      // comparison fails too.
      ASSERT_NE(box, nullptr);
      text = box->text().toStdString();
      testing::SaveScreen("idepaths-save_question");
      if (escape) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // `sendEvent` delivers at once and takes no ownership, so the event can live on the stack.
        QApplication::sendEvent(box, &key);
      } else {
        box->close();
      }
    });
  }
};

TEST(SaveQuestionTest, EscapeOrTheCloseBoxOnTheSaveQuestionKeepsTheProgramOpenAndUnchanged) {
  BuiltProject p("save_escape", true);
  p.Source().SetText("DIM n AS BYTE\nn = .4\n");
  p.f.model->DocumentSaved = false;
  const std::string saved = Bytes(p.f.folder / "P.MPT");
  const std::string question = (p.f.folder / "P.MPT").string() + " " + LoadTextPlus100(48);
  // Each command would drop the program. With two ways to refuse, that makes 3 x 2 = 6 rounds on
  // one project, and each round has to leave it intact for the next.
  const std::pair<const char*, std::function<void()>> commands[] = {
      {"Exit", [&] { p.f.window->ExitProgram(); }},
      {"close", [&] { p.f.window->close(); }},
      {"New", [&] { p.f.window->LoadNewDoc(); }},
  };
  for (const auto& [name, command] : commands) {
    for (const bool escape : {true, false}) {
      std::string asked;
      BoxCloser closer(escape, asked);
      command();
      // If no box came up, the closer's timer fires here at the latest, while `asked` still
      // exists.
      QApplication::processEvents();
      EXPECT_EQ(asked, question) << name;
      ASSERT_NE(p.f.editors->OpenBasicEditorWindow(), nullptr) << name << (escape ? " Escape" : " close box");
      EXPECT_EQ(p.Source().Text(), "DIM n AS BYTE\nn = .4\n") << name;
      EXPECT_FALSE(p.f.model->DocumentSaved) << name;
      EXPECT_EQ(p.f.model->ProjectPath, (p.f.folder / "P.MPT").string()) << name;
      EXPECT_EQ(Bytes(p.f.folder / "P.MPT"), saved) << name;
    }
  }
}

TEST(BuildAfterFailureTest, NoQuestionAboutTheProgramTheFailedBuildRemoved) {
  BuiltProject p("after_failure");
  p.Source().SetText(kProgramWithError);
  p.f.model->DocumentSaved = false;
  p.f.window->BuildAll();
  // The first build wrote this file and the failed one has removed it. The next build mustn't take
  // that removal for a change by another program.
  ASSERT_FALSE(Exists(p.asmFile));
  ASSERT_FALSE(p.CompilerList().empty());
  // The assembler did not run: no figure of it shows, in no colour.
  for (int column : {5, 6, 7}) {
    EXPECT_EQ(p.Cell(1, column), "") << column;
    EXPECT_EQ(p.f.window->Summary()->summaryGrid->item(1, column)->background().color(), QColor(Qt::white)) << column;
  }
  EXPECT_EQ(p.Cell(2, 2), "");
  EXPECT_EQ(p.Cell(2, 5), "1");
  testing::SaveScreen("idepaths-summary_after_failed_build");

  p.Source().SetText(kProgram);
  p.f.model->DocumentSaved = false;
  p.f.window->BuildAll();
  EXPECT_EQ(Asked(p.f.messages, "changed on disk"), 0);
  for (const auto& box : p.f.messages.shown) ADD_FAILURE() << box.text;
  EXPECT_TRUE(Exists(p.hexFile));
  EXPECT_EQ(p.Cell(1, 5), "0");
}

TEST(BuildAfterFailureTest, ACancelledBuildLeavesTheListOfTheLastBuild) {
  BuiltProject p("stopped_errors");
  p.Source().SetText(kProgramWithError);
  p.f.model->DocumentSaved = false;
  p.f.window->BuildAll();
  const std::vector<std::string> listed = p.CompilerList();
  ASSERT_FALSE(listed.empty());

  // Another program changes the source; Cancel on the question builds nothing
  // and leaves what the last build listed.
  std::ofstream(p.f.folder / "P.MPT", std::ios::binary | std::ios::app) << "' from elsewhere\r\n";
  p.f.messages.answers = {MessageAnswer::Cancel};
  p.f.window->BuildAll();
  ASSERT_EQ(Asked(p.f.messages, "changed on disk"), 1);
  EXPECT_EQ(p.CompilerList(), listed);
}

TEST(RemovedSourceTest, SaveWritesASourceRemovedOutsideBack) {
  BuiltProject p("removed_source");
  const fs::path source = p.f.folder / "P.MPT";
  fs::remove(source);
  p.Source().SetText("DIM n AS BYTE\nn = .5\n");
  p.f.model->DocumentSaved = false;
  // A missing source isn't a conflict to ask about: the save writes the file again without a
  // question.
  EXPECT_EQ(p.f.window->SaveDocument(), SaveResult::Saved);
  for (const auto& box : p.f.messages.shown) ADD_FAILURE() << box.text;
  EXPECT_EQ(Bytes(source), "DIM n AS BYTE\r\nn = .5\r\n");
  EXPECT_TRUE(p.f.model->DocumentSaved);
}

// Settings made before any editor is open belong to the project New drops.
TEST(NewProjectTest, SettingsMadeBeforeAnyEditorIsOpenAreAskedAbout) {
  AppFixture f("settings_first");
  f.window->Load();
  f.PickProcessor("16F877A");
  ASSERT_EQ(f.editors->OpenBasicEditorWindow(), nullptr);
  f.model->TimerSettings[1].Enable = 1;

  f.messages.answers = {MessageAnswer::Cancel};
  f.window->LoadNewDoc();
  ASSERT_EQ(f.messages.shown.size(), 1u);
  EXPECT_EQ(f.messages.shown[0].text, "Untitled " + LoadTextPlus100(48));
  EXPECT_EQ(f.model->TimerSettings[1].Enable, 1) << "kept by the answer";

  // Yes saves them under the name chosen.
  f.nextFile = (f.folder / "T.MPT").string();
  f.messages.answers = {MessageAnswer::Yes};
  f.window->LoadNewDoc();
  ASSERT_EQ(f.messages.shown.size(), 2u);
  // The settings go into a file of their own beside the source; the test asks only that it can be
  // read.
  EXPECT_NE(Bytes(f.folder / "T.MPT.vdk"), "<missing>");
  // Saved first, then cleared for the new project, which starts without a path.
  EXPECT_EQ(f.model->TimerSettings[1].Enable, 0);
  EXPECT_EQ(f.model->ProjectPath, "");
}

}  // namespace
}  // namespace veldrano::ui
