// A new user's road end to end: processor, new project, a short program,
// save, Build all; and the project commands' answers to missing files.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTimer>
#include <QHelpEvent>
#include <QScreen>
#include <QTableWidget>
#include <QThread>
#include <QToolTip>
#include <QWheelEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTabWidget>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "common/profile_file.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/ui/editors/code_editor.h"
#include "veldrano/ui/controls/free_link.h"
#include "veldrano/ui/controls/x_frame.h"
#include "veldrano/ui/main/click_image.h"
#include "veldrano/ui/main/left_panel.h"
#include "veldrano/ui/main/panel_links.h"
#include "veldrano/ui/main/output_window.h"
#include "veldrano/ui/main/progress_window.h"
#include "veldrano/ui/main/summary_bar.h"
#include "veldrano/ui/main/tests/app_test_support.h"
#include "veldrano/ui/main/tool_chain.h"
#include "veldrano/ui/tools/converter_window.h"
#include "veldrano/ui/tools/hid_terminal/hid_window.h"
#include "veldrano/ui/tools/usart_terminal/tests/pty_pair.h"
#include "veldrano/ui/tools/usart_terminal/usart_window.h"

namespace veldrano::ui {
namespace {

using testing::AppFixture;
using testing::SaveScreen;

bool Exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

// Key presses into the editor, as the user types them.
void Type(QWidget& editor, const std::string& text) {
  editor.setFocus();
  for (char ch : text) {
    const bool enter = ch == '\n';
    QKeyEvent press(QEvent::KeyPress, enter ? Qt::Key_Return : 0, Qt::NoModifier,
                    enter ? QString("\r") : QString(QChar(ch)));
    QApplication::sendEvent(&editor, &press);
  }
  QApplication::processEvents();
}

void Press(QWidget& editor, Qt::Key key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(&editor, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(&editor, &release);
  QApplication::processEvents();
}

// A fresh profile's first program: the lines are spaced as the caret leaves
// them, although the assembler editor has never been open, and saved and
// built as spaced.
TEST(BuildAllTest, TheFirstLinesTypedAfterNewProjectAreSpacedSavedAndBuilt) {
  AppFixture f("first_lines");
  f.window->Load();
  f.window->Action("mnuFileNew")->trigger();
  f.PickProcessor("16F877A");
  editors::BasicEditorWindow* basic = f.editors->OpenBasicEditorWindow();
  ASSERT_NE(basic, nullptr);
  ASSERT_EQ(f.editors->OpenAsmEditorWindow(), nullptr);
  Type(*basic->editor, "DIM x AS BYTE\nDIM y AS BYTE\nTRISB=.0\nx=x+y");
  Press(*basic->editor, Qt::Key_Up);
  Press(*basic->editor, Qt::Key_Down);
  EXPECT_EQ(basic->editor->EditorGetLine(2), "TRISB = .0");  // left by Enter at its end
  EXPECT_EQ(basic->editor->EditorGetLine(3), "x = x + y");   // left by Up
  SaveScreen("first_lines");

  const std::filesystem::path project = f.folder / "FIRST.MPT";
  f.nextFile = project.string();
  f.window->SaveDocumentAs();
  EXPECT_EQ(common::ReadFileBytes(project).value_or(""), "DIM x AS BYTE\r\nDIM y AS BYTE\r\nTRISB = .0\r\nx = x + y");
  f.window->ToolbarClick(7);  // Build all
  for (const auto& box : f.messages.shown) ADD_FAILURE() << box.text;
  EXPECT_EQ(f.window->Summary()->Cell(2, 5), "0");  // compiler errors
  EXPECT_EQ(f.window->Summary()->Cell(1, 5), "0");  // assembler errors
  EXPECT_TRUE(Exists(f.folder / "FIRST.HEX"));
}

TEST(BuildAllTest, NewProjectTypedSavedAndBuiltEndToEnd) {
  AppFixture f("end_to_end");
  f.window->Load();
  f.PickProcessor("16F877A");
  ASSERT_EQ(f.model->DeviceName, "16F877A");

  f.window->ToolbarClick(0);  // New
  editors::BasicEditorWindow* basic = f.editors->OpenBasicEditorWindow();
  ASSERT_NE(basic, nullptr);
  EXPECT_EQ(basic->PathLabel(), "");
  Type(*basic->editor, "DIM i AS BYTE\nDIM n AS BYTE\nFOR i = .1 TO .3\nn = i\nNEXT i\n");
  EXPECT_EQ(basic->editor->EditorGetLine(2), "FOR i = .1 TO .3");
  EXPECT_FALSE(f.model->DocumentSaved);

  const std::filesystem::path project = f.folder / "FIRST.MPT";
  f.nextFile = project.string();
  EXPECT_EQ(f.window->SaveDocument(), SaveResult::Saved);
  EXPECT_EQ(f.dialogTitles, std::vector<std::string>{"Save"});
  EXPECT_TRUE(Exists(project));
  EXPECT_TRUE(Exists(f.folder / "FIRST.MPT.vdk"));
  EXPECT_EQ(f.model->ProjectPath, project.string());
  EXPECT_TRUE(f.model->DocumentSaved);

  f.window->ToolbarClick(7);  // Build all
  for (const auto& box : f.messages.shown) ADD_FAILURE() << box.text;

  editors::AsmEditorWindow* asmEditor = f.editors->OpenAsmEditorWindow();
  ASSERT_NE(asmEditor, nullptr);
  const std::string program = asmEditor->editor->Text();
  EXPECT_NE(program.find("16F877A"), std::string::npos);
  EXPECT_NE(program.find("FOR i = .1 TO .3"), std::string::npos);
  EXPECT_GT(asmEditor->editor->EditorLineCount(), 20);
  EXPECT_FALSE(f.window->Progress().Loaded());

  QListWidget* compilerList = f.window->Tools().Output().Form().lists[0];
  ASSERT_GT(compilerList->count(), 0);
  bool totals = false;
  for (int row = 0; row < compilerList->count(); ++row) {
    totals = totals || compilerList->item(row)->text().contains("Total errors = ");
  }
  EXPECT_TRUE(totals);

  EXPECT_FALSE(f.window->Summary()->Cell(2, 2).empty());  // program words
  EXPECT_EQ(f.window->Summary()->Cell(1, 5), "0");        // assembler errors
  EXPECT_TRUE(Exists(f.folder / "FIRST.ASM"));
  EXPECT_TRUE(Exists(f.folder / "FIRST.HEX"));
  EXPECT_EQ(f.window->ActivityCell().rfind("Pause The last job at ", 0), 0u) << f.window->ActivityCell();

  // A picture of the window for a look by eye, when asked for
  // (tests/pictures/build_all.png: VELDRANO_SCREENSHOT=<png> QT_QPA_PLATFORM=xcb xvfb-run -a <this test>).
  if (const char* picture = std::getenv("VELDRANO_SCREENSHOT")) {
    f.window->resize(1280, 800);
    f.window->show();
    OutputForm& output = f.window->Tools().Output().Form();
    output.panels[0]->SetExpanded(true);  // as a click on the compiler list's header
    output.PanelClicked(0);
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    f.window->grab().save(picture);
  }
}

// A line the compiler refuses ends as a counted error of its line; a build
// whose save fails stops and says so, with no figures and no image.
TEST(BuildAllTest, BracketsOutOfOrderAreAnErrorAndAFailedSaveStopsTheBuild) {
  AppFixture f("stopped_build");
  f.window->Load();
  f.PickProcessor("16F877A");
  f.window->ToolbarClick(0);  // New
  editors::BasicEditorWindow* basic = f.editors->OpenBasicEditorWindow();
  ASSERT_NE(basic, nullptr);
  Type(*basic->editor, "DIM x1 AS BYTE\nDIM bb AS BYTE\nx1 = bb)(\n");
  const std::filesystem::path project = f.folder / "BRACKETS.MPT";
  f.nextFile = project.string();
  ASSERT_EQ(f.window->SaveDocument(), SaveResult::Saved);

  f.window->ToolbarClick(7);  // Build all
  QListWidget* compilerList = f.window->Tools().Output().Form().lists[0];
  std::vector<std::string> lines;
  for (int row = 0; row < compilerList->count(); ++row) lines.push_back(compilerList->item(row)->text().toStdString());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "2 - bb)( Index of variable not admitted"), lines.end());
  EXPECT_EQ(f.window->Summary()->Cell(2, 5), "1");
  EXPECT_FALSE(Exists(f.folder / "BRACKETS.HEX"));
  EXPECT_EQ(f.window->ActivityCell().rfind("Pause The last job at ", 0), 0u) << f.window->ActivityCell();

  // A good program first, then a save that fails (the source now leads into
  // a folder that is not there, which stops root as well as a user).
  basic->editor->setText("DIM x1 AS BYTE\r\nx1 = .1\r\n");
  f.window->ToolbarClick(7);
  ASSERT_TRUE(Exists(f.folder / "BRACKETS.HEX"));
  ASSERT_EQ(f.window->Summary()->Cell(2, 5), "0");
  std::filesystem::remove(project);
  std::filesystem::create_symlink(f.folder / "gone" / "BRACKETS.MPT", project);
  f.model->DocumentSaved = false;
  const std::size_t boxes = f.messages.shown.size();
  f.window->ToolbarClick(7);
  ASSERT_GT(f.messages.shown.size(), boxes);
  EXPECT_EQ(f.messages.shown.back().icon, MessageIcon::Critical);
  EXPECT_EQ(f.window->ActivityCell().rfind("Build stopped at ", 0), 0u) << f.window->ActivityCell();
  for (int row : {1, 2}) {
    for (int column : {2, 5, 6, 7}) EXPECT_EQ(f.window->Summary()->Cell(row, column), "") << row << "," << column;
  }
  EXPECT_FALSE(Exists(f.folder / "BRACKETS.HEX"));
}

std::vector<std::string> ListLines(QListWidget* list) {
  std::vector<std::string> lines;
  for (int row = 0; row < list->count(); ++row) lines.push_back(list->item(row)->text().toStdString());
  return lines;
}

// The window, frame and all, at `size` on the screen's top left; the screen
// saved as <name>_<width>.png on request (SaveScreen).
void ShowAt(MainWindow& window, QSize size, const std::string& name) {
  window.showNormal();
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  window.resize(size - (window.frameGeometry().size() - window.size()));
  window.move(0, 0);
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  SaveScreen(QString("%1_%2").arg(QString::fromStdString(name)).arg(size.width()));
}

// A failed assembly never reads as a good build: the build stopped (no
// figure, no colour, and the list says nothing was built), or the error file
// listed the failure as an error and the summary counts it in red.
void ExpectFailedAssembly(MainWindow& window, const std::vector<std::string>& lines, const std::string& name) {
  SummaryBar& summary = *window.Summary();
  const auto colour = [&summary](int row, int column) { return summary.summaryGrid->item(row, column)->background().color(); };
  if (window.ActivityCell().rfind("Build stopped at ", 0) == 0) {
    // No figure of the assembler's; the compile ran whole, and its figures stay.
    for (int column : {5, 6, 7}) {
      EXPECT_EQ(summary.Cell(1, column), "") << name << " 1," << column;
      EXPECT_EQ(colour(1, column), QColor(Qt::white)) << name << " 1," << column;
      EXPECT_EQ(summary.Cell(2, column), "0") << name << " 2," << column;
      EXPECT_EQ(colour(2, column), QColor(0x80, 0xFF, 0x80)) << name << " 2," << column;
    }
    EXPECT_EQ(summary.Cell(2, 2), "") << name << ": program memory is the assembler's figure";
    EXPECT_NE(summary.Cell(1, 2), "") << name << ": the data memory the compile gave";
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "HALVOREN failed (exit code 1) and listed no error: nothing was built."),
              lines.end())
        << name;
  } else {
    EXPECT_NE(summary.Cell(1, 5), "0") << name << ": " << window.ActivityCell();
    EXPECT_EQ(colour(1, 5), QColor(0xFF, 0x80, 0x80)) << name;
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) { return line.rfind("Error[", 0) == 0; }))
        << name;
  }
}

// BASIC lines that define macros through ASM lines, each calling the one
// below it eight times: their expansion runs past the assembler's limit.
std::string MacroFloodProgram() {
  std::string text = "DIM x AS BYTE\r\nASM noexpand\r\nASM m0 macro\r\nASM endm\r\n";
  for (int level = 1; level <= 7; ++level) {
    text += "ASM m" + std::to_string(level) + " macro\r\n";
    for (int call = 0; call < 8; ++call) text += "ASM m" + std::to_string(level - 1) + "\r\n";
    text += "ASM endm\r\n";
  }
  return text + "ASM m7\r\nx = .1\r\n";
}

// An assembly that fails on its own (exit status 1): what Halvoren printed in
// the assembler list, no image, and a failed build in the summary (stopped
// when the error file lists no error line).
TEST(BuildAllTest, AnAssemblyThatFailsOnItsOwnShowsWhyAndNoFigureOfASuccess) {
  const std::string good = "DIM x AS BYTE\r\nx = .1\r\n";
  const struct {
    const char* name;
    std::string failing;  // the source of the failing build; empty: the good one
    std::function<void(AppFixture&)> cause;
    std::string printed;
  } rows[] = {
      {"LISTDIR", "", [](AppFixture& f) {
         std::filesystem::remove(f.folder / "LISTDIR.LST");
         std::filesystem::create_directories(f.folder / "LISTDIR.LST" / "kept");
       },
       "Output file \"LISTDIR.LST\" not written: it is not a regular file."},
      {"MACROS", MacroFloodProgram(), [](AppFixture&) {},
       "Expansion limit exceeded: more than 1000000 lines from macros and WHILE loops."},
      {"FULL", "",
       [](AppFixture& f) {
         std::filesystem::remove(f.programFolder / "halvoren");
         std::filesystem::copy_file(std::filesystem::path(VELDRANO_SOURCE_DIR) /
                                        "veldrano/ui/main/tests/fixtures/halvoren_disk_full_standin.sh",
                                    f.programFolder / "halvoren");
       },
       "I/O Error: Disk write error."},
      {"STDOUT", "",
       [](AppFixture& f) {
         std::filesystem::remove(f.programFolder / "halvoren");
         std::filesystem::copy_file(std::filesystem::path(VELDRANO_SOURCE_DIR) /
                                        "veldrano/ui/main/tests/fixtures/halvoren_stdout_reason_standin.sh",
                                    f.programFolder / "halvoren");
       },
       "Output file \"STDOUT.HEX\" not written: it is a file the source read."},
  };
  for (const auto& row : rows) {
    AppFixture f(std::string("failed_assembly_") + row.name);
    // Halvoren runs without windows (its messages on standard error) even
    // where this test has a display: a message box would wait for a click.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto restore = qScopeGuard([&] { qputenv("QT_QPA_PLATFORM", platform); });
    f.window->Load();
    f.PickProcessor("16F84A");
    f.SaveNewProject(std::string(row.name) + ".MPT", good);
    f.window->ToolbarClick(7);  // Build all
    const std::filesystem::path hex = f.folder / (std::string(row.name) + ".HEX");
    ASSERT_TRUE(Exists(hex)) << row.name;

    row.cause(f);
    if (!row.failing.empty()) f.editors->OpenBasicEditorWindow()->editor->SetText(row.failing);
    f.window->ToolbarClick(7);
    for (const auto& box : f.messages.shown) ADD_FAILURE() << row.name << ": " << box.text;
    OutputForm& output = f.window->Tools().Output().Form();
    EXPECT_TRUE(output.panels[kAssemblerPanel]->Expanded()) << row.name;
    const std::vector<std::string> lines = ListLines(output.lists[kAssemblerPanel]);
    EXPECT_NE(std::find(lines.begin(), lines.end(), row.printed), lines.end()) << row.name;
    ExpectFailedAssembly(*f.window, lines, row.name);
    EXPECT_FALSE(Exists(hex)) << row.name;
    for (const QSize size : {QSize(1024, 768), QSize(800, 600)}) {
      ShowAt(*f.window, size, std::string("summary_failed_") + row.name);
    }
  }
}

// The user's files under the outputs' names: one the program includes, and
// an empty folder. Build all keeps each as it was and fails with the
// assembler's refusal in the output window, shown as a failed build.
TEST(BuildAllTest, NoFileTheSourceReadsAndNoFolderIsRemovedUnderAnOutputName) {
  const std::string notes = "; the user's notes\r\n";
  const struct {
    const char* output;
    bool included;
    std::string refusal;
  } rows[] = {
      {"J.HEX", true, "\"J.HEX\" not written: it is a file the source read."},
      {"J.COD", true, "J.COD\" not written: it is a file the source read."},
      {"J.ERR", true, "\"J.ERR\" not written: it is a file the source read."},
      {"J.LST", false, "\"J.LST\" not written: it is not a regular file."},
  };
  for (const auto& row : rows) {
    AppFixture f(std::string("kept_output_") + row.output);
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "offscreen");  // Halvoren's refusal on standard error, no message box
    const auto restore = qScopeGuard([&] { qputenv("QT_QPA_PLATFORM", platform); });
    f.window->Load();
    f.PickProcessor("16F84A");
    const std::string include = row.included ? std::string("ASM include \"") + row.output + "\"\r\n" : "";
    f.SaveNewProject("J.MPT", "DIM x AS BYTE\r\n" + include + "x = .1\r\n");
    const std::filesystem::path kept = f.folder / row.output;
    if (row.included) {
      std::ofstream(kept, std::ios::binary) << notes;
    } else {
      std::filesystem::create_directory(kept);
    }
    f.window->ToolbarClick(7);  // Build all

    for (const auto& box : f.messages.shown) ADD_FAILURE() << row.output << ": " << box.text;
    if (row.included) {
      EXPECT_EQ(common::ReadFileBytes(kept), notes) << row.output;
    } else {
      EXPECT_TRUE(std::filesystem::is_directory(kept)) << row.output;
    }
    const std::vector<std::string> lines = ListLines(f.window->Tools().Output().Form().lists[kAssemblerPanel]);
    ExpectFailedAssembly(*f.window, lines, row.output);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&row](const std::string& line) {
      return line.find(row.refusal) != std::string::npos;
    })) << row.output;
    EXPECT_FALSE(Exists(f.folder / "J.HEX") && row.output != std::string("J.HEX")) << row.output;
  }
}

// The cells of the two figure rows, with the colours of the count cells, and
// the activity cell.
std::vector<std::string> SummaryFigures(MainWindow& window) {
  SummaryBar& summary = *window.Summary();
  std::vector<std::string> figures;
  for (int row : {1, 2}) {
    for (int column = 1; column < kStatusColumn; ++column) {
      std::string figure = summary.Cell(row, column);
      if (column >= 5) figure += " " + summary.summaryGrid->item(row, column)->background().color().name().toStdString();
      figures.push_back(figure);
    }
  }
  figures.push_back(window.ActivityCell());
  return figures;
}

// Save after a build: the summary goes on telling what the build gave, a good
// one, one whose assembly listed an error, and one that stopped.
TEST(BuildAllTest, SaveKeepsTheLastBuildsFiguresInTheSummary) {
  const struct {
    const char* name;
    std::string source;
    std::function<void(AppFixture&)> cause;
    std::vector<std::pair<std::pair<int, int>, std::string>> shown;  // some cells of the build
  } rows[] = {
      {"GOOD", "DIM x AS BYTE\r\nx = .1\r\n", [](AppFixture&) {}, {{{1, 5}, "0"}}},
      {"ASMERROR", "DIM x AS BYTE\r\nASM goto nowhere\r\nx = .1\r\n", [](AppFixture&) {}, {{{1, 5}, "1"}}},
      {"STOPPED", "DIM x AS BYTE\r\nx = .1\r\n",
       [](AppFixture& f) {
         std::filesystem::remove(f.programFolder / "halvoren");
         std::filesystem::copy_file(std::filesystem::path(VELDRANO_SOURCE_DIR) /
                                        "veldrano/ui/main/tests/fixtures/halvoren_disk_full_standin.sh",
                                    f.programFolder / "halvoren");
       },
       {{{1, 5}, ""}, {{2, 3}, ""}}},
  };
  for (const auto& row : rows) {
    AppFixture f(std::string("save_after_build_") + row.name);
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto restore = qScopeGuard([&] { qputenv("QT_QPA_PLATFORM", platform); });
    f.window->Load();
    f.PickProcessor("16F84A");
    f.SaveNewProject(std::string(row.name) + ".MPT", row.source);
    row.cause(f);
    f.window->ToolbarClick(7);  // Build all
    SummaryBar& summary = *f.window->Summary();
    for (const auto& [cell, text] : row.shown) {
      ASSERT_EQ(summary.Cell(cell.first, cell.second), text) << row.name << " " << cell.first << "," << cell.second;
    }
    const std::vector<std::string> built = SummaryFigures(*f.window);
    if (std::string(row.name) == "GOOD") EXPECT_NE(summary.Cell(2, 3), "0") << summary.Cell(2, 2);

    f.window->ToolbarClick(2);  // Save
    for (const auto& box : f.messages.shown) ADD_FAILURE() << row.name << ": " << box.text;
    EXPECT_EQ(SummaryFigures(*f.window), built) << row.name;
    ShowAt(*f.window, QSize(1024, 768), std::string("summary_after_save_") + row.name);
  }
}

// New Project after a build with compiler errors and variables: the new
// project's summary holds no figure and no colour of that build.
TEST(BuildAllTest, NewProjectShowsNoFigureOfTheLastBuild) {
  AppFixture f("new_after_errors");
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const auto restore = qScopeGuard([&] { qputenv("QT_QPA_PLATFORM", platform); });
  f.window->Load();
  f.PickProcessor("16F877A");
  f.SaveNewProject("TWOERR.MPT", "DIM a AS WORD\r\nDIM b AS LONG\r\nDIM c AS BYTE\r\nc = nowhere1\r\nc = nowhere2\r\n");
  f.window->ToolbarClick(7);  // Build all
  SummaryBar& summary = *f.window->Summary();
  ASSERT_NE(summary.Cell(2, 5), "0");
  ASSERT_NE(summary.Cell(1, 2), "0");
  const auto colour = [&summary](int row, int column) { return summary.summaryGrid->item(row, column)->background().color(); };
  ASSERT_EQ(colour(2, 5), QColor(0xFF, 0x80, 0x80));

  f.window->LoadNewDoc();
  for (const auto& box : f.messages.shown) ADD_FAILURE() << box.text;
  const std::string total = std::to_string(f.model->device.DataMemoryTotal);
  const std::vector<std::pair<std::pair<int, int>, std::string>> cells = {
      {{1, 1}, total}, {{1, 2}, "0"}, {{1, 3}, "0"}, {{2, 2}, "0"}, {{2, 3}, "0"},
      {{2, 5}, "0"},   {{2, 6}, "0"}, {{1, 5}, "0"}, {{1, 6}, "0"}, {{1, 7}, "0"}};
  for (const auto& [cell, text] : cells) {
    EXPECT_EQ(summary.Cell(cell.first, cell.second), text) << cell.first << "," << cell.second;
  }
  for (int row : {1, 2}) {
    for (int column : {5, 6, 7}) {
      EXPECT_EQ(colour(row, column), QColor(0x80, 0xFF, 0x80)) << row << "," << column;
      EXPECT_FALSE(summary.summaryGrid->item(row, column)->font().bold()) << row << "," << column;
    }
  }
  ShowAt(*f.window, QSize(1024, 768), "summary_after_new");
}

// While the assembler runs, the compiler's Errors cell shows the errors the
// compile found, in their colour: none, not the closing total line, after a
// build whose compile had one.
TEST(BuildAllTest, TheCompilersErrorsCellShowsTheCompilesOwnCountWhileItAssembles) {
  AppFixture f("errors_cell_while_assembling");
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const auto restore = qScopeGuard([&] { qputenv("QT_QPA_PLATFORM", platform); });
  f.window->Load();
  f.PickProcessor("16F84A");
  f.SaveNewProject("PAUSE.MPT", "DIM x AS BYTE\r\nx = y)(\r\n");
  f.window->ToolbarClick(7);  // Build all: one error, the cell red
  ASSERT_EQ(f.window->Summary()->Cell(2, 5), "1");
  f.editors->OpenBasicEditorWindow()->editor->SetText("DIM x AS BYTE\r\nx = .1\r\n");
  std::filesystem::rename(f.programFolder / "halvoren", f.programFolder / "halvoren.real");
  std::filesystem::copy_file(std::filesystem::path(VELDRANO_SOURCE_DIR) /
                                 "veldrano/ui/main/tests/fixtures/halvoren_pausing_standin.sh",
                             f.programFolder / "halvoren");
  SummaryBar& summary = *f.window->Summary();
  std::vector<std::string> during;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (f.window->Tools().Running()) {
      during.push_back(summary.Cell(2, 5) + " " + summary.summaryGrid->item(2, 5)->background().color().name().toStdString());
    }
  });
  watch.start(200);
  f.window->ToolbarClick(7);  // Build all
  watch.stop();
  ASSERT_FALSE(during.empty());
  for (const std::string& cell : during) EXPECT_EQ(cell, "0 #80ff80");
  EXPECT_EQ(summary.Cell(2, 5), "0");
  EXPECT_EQ(f.window->ActivityCell().rfind("Pause The last job at ", 0), 0u) << f.window->ActivityCell();
}

// The status column lies inside the window with its texts whole at 1024 and
// at 800 pixels; a text cut all the same shows whole on a hover.
TEST(BuildAllTest, TheSummaryShowsItsStatusTextsWholeAt1024And800Pixels) {
  AppFixture f("summary_cell");
  f.window->Load();
  f.PickProcessor("16F877A");
  f.SaveNewProject("WIDE.MPT", "DIM x AS BYTE\r\nx = .1\r\n");
  f.window->ToolbarClick(7);
  SummaryBar& summary = *f.window->Summary();
  QTableWidget* grid = summary.summaryGrid;
  for (const QSize size : {QSize(1024, 768), QSize(800, 600)}) {
    ShowAt(*f.window, size, "summary_good");
    const int right = grid->columnViewportPosition(kStatusColumn) + grid->columnWidth(kStatusColumn);
    EXPECT_LE(right, grid->viewport()->width()) << size.width();
    EXPECT_LE(grid->mapTo(f.window.get(), QPoint(right, 0)).x(), f.window->width()) << size.width();
    for (int row : {kStatusRow, kActivityRow}) {
      const QString text = grid->item(row, kStatusColumn)->text();
      EXPECT_LE(QFontMetrics(grid->font()).horizontalAdvance(text), grid->columnWidth(kStatusColumn))
          << size.width() << ": " << text.toStdString();
    }
  }
  ASSERT_EQ(f.window->ActivityCell().rfind("Pause The last job at ", 0), 0u);

  // A text wider than half the bar is cut; a hover shows it whole.
  summary.SetCell(kActivityRow, kStatusColumn, f.window->ActivityCell() + std::string(160, '.') + " end");
  const QString activity = grid->item(kActivityRow, kStatusColumn)->text();
  ASSERT_GT(QFontMetrics(grid->font()).horizontalAdvance(activity), grid->columnWidth(kStatusColumn));
  const QPoint cell = grid->visualItemRect(grid->item(kActivityRow, kStatusColumn)).center();
  QToolTip::showText(grid->viewport()->mapToGlobal(cell), "-", grid->viewport());
  QHelpEvent hover(QEvent::ToolTip, cell, grid->viewport()->mapToGlobal(cell));
  QApplication::sendEvent(grid->viewport(), &hover);
  EXPECT_EQ(QToolTip::text(), activity);
}

// The program killed while it compiles a changed source, after the save:
// the image of the earlier source must not be left for Program Device.
TEST(BuildAllTest, AProgramKilledWhileItCompilesLeavesNoImageOfTheEarlierSource) {
  const std::string changed = [] {
    std::string text = "DIM x AS BYTE\r\n";
    for (int i = 0; i < 300; ++i) text += "x = x + .1\r\n";
    return text;
  }();
  if (const char* project = std::getenv("VELDRANO_KILLED_COMPILE")) {
    // The child: opens the project, takes the changed source and builds;
    // it kills itself once the changed source is on disk.
    AppFixture f("killed_compile_child", project);
    f.window->Load();
    f.editors->OpenBasicEditorWindow()->editor->SetText(changed);
    f.model->DocumentSaved = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (common::ReadFileBytes(project) == changed) ::raise(SIGKILL);
    });
    watch.start(0);
    f.window->ToolbarClick(7);
    std::_Exit(3);  // the build ended before the kill
  }
  AppFixture f("killed_compile");
  f.window->Load();
  f.PickProcessor("16F84A");
  const std::filesystem::path project = f.folder / "KILLED.MPT";
  f.SaveNewProject("KILLED.MPT", "DIM x AS BYTE\r\nx = .1\r\n");
  f.window->ToolbarClick(7);
  ASSERT_TRUE(Exists(f.folder / "KILLED.HEX"));

  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("VELDRANO_KILLED_COMPILE", QString::fromStdString(project.string()));
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  child.start(QFile::decodeName(std::filesystem::read_symlink("/proc/self/exe").c_str()),
              {QString("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
  ASSERT_TRUE(child.waitForFinished(120000));
  ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the child was not killed: " << child.exitCode();
  ASSERT_EQ(common::ReadFileBytes(project), changed) << "killed before the save";
  // Nothing of the earlier source is there for a programming tool to take.
  EXPECT_FALSE(Exists(f.folder / "KILLED.HEX"));
}

// Statements with library routines and settings of their own, built through
// the toolbar's Build all: the USART on a device with the hardware one and on
// one without, the decimal conversions, the seven-segment display, and GET
// and PUT over SPI and over I2C (the MSSP master and the software one).
TEST(BuildAllTest, ProgramsWithUsartDecimalDisplaySpiAndI2cStatementsBuildWithoutErrors) {
  struct Case {
    const char* device;
    const char* source;
    std::function<void(ProjectModel&)> settings;
  };
  const char* usartProgram =
      "DIM bv AS BYTE\r\nDIM wv AS WORD\r\nDIM lv AS LONG\r\nUSART RECEIVE bv\r\n"
      "USART SEND \"Value: \" & bv & wv & lv & .13\r\nUSART RECEIVE wv\r\n";
  // GET and PUT over SPI, with the serial-EEPROM protocol (-1) or plain.
  const char* spiProgram =
      "DIM bv AS BYTE\r\nDIM wv AS WORD\r\nPUT 0x0123, bv, RC2\r\nGET wv, bv, RC2\r\n"
      "IF bv = 0x1 THEN PUT wv, 0x55, RC2\r\n";
  auto spi = [](int clockMode, int eeprom) {
    return [clockMode, eeprom](ProjectModel& m) {
      m.SSp.IC2Enable = 1;
      m.SSp.SSPmode = 0;
      m.SSp.SPImodes = static_cast<uint8_t>(clockMode);
      m.SSp.BitAddr = 2;
      m.SSp.IstructionEnable = static_cast<int16_t>(eeprom);
      m.SSp.WREN = 6;
      m.SSp.RDSR = 5;
      m.SSp.WRSR = 1;
      m.SSp.READ = 3;
      m.SSp.WRITE = 2;
    };
  };
  // GET and PUT over I2C, a word address in address mode 2.
  const char* i2cProgram =
      "DIM bv AS BYTE\r\nDIM wv AS WORD\r\nPUT 0x0123, bv\r\nGET wv, bv\r\n"
      "IF bv = 0x1 THEN PUT wv, 0x55\r\n";
  // The same with a byte address, for address mode 0.
  const char* i2cByteProgram =
      "DIM bv AS BYTE\r\nDIM av AS BYTE\r\nPUT 0x23, bv\r\nGET av, bv\r\n"
      "IF bv = 0x1 THEN PUT av, 0x55\r\n";
  auto i2c = [](int addressMode, const char* scl, const char* sda) {
    return [addressMode, scl, sda](ProjectModel& m) {
      m.SSp.IC2Enable = 1;
      m.SSp.SSPmode = 8;
      m.SSp.IC28Bit = static_cast<int16_t>(addressMode);
      m.SSp.IC2devADDR = 10;
      m.SSp.IC2BitRate = 1;
      m.SSp.IC2scl = scl;
      m.SSp.IC2sda = sda;
    };
  };
  auto usart = [](const char* rx, const char* tx) {
    return [rx, tx](ProjectModel& m) { m.Rs232Settings = {true, rx, tx, "9600"}; };
  };
  const Case cases[] = {
      {"16F628A", usartProgram, usart("PORTB,1", "PORTB,2")},
      {"12F675", usartProgram, usart("GPIO,0", "GPIO,1")},
      {"16F877A",
       "DIM n AS BYTE\r\nDIM wv AS WORD\r\nDIM d1 AS BYTE\r\nDIM d2 AS BYTE\r\nDIM d3 AS BYTE\r\n"
       "DIM d4 AS BYTE\r\nDIM d5 AS BYTE\r\nDECASC n d1 d2 d3\r\nDECBCD wv d1 d2 d3 d4 d5\r\n"
       "DISPLAYEX wv\r\nDISPLAYBCD d2 & d3 & d4 & d5\r\n",
       [](ProjectModel& m) {
         m.DisplaySettings.DispEnable = 1;
         m.DisplaySettings.COB6 = {"PORTB,0", "PORTB,1", "PORTB,2", ""};
         m.DisplaySettings.TEXT5 = "500000";
       }},
      {"16F877A", spiProgram, spi(0, -1)},
      {"18F452", spiProgram, spi(3, -1)},
      {"18F452", spiProgram, spi(1, 0)},
      {"16F877A", i2cProgram, i2c(2, "PORTC,3", "PORTC,4")},
      {"18F452", i2cProgram, i2c(1, "PORTC,3", "PORTC,4")},
      {"16F628A", i2cByteProgram, i2c(0, "PORTB,4", "PORTB,5")},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.device);
    AppFixture f(std::string("statements_") + k.device);
    f.window->Load();
    f.PickProcessor(k.device);
    f.window->LoadNewDoc();
    editors::BasicEditorWindow* basic = f.editors->OpenBasicEditorWindow();
    ASSERT_NE(basic, nullptr);
    basic->editor->SetText(k.source);
    k.settings(*f.model);
    f.model->DocumentSaved = false;
    f.nextFile = (f.folder / "STATEMENTS.MPT").string();
    ASSERT_EQ(f.window->SaveDocument(), SaveResult::Saved);

    f.window->BuildAll();
    for (const auto& box : f.messages.shown) ADD_FAILURE() << box.text;
    QListWidget* compilerList = f.window->Tools().Output().Form().lists[0];
    for (int row = 0; row < compilerList->count(); ++row) {
      const QString line = compilerList->item(row)->text();
      if (!line.startsWith("Total ")) ADD_FAILURE() << line.toStdString();
    }
    EXPECT_TRUE(Exists(f.folder / "STATEMENTS.HEX"));
    EXPECT_EQ(f.window->Summary()->Cell(1, 5), "0");  // assembler errors
  }
}

TEST(BuildAllTest, WithoutTheBasicEditorOrAFrequencyNothingIsCompiled) {
  AppFixture f("no_editor");
  f.window->Load();
  f.PickProcessor("16F877A");
  f.window->BuildAll();
  EXPECT_EQ(f.window->ActivityCell(), "Pause");
  EXPECT_EQ(f.editors->OpenAsmEditorWindow(), nullptr);

  f.window->LoadNewDoc();
  f.model->OscillatorHz = "x";
  f.window->BuildAll();
  ASSERT_EQ(f.messages.shown.size(), 1u);
  EXPECT_EQ(f.messages.shown[0].text, " Attention frequency Oscillator Hz not planned");
}

TEST(ProjectCommandsTest, ReOpenOfAMissingPathSaysNotFound) {
  AppFixture f("reopen_missing");
  f.window->Load();
  f.model->ProjectPath = (f.folder / "GONE.MPT").string();
  f.window->ReopenProject();
  ASSERT_EQ(f.messages.shown.size(), 1u);
  EXPECT_EQ(f.messages.shown[0].text, (f.folder / "GONE.MPT").string() + "  NOT FOUND    ");
  EXPECT_EQ(f.messages.shown[0].icon, MessageIcon::Critical);
}

// A fresh profile names no last project: ReOpen offers nothing, and Open
// still starts in the program's folder.
TEST(ProjectCommandsTest, OnAFreshProfileReOpenNamesNoProject) {
  AppFixture f("reopen_fresh");
  f.window->Load();
  EXPECT_EQ(f.model->ProjectPath, "");
  EXPECT_EQ(f.window->ReOpenAction()->text().toStdString(), "&ReOpen Project...");
  EXPECT_FALSE(f.window->ReOpenAction()->isEnabled());
  f.window->OpenProject();
  ASSERT_EQ(f.dialogFolders.size(), 1u);
  EXPECT_EQ(f.dialogFolders[0], f.programFolder.string());
  EXPECT_TRUE(f.messages.shown.empty());
}

TEST(ProjectCommandsTest, OpenLoadsSourceSettingsAndAssemblerProgram) {
  AppFixture f("open");
  f.window->Load();
  f.PickProcessor("16F877A");
  f.window->LoadNewDoc();
  f.editors->OpenBasicEditorWindow()->editor->SetText("DIM n AS BYTE\r\nn = .3\r\n");
  f.model->OscillatorHz = "20000000";
  f.nextFile = (f.folder / "KEEP.mpt").string();
  ASSERT_EQ(f.window->SaveDocument(), SaveResult::Saved);
  f.window->BuildAll();
  for (const auto& box : f.messages.shown) ADD_FAILURE() << box.text;
  EXPECT_TRUE(Exists(f.folder / "KEEP.ASM"));

  f.window->LoadNewDoc();
  EXPECT_EQ(f.model->ProjectPath, "");
  f.PickProcessor("16F84A");
  f.model->OscillatorHz = "4000000";
  // The processor chosen for the untitled project is a change: not saved.
  f.messages.shown.clear();
  f.messages.answers = {MessageAnswer::No};
  f.window->OpenProject();
  ASSERT_EQ(f.messages.shown.size(), 1u);
  EXPECT_EQ(f.messages.shown[0].text, "Untitled not saved, to save now? ");
  EXPECT_EQ(f.dialogTitles.back(), "Open");
  EXPECT_EQ(f.model->ProjectPath, f.nextFile);
  EXPECT_EQ(f.model->DeviceName, "16F877A");
  EXPECT_EQ(f.model->OscillatorHz, "20000000");
  EXPECT_EQ(f.editors->OpenBasicEditorWindow()->editor->EditorGetLine(1), "n = .3");
  ASSERT_NE(f.editors->OpenAsmEditorWindow(), nullptr);
  EXPECT_EQ(f.bridge->AsmPathLabel(), (f.folder / "KEEP.ASM").string());
  EXPECT_EQ(f.window->ReOpenAction()->text().toStdString(), "&ReOpen Project..." + f.nextFile);
}

TEST(ProjectCommandsTest, AFailedSaveIsReportedAndLeavesTheDocumentUnsaved) {
  AppFixture f("save_fails");
  f.window->Load();
  f.PickProcessor("16F877A");
  f.window->LoadNewDoc();
  f.model->DocumentSaved = false;
  f.nextFile = (f.folder / "no_such_folder" / "X.MPT").string();
  EXPECT_EQ(f.window->SaveDocument(), SaveResult::Cancelled);
  ASSERT_EQ(f.messages.shown.size(), 1u);
  EXPECT_EQ(f.messages.shown[0].icon, MessageIcon::Critical);
  EXPECT_FALSE(f.model->DocumentSaved);
  f.window->SaveDocumentAs();
  EXPECT_EQ(f.messages.shown.size(), 2u);
  EXPECT_FALSE(f.model->DocumentSaved);
}

TEST(PanelLinkTest, EveryLinkWithoutAProcessorAsksForOne) {
  AppFixture f("links");
  f.window->Load();
  f.model->DeviceName.clear();
  for (int link : {0, 21, 27, 29, 35}) {
    f.messages.shown.clear();
    f.window->LinkClick(link);
    ASSERT_EQ(f.messages.shown.size(), 1u) << link;
    EXPECT_EQ(f.messages.shown[0].text, "To specify Device");
    EXPECT_EQ(f.window->ActivityCell(), "Elaboration in progress");
  }
  // A link's picture is the link.
  f.messages.shown.clear();
  ClickImage* picture = qobject_cast<ClickImage*>(f.window->Panel()->linkPictures[27]);
  ASSERT_NE(picture, nullptr);
  emit picture->Clicked();
  ASSERT_EQ(f.messages.shown.size(), 1u);
  EXPECT_EQ(f.messages.shown[0].text, "To specify Device");
}

TEST(PanelLinkTest, TheConverterLinkShowsOneConverter) {
  AppFixture f("converter");
  f.window->Load();
  f.PickProcessor("16F877A");
  EXPECT_TRUE(f.window->Panel()->links[kConverterLink]->Enabled());
  f.window->LinkClick(kConverterLink);
  f.window->LinkClick(kConverterLink);
  int converters = 0;
  for (QMdiSubWindow* sub : f.window->MdiArea()->subWindowList()) {
    if (qobject_cast<tools::ConverterWindow*>(sub->widget())) ++converters;
  }
  EXPECT_EQ(converters, 1);
  EXPECT_TRUE(qobject_cast<tools::ConverterWindow*>(f.window->MdiArea()->activeSubWindow()->widget()));
  EXPECT_EQ(f.window->ActivityCell(), "Pause");
}

TEST(PanelLinkTest, TheHidTerminalLinkShowsOneTerminalThatACompileDisconnects) {
  AppFixture f("hid");
  f.window->Load();
  f.PickProcessor("16F877A");
  EXPECT_TRUE(f.window->Panel()->links[kHidTerminalLink]->Enabled());
  f.window->LinkClick(kHidTerminalLink);
  f.window->LinkClick(kHidTerminalLink);
  std::vector<tools::HidTerminalWindow*> terminals;
  for (QMdiSubWindow* sub : f.window->MdiArea()->subWindowList()) {
    if (auto* terminal = qobject_cast<tools::HidTerminalWindow*>(sub->widget())) terminals.push_back(terminal);
  }
  ASSERT_EQ(terminals.size(), 1u);
  tools::HidTerminalWindow* terminal = terminals[0];
  EXPECT_TRUE(terminal->Host().Connected());
  EXPECT_FALSE(terminal->Button(tools::HidButton::Connect)->isEnabled());
  EXPECT_TRUE(f.model->ToolOpenFlags[kHidTerminalWindow]);

  f.window->LoadNewDoc();
  f.editors->OpenBasicEditorWindow()->editor->SetText("DIM n AS BYTE\r\nn = .3\r\n");
  f.nextFile = (f.folder / "HID.mpt").string();
  ASSERT_EQ(f.window->SaveDocument(), SaveResult::Saved);
  f.window->BuildAll();
  for (const auto& box : f.messages.shown) ADD_FAILURE() << box.text;
  EXPECT_FALSE(terminal->Host().Connected());
  EXPECT_TRUE(terminal->Button(tools::HidButton::Connect)->isEnabled());
  EXPECT_FALSE(terminal->Unloaded()) << "it stays open";
}

TEST(PanelLinkTest, TheTerminalLinkOpensTheTerminalOnTheSlotsOfTheSettingsStore) {
  AppFixture f("terminal");
  f.window->Load();
  f.PickProcessor("16F877A");
  EXPECT_TRUE(f.window->Panel()->links[kTerminalLink]->Enabled());
  const auto setSlot = [](int n, const std::filesystem::path& device) {
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(LoadText(259)));
    store.setValue(QString("Terminal/Com%1").arg(n), QString::fromStdString(device.string()));
  };
  const auto terminals = [&] {
    int count = 0;
    for (QMdiSubWindow* sub : f.window->MdiArea()->subWindowList()) {
      auto* terminal = qobject_cast<tools::UsartTerminalWindow*>(sub->widget());
      if (terminal && !terminal->Unloaded()) ++count;
    }
    return count;
  };
  // No slot opens: the terminal closes, the program goes on.
  for (int n = 1; n <= 4; ++n) setSlot(n, f.folder / "none");
  f.messages.shown.clear();
  f.window->LinkClick(kTerminalLink);
  ASSERT_EQ(f.messages.shown.size(), 1u);
  EXPECT_EQ(f.messages.shown[0].text, "There are no available comm ports on this computer.");
  EXPECT_EQ(terminals(), 0);
  EXPECT_EQ(f.window->ActivityCell(), "Pause");

  tools::testing::PtyPair pair(f.folder);
  ASSERT_TRUE(pair.Started());
  setSlot(2, pair.a);
  f.window->LinkClick(kTerminalLink);
  f.window->LinkClick(kTerminalLink);
  EXPECT_EQ(terminals(), 1);
  auto* terminal = qobject_cast<tools::UsartTerminalWindow*>(f.window->MdiArea()->activeSubWindow()->widget());
  ASSERT_NE(terminal, nullptr);
  EXPECT_FALSE(terminal->ComItem(1)->isEnabled());
  EXPECT_TRUE(terminal->ComItem(2)->isEnabled());
  EXPECT_EQ(f.messages.shown.size(), 1u);
}

TEST(PanelLinkTest, ATallPanelScrollsAndAShortOneDoesNot) {
  AppFixture f("scroll");
  f.window->Load();
  LeftPanel* panel = f.window->Panel();
  panel->groups[1]->SetExpanded(true);
  panel->resize(panel->width(), 200);
  panel->Restack();
  ASSERT_FALSE(panel->scrollBar->isHidden());
  panel->scrollBar->setValue(panel->scrollBar->maximum());
  EXPECT_EQ(panel->content->y() + panel->content->height(), panel->height());
  panel->scrollBar->setValue(0);
  EXPECT_EQ(panel->content->y(), 0);

  // An arrow click moves a link's height at least; so does a wheel notch
  // over the open group (where a link passes it on), over the processor
  // list (which keeps its processor), or over the panel.
  const int linkHeight = panel->links[0]->height();
  panel->scrollBar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_LE(panel->content->y(), -linkHeight);
  const std::string processor = f.model->DeviceName;
  for (QWidget* target : {static_cast<QWidget*>(panel->groups[1]), static_cast<QWidget*>(panel->processorList),
                          static_cast<QWidget*>(panel)}) {
    panel->scrollBar->setValue(0);
    QWheelEvent wheel(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
    EXPECT_LE(panel->content->y(), -linkHeight) << target->objectName().toStdString();
  }
  EXPECT_EQ(f.model->DeviceName, processor);
  panel->scrollBar->setValue(0);

  for (int g = 0; g < 4; ++g) panel->groups[static_cast<std::size_t>(g)]->SetExpanded(false);
  panel->resize(panel->width(), 2000);
  panel->Restack();
  EXPECT_TRUE(panel->scrollBar->isHidden());
  EXPECT_EQ(panel->content->y(), 0);
  EXPECT_EQ(panel->content->height(), 2000);
}

TEST(EditorCommandsTest, WordCountCountsBlankSeparatedPiecesOfTheActiveEditor) {
  AppFixture f("word_count");
  f.window->Load();
  f.window->WordCount();
  EXPECT_TRUE(f.messages.shown.empty());  // no editor
  f.window->LoadNewDoc();
  editors::BasicEditorWindow* basic = f.editors->OpenBasicEditorWindow();
  f.Activate(basic);
  basic->editor->SetText("one two");
  f.window->WordCount();
  ASSERT_EQ(f.messages.shown.size(), 1u);
  EXPECT_EQ(f.messages.shown[0].text, "There are:\nWords: 2\nCharacters: 7\nin this document");
  EXPECT_EQ(f.messages.shown[0].title, "Word Count");
  EXPECT_EQ(f.messages.shown[0].icon, MessageIcon::Information);
}

TEST(EditorCommandsTest, FontWritesSixKeysAndACancelWritesNothing) {
  AppFixture f("font");
  f.window->Load();
  f.window->LoadNewDoc();
  f.Activate(f.editors->OpenBasicEditorWindow());
  const std::filesystem::path ini = f.UserSettingsFile("BasicEDIT.ini");
  f.nextFont.reset();
  f.window->FontCommand();
  EXPECT_FALSE(Exists(ini));

  QFont font("DejaVu Sans Mono");
  font.setPointSizeF(11);
  font.setBold(true);
  font.setUnderline(true);
  f.nextFont = font;
  f.window->FontCommand();
  const auto text = common::ReadFileBytes(ini);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text,
            "[Font]\r\nBold=True\r\nItalic=False\r\nName=DejaVu Sans Mono\r\nSize=11\r\nStrikethrough=False\r\n"
            "Underline=True\r\n");
}

}  // namespace
}  // namespace veldrano::ui

namespace veldrano::ui {
namespace {

TEST(EditorCommandsTest, MainOptionsAndColorOpenTheOptionsOfTheActiveEditorOnly) {
  AppFixture f("options");
  f.window->Load();
  ASSERT_TRUE(f.window->Action("mainoptions")->isEnabled());
  ASSERT_TRUE(f.window->Action("color")->isEnabled());
  // No editor active: nothing opens.
  f.window->Action("color")->trigger();
  EXPECT_EQ(f.editors->OpenOptionsDialog(), nullptr);
  EXPECT_EQ(f.editors->EditorKind(), "");

  f.window->LoadNewDoc();
  f.Activate(f.editors->OpenBasicEditorWindow());
  f.window->Action("color")->trigger();
  editors::EditorOptionsDialog* d = f.editors->OpenOptionsDialog();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Target(), editors::EditorTarget::Basic);
  EXPECT_EQ(d->tabs->currentIndex(), 1);
  EXPECT_EQ(d->entryList->currentRow(), 0);
  EXPECT_FALSE(d->fontList->isVisibleTo(d));
  // The dialog is active now: Main Options finds no editor and changes nothing.
  f.window->Action("mainoptions")->trigger();
  EXPECT_EQ(d->tabs->currentIndex(), 1);
  // OK writes the BASIC editor's file in the user's folder.
  d->Ok();
  EXPECT_EQ(common::GetProfileKeys(f.UserSettingsFile("BasicEDIT.ini"), "Colors").size(), 54u);
}

}  // namespace
}  // namespace veldrano::ui
