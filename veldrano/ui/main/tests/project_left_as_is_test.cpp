// What leaves a project as it was: keys in the BASIC editor that edit
// nothing, and Cancel at Build all's question about a file changed on disk;
// and the last build's figures in the summary after ReOpen and when the
// project comes on the command line.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTableWidget>
#include <filesystem>
#include <fstream>
#include <map>

#include "common/profile_file.h"
#include "veldrano/ui/editors/code_editor.h"
#include "veldrano/ui/main/summary_bar.h"
#include "veldrano/ui/main/tests/app_test_support.h"

namespace veldrano::ui {
namespace {

namespace fs = std::filesystem;
using testing::AppFixture;
using testing::SaveScreen;

// Spaced as the editor spaces lines, with a SUB whose blank line is there.
constexpr const char* kEditedProgram =
    "DIM n AS BYTE\r\nn = .3\r\n\r\nSub T0IF\r\nn = .4\r\nEnd Sub\r\n";
// Variables of three widths.
constexpr const char* kBuiltProgram =
    "DIM n AS BYTE\r\nDIM a AS WORD\r\nDIM ready AS BIT\r\nn = .3\r\na = .400\r\n";

// Every file of the folder with its bytes.
std::map<std::string, std::string> FolderBytes(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) files[entry.path().filename().string()] = *common::ReadFileBytes(entry.path());
  }
  return files;
}

// The build's figures: data memory (Free, Used, %), program memory (Bytes,
// Used, %), then the assembler's errors, messages and warnings with their colours.
std::vector<std::string> BuildFigures(MainWindow& window) {
  SummaryBar& summary = *window.Summary();
  std::vector<std::string> figures;
  for (int row : {1, 2}) {
    for (int column = 1; column <= 3; ++column) figures.push_back(summary.Cell(row, column));
  }
  for (int column = 5; column <= 7; ++column) {
    figures.push_back(summary.Cell(1, column) + " " +
                      summary.summaryGrid->item(1, column)->background().color().name().toStdString());
  }
  return figures;
}

void PressKey(editors::CodeEditor& editor, int key, Qt::KeyboardModifiers modifiers, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(&editor, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(&editor, &release);
  QApplication::processEvents();
}

// The keys a user presses to move about, copy, cancel or ask for help.
void PressKeysThatEditNothing(AppFixture& f) {
  editors::CodeEditor& editor = *f.editors->OpenBasicEditorWindow()->editor;
  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
  } keys[] = {{Qt::Key_Up, Qt::NoModifier},       {Qt::Key_End, Qt::NoModifier}, {Qt::Key_PageDown, Qt::NoModifier},
              {Qt::Key_Escape, Qt::NoModifier},   {Qt::Key_F1, Qt::NoModifier},  {Qt::Key_C, Qt::ControlModifier},
              {Qt::Key_Down, Qt::NoModifier}};
  for (const auto& k : keys) {
    editor.EditorSetCaret(0, 0);
    for (long line = 0; line < editor.EditorLineCount(); ++line) PressKey(editor, k.key, k.modifiers);
    EXPECT_TRUE(f.model->DocumentSaved) << "key " << k.key;
  }
}

TEST(ProjectLeftAsIsTest, KeysThatEditNothingAskNothingAndATypedCharacterMarksTheProgram) {
  AppFixture f("keys_edit_nothing");
  f.window->Load();
  f.PickProcessor("16F877A");
  f.SaveNewProject("KEYS.MPT", kEditedProgram);
  const fs::path source = f.folder / "KEYS.MPT";
  f.window->ReopenProject();
  ASSERT_EQ(f.editors->OpenBasicEditorWindow()->PathLabel(), source.string());

  PressKeysThatEditNothing(f);
  EXPECT_EQ(common::ReadFileBytes(source), kEditedProgram);
  f.window->LoadNewDoc();
  for (const auto& box : f.messages.shown) ADD_FAILURE() << "New asked: " << box.text;

  // An empty new project: nothing to save, no empty source written.
  PressKeysThatEditNothing(f);
  const std::map<std::string, std::string> files = FolderBytes(f.folder);
  f.window->ReopenProject();
  for (const auto& box : f.messages.shown) ADD_FAILURE() << "ReOpen asked: " << box.text;
  EXPECT_EQ(FolderBytes(f.folder), files);

  // One typed character is an edit.
  editors::CodeEditor& editor = *f.editors->OpenBasicEditorWindow()->editor;
  editor.EditorSetCaret(3, 0);
  PressKey(editor, Qt::Key_X, Qt::NoModifier, "x");
  EXPECT_FALSE(f.model->DocumentSaved);
  f.messages.answers = {MessageAnswer::No};
  f.window->LoadNewDoc();
  ASSERT_EQ(f.messages.shown.size(), 1u);
  EXPECT_NE(f.messages.shown[0].text.find("KEYS.MPT"), std::string::npos) << f.messages.shown[0].text;
  EXPECT_EQ(common::ReadFileBytes(source), kEditedProgram);
}

// Another program changed the source after a good build; Build all asks
// before it writes over it, and Cancel writes nothing and builds nothing:
// the last build's files and its summary stay as they were.
TEST(ProjectLeftAsIsTest, CancelAtBuildAllsChangedOnDiskQuestionLeavesEveryFileAndTheSummary) {
  AppFixture f("cancel_changed_on_disk");
  f.window->Load();
  f.PickProcessor("16F877A");
  f.SaveNewProject("P.MPT", kBuiltProgram);
  f.window->BuildAll();
  for (const auto& box : f.messages.shown) ADD_FAILURE() << box.text;
  f.messages.shown.clear();
  for (const char* output : {"P.ASM", "P.HEX", "P.LST", "P.ERR", "P.COD"}) {
    ASSERT_TRUE(fs::exists(f.folder / output)) << output;
  }
  const std::vector<std::string> built = BuildFigures(*f.window);
  ASSERT_NE(built[1], "0") << "data memory used";
  const std::string program = f.editors->OpenAsmEditorWindow()->editor->Text();

  std::ofstream(f.folder / "P.MPT", std::ios::binary | std::ios::app) << "' from elsewhere\r\n";
  f.editors->OpenBasicEditorWindow()->editor->EditorAppendText("' typed here\r\n");
  const std::map<std::string, std::string> files = FolderBytes(f.folder);
  f.messages.answers = {MessageAnswer::Cancel};
  f.window->BuildAll();
  ASSERT_EQ(f.messages.shown.size(), 1u);
  EXPECT_NE(f.messages.shown[0].text.find("changed on disk"), std::string::npos);
  EXPECT_NE(f.messages.shown[0].text.find("Cancel: write nothing."), std::string::npos);
  EXPECT_EQ(FolderBytes(f.folder), files);
  EXPECT_EQ(BuildFigures(*f.window), built);
  EXPECT_EQ(f.editors->OpenAsmEditorWindow()->editor->Text(), program);
}

// The summary after ReOpen, and with the project on the command line, shows
// the data and the program memory of the last build, as the build left them.
TEST(ProjectLeftAsIsTest, TheSummaryAfterReOpenAndFromTheCommandLineShowsTheLastBuild) {
  fs::path source;
  std::vector<std::string> built;
  {
    AppFixture f("summary_after_reopen");
    f.window->Load();
    f.PickProcessor("16F877A");
    f.SaveNewProject("BUILT.MPT", kBuiltProgram);
    source = f.folder / "BUILT.MPT";
    f.window->BuildAll();
    for (const auto& box : f.messages.shown) ADD_FAILURE() << box.text;
    built = BuildFigures(*f.window);
    for (std::size_t cell : {0u, 1u, 3u, 4u}) EXPECT_NE(built[cell], "0") << cell;

    f.window->LoadNewDoc();
    f.window->ReopenProject();
    for (const auto& box : f.messages.shown) ADD_FAILURE() << box.text;
    EXPECT_EQ(BuildFigures(*f.window), built) << "after ReOpen";
    f.window->showNormal();
    f.window->resize(1024, 768);
    SaveScreen("summary_after_reopen_1024");
  }
  AppFixture f("summary_from_command_line", source.string());
  f.window->Load();
  for (const auto& box : f.messages.shown) ADD_FAILURE() << box.text;
  EXPECT_EQ(BuildFigures(*f.window), built) << "from the command line";
  EXPECT_EQ(f.window->ActivityCell(), "Pause");
}

}  // namespace
}  // namespace veldrano::ui
