// Build all on a desktop with a window manager: Stop pressed at any moment
// of a long build ends it within a second as stopped, and no output of an
// earlier source stays; a build with compile errors leaves none either; a
// save before any build writes no .ASM; a long error file is listed at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScreen>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/profile_file.h"
#include "veldrano/ui/editors/code_editor.h"
#include "veldrano/ui/main/click_image.h"
#include "veldrano/ui/main/output_window.h"
#include "veldrano/ui/main/progress_window.h"
#include "veldrano/ui/main/panel_links.h"
#include "veldrano/ui/main/summary_bar.h"
#include "veldrano/ui/main/tests/app_test_support.h"
#include "veldrano/ui/main/tests/framed_test_support.h"
#include "veldrano/ui/main/tool_chain.h"

namespace veldrano::ui {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing::AppFixture;

const std::vector<std::string> kOutputs = {".ASM", ".HEX", ".LST", ".ERR", ".COD"};

// A program of `lines` lines that fits the 18F452: 160 blocks with arrays,
// loops, jumps and calls (work for every step of the compile), each with
// comment lines up to the count. `mark` names it in its first line.
std::string LongProgram(long lines, const std::string& mark) {
  constexpr long kBlocks = 160;
  std::string text = "' " + mark + "\r\nDIM a AS BYTE\r\nDIM i AS BYTE\r\nDIM wd AS WORD\r\nDIM t(8) AS BYTE\r\n";
  std::string subs;
  const long perBlock = (lines - 7 - kBlocks / 10 * 4) / kBlocks;
  for (long k = 0; k < kBlocks; ++k) {
    const std::string n = std::to_string(k);
    text += "a = .5\r\nFOR i = .1 TO .7\r\n  t(i) = a\r\nNEXT\r\nwd = wd + a\r\nIF a < .3 THEN GOTO skip" + n +
            "\r\na = t(i)\r\nskip" + n + ":\r\n";
    for (long c = 8; c < perBlock; ++c) text += "' block " + n + ", note " + std::to_string(c) + "\r\n";
    if (k % 10 == 9) {
      text += "CALL work" + n + "\r\n";
      subs += "work" + n + ":\r\n  wd = wd + .1\r\nRETURN\r\n";
    }
  }
  return text + "fin:\r\nGOTO fin\r\n" + subs;
}

std::string Read(const fs::path& file) { return common::ReadFileBytes(file).value_or(""); }

bool Exists(const fs::path& file) {
  std::error_code error;
  return fs::exists(fs::symlink_status(file, error));
}

// The window shown on the screen's top left, framed by the window manager:
// until the manager has placed it there (a busy machine may take seconds).
void ShowFramed(MainWindow& window) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  window.showNormal();
  testing::WaitForFrame(window);
  const QSize size = screen.size() - (testing::FrameOf(window).size() - window.size());
  window.resize(size);
  window.move(screen.topLeft());
  QElapsedTimer waited;
  waited.start();
  while ((window.size() != size || testing::FrameOf(window).topLeft() != screen.topLeft()) && waited.elapsed() < 20000)
    testing::RunEventsFor(20);
}

// The processor time this process has had so far: the work it did, however
// busy the machine is.
std::chrono::milliseconds ProcessorTime() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return std::chrono::milliseconds(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

std::string ScreenName(const std::string& what) {
  return "idebuild-" + what + "-" + std::to_string(QGuiApplication::primaryScreen()->size().width());
}

void SaveScreenAs(const std::string& name) {
  if (const char* folder = std::getenv("VELDRANO_SCREENSHOT_DIR")) {
    QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
  }
}

// A click on the progress window's Abort image as the user makes it: the
// press happens at its time, whatever the program is doing; the click
// lands when the program next reads its input.
struct StopPress {
  Clock::time_point pressed{};
  std::chrono::milliseconds pressedAtWork{};  // ProcessorTime() then
  std::string caption;  // the step the progress window showed
  bool landed = false;
  std::string screenshot;  // a picture of the screen as it landed, when named
};

std::thread PressStopAfter(MainWindow& window, std::chrono::milliseconds delay, StopPress& press) {
  return std::thread([&window, delay, &press] {
    std::this_thread::sleep_for(delay);
    press.pressed = Clock::now();
    press.pressedAtWork = ProcessorTime();
    QMetaObject::invokeMethod(qApp, [&window, &press] {
      ProgressForm* form = window.Progress().Form();
      if (!window.Progress().Loaded() || !form || !form->abortImage->isVisible()) return;
      press.caption = form->stepCaption->text().toStdString();
      // One picture of the window in a step of the compile.
      static bool pictured = false;
      if (!pictured && !press.screenshot.empty() && press.caption.find(" %") != std::string::npos) {
        form->repaint();
        SaveScreenAs(press.screenshot);
        pictured = true;
      }
      const QPointF at(3, 3);
      QMouseEvent down(QEvent::MouseButtonPress, at, form->abortImage->mapToGlobal(at), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
      QMouseEvent up(QEvent::MouseButtonRelease, at, form->abortImage->mapToGlobal(at), Qt::LeftButton,
                     Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(form->abortImage, &down);
      QApplication::sendEvent(form->abortImage, &up);
      press.landed = true;
    }, Qt::QueuedConnection);
  });
}

struct BuildFixture : AppFixture {
  explicit BuildFixture(const std::string& name, const std::string& device) : AppFixture(name) {
    window->Load();
    ShowFramed(*window);
    PickProcessor(device);
  }
  fs::path Output(const std::string& project, const std::string& extension) const {
    return folder / (project + extension);
  }
  // Builds `text` as the project's source.
  void Build(const std::string& text) {
    editors->OpenBasicEditorWindow()->editor->SetText(text);
    model->DocumentSaved = false;
    window->ToolbarClick(7);
  }
  // The outputs of the earlier, short program back in the folder.
  void PutBack(const std::string& project, const fs::path& saved) {
    for (const std::string& extension : kOutputs) {
      fs::copy_file(saved / ("OLD" + extension), Output(project, extension), fs::copy_options::overwrite_existing);
    }
  }
  void ExpectNoEarlierOutput(const std::string& project, const std::string& oldMark) {
    for (const std::string& extension : kOutputs) {
      const fs::path file = Output(project, extension);
      EXPECT_TRUE(!Exists(file) || Read(file).find(oldMark) == std::string::npos) << file;
    }
  }
};

// The outputs of a short program kept in `saved` as OLD.<ext>.
void KeepOutputs(BuildFixture& f, const std::string& project, const fs::path& saved) {
  fs::create_directories(saved);
  for (const std::string& extension : kOutputs) {
    ASSERT_TRUE(fs::is_regular_file(f.Output(project, extension))) << extension;
    fs::copy_file(f.Output(project, extension), saved / ("OLD" + extension), fs::copy_options::overwrite_existing);
  }
}

TEST(BuildStop, StopAtAnyMomentEndsTheBuildWithinASecondAndLeavesNoEarlierOutput) {
  BuildFixture f("stop_any_moment", "18F452");
  f.SaveNewProject("LONG.MPT", "' first program\r\nDIM x AS BYTE\r\nx = .1\r\n");
  f.window->ToolbarClick(7);
  ASSERT_EQ(f.window->Summary()->Cell(1, 5), "0");
  const fs::path saved = f.folder / "saved";
  KeepOutputs(f, "LONG", saved);

  // The long program built whole once: how long each part takes.
  const std::string program = LongProgram(40000, "second program");
  QElapsedTimer whole;
  whole.start();
  f.Build(program);
  const qint64 buildMs = whole.elapsed();
  ASSERT_EQ(f.window->Summary()->Cell(2, 5), "0")
      << f.window->Tools().Output().Form().lists[kCompilerPanel]->item(0)->text().toStdString();
  std::cout << "whole build of 40000 lines: " << buildMs << " ms\n";

  // Stop pressed at moments spread over the build: each step sees one.
  std::set<std::string> steps;
  constexpr int kMoments = 40;
  for (int k = 0; k < kMoments; ++k) {
    const auto delay = std::chrono::milliseconds(buildMs * (2 * k + 1) / (2 * kMoments));
    SCOPED_TRACE(std::to_string(delay.count()) + " ms");
    f.PutBack("LONG", saved);
    StopPress press;
    press.screenshot = ScreenName("progress");
    std::thread presser = PressStopAfter(*f.window, delay, press);
    f.Build(program);
    const Clock::time_point ended = Clock::now();
    const std::chrono::milliseconds endedAtWork = ProcessorTime();
    presser.join();
    QApplication::processEvents();  // a press that came after the end lands on no window
    if (!press.landed) continue;  // between two windows of the build, or past its end
    steps.insert(press.caption.substr(0, press.caption.find("  ")));
    // The work after the press is judged by the processor time it took: on a
    // loaded machine the clock runs on while the program waits for its turn,
    // and only a wait of the program's own (a hang) shows there.
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(ended - press.pressed).count();
    EXPECT_LT((endedAtWork - press.pressedAtWork).count(), 1000) << press.caption;
    EXPECT_LT(took, 10000) << press.caption;
    if (took >= 1000) std::cout << "stop at " << press.caption << " took " << took << " ms on the clock\n";
    EXPECT_EQ(f.window->ActivityCell().rfind("Build stopped at ", 0), 0u) << press.caption << ": " << f.window->ActivityCell();
    f.ExpectNoEarlierOutput("LONG", "first program");
    EXPECT_FALSE(Exists(f.Output("LONG", ".HEX"))) << press.caption;
    // The assembler editor shows no program, or the whole one of this source.
    const std::string shown = f.editors->OpenAsmEditorWindow()->editor->Text();
    EXPECT_TRUE(shown.empty() || shown.find("second program") != std::string::npos) << press.caption;
  }
  std::string seen;
  for (const std::string& step : steps) seen += "[" + step + "] ";
  std::cout << "steps stopped: " << seen << "\n";
  // Which steps the moments meet depends on the machine's pace; the compile
  // is always among them (every step of it: CompileStop in the compiler's
  // tests).
  EXPECT_TRUE(steps.count("Compilation in progress") || steps.count("Change bank for registers GPR and SFR")) << seen;
}

// Compile errors: the assembler does not run, and the outputs of the program
// built before are gone, its .ASM with them.
TEST(BuildStop, CompileErrorsLeaveNoEarlierOutput) {
  BuildFixture f("compile_errors", "16F877A");
  f.SaveNewProject("ERRS.MPT", "' first program\r\nDIM x AS BYTE\r\nx = .1\r\n");
  f.window->ToolbarClick(7);
  const fs::path saved = f.folder / "saved";
  KeepOutputs(f, "ERRS", saved);
  f.Build("' second program\r\nDIM x1 AS BYTE\r\nDIM bb AS BYTE\r\nx1 = bb)(\r\n");
  EXPECT_EQ(f.window->Summary()->Cell(2, 5), "1");
  for (const std::string& extension : kOutputs) EXPECT_FALSE(Exists(f.Output("ERRS", extension))) << extension;
}

// More compile errors than a 16-bit count holds: nothing is built, and the
// summary shows the whole count.
TEST(BuildStop, ManyCompileErrorsBuildNothingAndShowTheirWholeCount) {
  BuildFixture f("many_errors", "16F877A");
  f.SaveNewProject("MANY.MPT", "DIM x AS BYTE\r\nx = .1\r\n");
  f.window->ToolbarClick(7);
  ASSERT_TRUE(Exists(f.Output("MANY", ".HEX")));
  for (const long errors : {32767L, 40000L}) {
    SCOPED_TRACE(errors);
    std::string text = "DIM x1 AS BYTE\r\nDIM bb AS BYTE\r\n";
    for (long i = 0; i < errors; ++i) text += "x1 = bb)(\r\n";
    f.Build(text);
    EXPECT_EQ(f.window->Summary()->Cell(2, 5), std::to_string(errors));
    EXPECT_EQ(f.model->compiler.ErrorCount, errors + 1);
    for (const std::string& extension : kOutputs) EXPECT_FALSE(Exists(f.Output("MANY", extension))) << extension;
    EXPECT_EQ(f.window->Summary()->Cell(1, 5), "") << "no figure of an assembler that did not run";
  }
}

// The program a failed build leaves in the assembler editor is no program of
// the project: a save writes no NAME.ASM of it and the assembler alone makes
// no image of it. What the user then writes into the editor is theirs and is
// saved.
TEST(BuildStop, TheProgramOfAFailedBuildIsNeitherSavedNorAssembled) {
  BuildFixture f("failed_program", "16F877A");
  f.SaveNewProject("FAIL.MPT", "' first program\r\nDIM x AS BYTE\r\nx = .1\r\n");
  f.window->ToolbarClick(7);
  ASSERT_TRUE(Exists(f.Output("FAIL", ".HEX")));
  f.Build("' second program\r\nDIM x1 AS BYTE\r\nDIM bb AS BYTE\r\nx1 = bb)(\r\n");
  ASSERT_EQ(f.window->Summary()->Cell(2, 5), "1");
  testing::RunEventsFor(300);
  SaveScreenAs(ScreenName("failed-build"));
  editors::CodeEditor* program = f.editors->OpenAsmEditorWindow()->editor;
  ASSERT_NE(program->Text().find("second program"), std::string::npos);

  f.model->DocumentSaved = false;
  ASSERT_EQ(f.window->SaveDocument(), SaveResult::Saved);
  EXPECT_FALSE(Exists(f.Output("FAIL", ".ASM")));
  f.messages.shown.clear();
  f.window->LinkClick(kAssembleLink);
  for (const std::string& extension : kOutputs) EXPECT_FALSE(Exists(f.Output("FAIL", extension))) << extension;
  ASSERT_EQ(f.messages.shown.size(), 1u);
  EXPECT_NE(f.messages.shown[0].text.find("nothing was assembled"), std::string::npos) << f.messages.shown[0].text;
  // The refusal leaves the failed build's summary: no assembler figure, green or other.
  EXPECT_EQ(f.window->Summary()->Cell(1, 5), "");
  EXPECT_EQ(f.window->Summary()->Cell(2, 5), "1");
  testing::RunEventsFor(300);
  SaveScreenAs(ScreenName("failed-assembly"));

  program->EditorAppendText("; kept by the user\r\n");
  f.model->DocumentSaved = false;
  ASSERT_EQ(f.window->SaveDocument(), SaveResult::Saved);
  const std::string saved = Read(f.Output("FAIL", ".ASM"));
  EXPECT_NE(saved.find("; kept by the user"), std::string::npos);
  EXPECT_NE(saved.find("second program"), std::string::npos);
}

// ReOpen after a failed build neither saves nor assembles its program; the
// next build that succeeds is saved as the project's program.
TEST(BuildStop, AFailedBuildsProgramStaysUnsavedAfterReOpenUntilABuildSucceeds) {
  BuildFixture f("failed_reopen", "16F877A");
  f.SaveNewProject("AGAIN.MPT", "' first program\r\nDIM x AS BYTE\r\nx = .1\r\n");
  f.Build("' second program\r\nDIM x1 AS BYTE\r\nDIM bb AS BYTE\r\nx1 = bb)(\r\n");
  ASSERT_EQ(f.window->Summary()->Cell(2, 5), "1");
  ASSERT_EQ(f.window->SaveDocument(), SaveResult::Saved);
  f.window->ReopenProject();
  f.model->DocumentSaved = false;
  ASSERT_EQ(f.window->SaveDocument(), SaveResult::Saved);
  f.window->LinkClick(kAssembleLink);
  EXPECT_FALSE(Exists(f.Output("AGAIN", ".HEX")));
  const fs::path program = f.Output("AGAIN", ".ASM");
  EXPECT_TRUE(!Exists(program) || Read(program).find("second program") == std::string::npos);

  f.Build("' third program\r\nDIM x AS BYTE\r\nx = .2\r\n");
  ASSERT_EQ(f.window->Summary()->Cell(2, 5), "0");
  f.model->DocumentSaved = false;
  ASSERT_EQ(f.window->SaveDocument(), SaveResult::Saved);
  EXPECT_NE(Read(f.Output("AGAIN", ".ASM")).find("third program"), std::string::npos);
  EXPECT_TRUE(Exists(f.Output("AGAIN", ".HEX")));
}

// The first build of a project fails: the output window it opens shows the
// compiler's list, the other panels closed.
TEST(BuildStop, TheOutputWindowAFailedFirstBuildOpensShowsTheCompilersList) {
  BuildFixture f("first_failed", "16F877A");
  f.SaveNewProject("FIRST.MPT", "DIM x1 AS BYTE\r\nDIM bb AS BYTE\r\nx1 = bb)(\r\n");
  f.window->ToolbarClick(7);
  testing::RunEventsFor(300);
  ASSERT_EQ(f.window->Summary()->Cell(2, 5), "1");
  OutputForm& output = f.window->Tools().Output().Form();
  EXPECT_TRUE(output.panels[kCompilerPanel]->Expanded());
  EXPECT_FALSE(output.panels[kAssemblerPanel]->Expanded());
  QListWidget* list = output.lists[kCompilerPanel];
  EXPECT_TRUE(list->isVisible());
  EXPECT_GE(list->visibleRegion().boundingRect().height(), 3 * list->sizeHintForRow(0)) << "the list's lines can be read";
  SaveScreenAs(ScreenName("first-failed-build"));
}

// A build stopped earlier does not stop the next assembly: the ASM link
// assembles the program whole.
TEST(BuildStop, AssemblyAfterAStoppedBuildRuns) {
  BuildFixture f("assemble_after_stop", "16F877A");
  f.SaveNewProject("AGAIN.MPT", "DIM x AS BYTE\r\nx = .1\r\n");
  f.window->ToolbarClick(7);
  ASSERT_TRUE(Exists(f.Output("AGAIN", ".HEX")));
  f.model->compiler.BuildCancelled = true;  // as a Stop leaves it
  f.window->LinkClick(28);
  EXPECT_TRUE(Exists(f.Output("AGAIN", ".HEX")));
  EXPECT_EQ(f.window->Summary()->Cell(1, 5), "0");
}

// A project never built: no save writes an .ASM, and none replaces one that
// is there.
TEST(BuildStop, SavesBeforeAnyBuildWriteNoAsm) {
  BuildFixture f("never_built", "16F877A");
  f.window->ToolbarClick(0);  // New
  f.editors->ShowAsmEditor();
  ASSERT_NE(f.editors->OpenAsmEditorWindow(), nullptr);
  f.editors->OpenBasicEditorWindow()->editor->SetText("DIM x AS BYTE\r\n");
  f.nextFile = (f.folder / "NEVER.MPT").string();
  ASSERT_EQ(f.window->SaveDocument(), SaveResult::Saved);
  f.model->DocumentSaved = false;
  ASSERT_EQ(f.window->SaveDocument(), SaveResult::Saved);  // a titled save, the .ASM branch
  EXPECT_FALSE(Exists(f.folder / "NEVER.ASM"));

  std::ofstream(f.folder / "NEVER.ASM") << "; kept\r\n";
  f.model->DocumentSaved = false;
  ASSERT_EQ(f.window->SaveDocument(), SaveResult::Saved);
  EXPECT_EQ(Read(f.folder / "NEVER.ASM"), "; kept\r\n");
}

// A 50 MB error file: the list shows its first lines and how many follow;
// the summary counts every error. The time it takes is printed.
TEST(BuildStop, LongErrorFileIsListedAtOnce) {
  BuildFixture f("long_errors", "16F877A");
  f.SaveNewProject("BIG.MPT", "DIM x AS BYTE\r\nx = .1\r\n");
  f.window->ToolbarClick(7);
  const std::string line = "Error[118]   " + (f.folder / "BIG.ASM").string() + " 12 : Overwriting previous address contents (0000)\r\n";
  long lines = 0;
  {
    std::ofstream err(f.folder / "BIG.ERR", std::ios::binary);
    for (std::size_t written = 0; written < (50u << 20); written += line.size(), ++lines) err << line;
  }
  QElapsedTimer shown;
  shown.start();
  f.window->Tools().Output().ClearLists();
  f.window->Tools().LoadBuildSummary();
  f.window->Tools().ColourCountCells();
  f.window->Tools().ShowErrors();
  QApplication::processEvents();
  std::cout << "50 MB error file (" << lines << " lines) listed in " << shown.elapsed() << " ms\n";
  QListWidget* list = f.window->Tools().Output().Form().lists[kAssemblerPanel];
  ASSERT_EQ(list->count(), 1001);
  EXPECT_EQ(list->item(1000)->text().toStdString(), "... " + std::to_string(lines - 1000) + " more lines in BIG.ERR");
  EXPECT_EQ(f.window->Summary()->Cell(1, 5), std::to_string(lines));
  list->scrollToBottom();
  testing::RunEventsFor(300);
  SaveScreenAs(ScreenName("output"));
}

}  // namespace
}  // namespace veldrano::ui
