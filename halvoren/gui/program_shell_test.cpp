// One run under the windows: the result line and colour, the counts, quiet
// and non-quiet ends, Cancel and the close box, and the dialog's settings.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "halvoren/gui/gui_test_support.h"
#include "halvoren/gui/program_shell.h"

namespace halvoren::gui {
namespace {

using testing::App;
using testing::ScratchFolder;

// Four lines, END included; the line count in the ObservedRun test rests on this.
constexpr const char* kGoodSource = " processor 16F84A\n nop\n nop\n end\n";
// The second operand of movlw is what makes the one error that the tests count in these three
// lines.
constexpr const char* kBadSource = " processor 16F84A\n movlw 1,2\n end\n";

// Members are built in the order they are declared, so dir, boxes and ends exist before
// MakeShell() uses them, and the shell is destroyed before them. Keep shell last.
struct ShellTest : ::testing::Test, testing::AppFirst {

  ScratchFolder dir;
  RecordingMessageBoxes boxes;
  std::vector<int> ends;
  std::unique_ptr<ProgramShell> shell = MakeShell();

  // Reads and writes the same scratch file, so a test can prepare the settings or look at what was
  // saved. endProgram only records the code, so the test goes on after the program's end;
  // quietDelayMs keeps its default of 500.
  std::unique_ptr<ProgramShell> MakeShell() {
    ShellSetup setup;
    setup.settingsReadPath = [this] { return dir.Path() / "TOVIN.INI"; };
    setup.settingsWritePath = [this] { return dir.Path() / "TOVIN.INI"; };
    setup.boxes = &boxes;
    setup.endProgram = [this](int code) { ends.push_back(code); };
    return std::make_unique<ProgramShell>(setup);
  }
  std::string Source(const char* name, const char* text) { return dir.Write(name, text).string(); }
  QString Result() { return shell->Progress().CurrentOperation->text(); }
  QColor Bar() { return shell->Progress().ProgressBar->ForeColor(); }
  // Runs the event loop until the program ends (at most `limitMs`).
  void WaitForEnd(int limitMs = 5000) {
    // When the limit passes, the wait just returns; the caller's check of ends then fails the
    // test.
    QElapsedTimer clock;
    clock.start();
    while (ends.empty() && clock.elapsed() < limitMs) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  }
};

TEST_F(ShellTest, ResultLineColourAndExitCodeTellHowTheRunEnded) {
  struct Case {
    const char* source;  // nullptr: the file is missing
    const char* result;
    QColor bar;
    int exitCode;
    const char* box;
  };
  const Case cases[] = {
      {kGoodSource, "Assembly Successful.", QColor(0, 255, 0), 0, nullptr},
      {kBadSource, "Errors Found.", QColor(255, 0, 0), 1, nullptr},
      {nullptr, "Assembler Error.", QColor(255, 0, 0), 1, "DOS Error: File not found."},
  };
  for (const Case& c : cases) {
    ends.clear();
    boxes.errors.clear();
    // A new shell for each case, because finished_ stays true after OK and would make a second
    // CloseAndExit do nothing.
    shell = MakeShell();
    const std::string source = c.source ? Source("T.ASM", c.source) : (dir.Path() / "NONE.ASM").string();
    shell->StartCommandLineMode("halvoren " + source);
    EXPECT_EQ(Result(), c.result);
    EXPECT_EQ(Bar(), c.bar);
    EXPECT_EQ(shell->ExitCode(), c.exitCode);
    EXPECT_EQ(shell->Progress().ProgressBar->Progress(), 100);
    EXPECT_TRUE(shell->Progress().OK->isVisible()) << "not quiet: OK waits";
    EXPECT_TRUE(ends.empty());
    if (c.box) {
      EXPECT_EQ(boxes.errors, std::vector<std::string>{c.box});
    }
    // Goes through okClicked and CloseAndExit to EndProgram, which hands the stored exit code to
    // the recorder.
    shell->Progress().OK->click();
    EXPECT_EQ(ends, std::vector<int>{c.exitCode}) << c.result;
  }
}

TEST_F(ShellTest, CountsAreShownAfterTheRun) {
  shell->StartCommandLineMode("halvoren " + Source("T.ASM", kBadSource));
  TFormProgress& p = shell->Progress();
  EXPECT_EQ(p.NumErrors->text(), "1");
  EXPECT_EQ(p.NumLines->text(), "3");
  // ClearCounts left these labels blank, so any text at all shows that ShowCounts reached them.
  EXPECT_FALSE(p.NumWarnings->text().isEmpty());
  EXPECT_FALSE(p.NumMessMask->text().isEmpty());
}

TEST_F(ShellTest, QuietRunEndsHalfASecondAfterTheResultWithoutOk) {
  QElapsedTimer clock;
  // Started before the run, so the time measured covers the run and the whole quiet delay; the
  // check below is a lower bound only.
  clock.start();
  shell->StartCommandLineMode("halvoren /q " + Source("T.ASM", kGoodSource));
  EXPECT_EQ(Result(), "Assembly Successful.");
  EXPECT_FALSE(shell->Progress().OK->isVisible());
  EXPECT_FALSE(shell->Progress().Help->isVisible());
  // The quiet timer is started after the run's last pump, so it can't fire until WaitForEnd runs
  // the event loop.
  EXPECT_TRUE(ends.empty());
  WaitForEnd();
  EXPECT_GE(clock.elapsed(), 500);
  EXPECT_EQ(ends, std::vector<int>{0});
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "TOVIN.INI")) << "command-line mode keeps no settings";
}

TEST_F(ShellTest, CancelAndTheCloseBoxStopTheRunBetweenLines) {
  for (bool viaClose : {false, true}) {
    ends.clear();
    shell = MakeShell();
    TFormProgress& p = shell->Progress();
    // Queued before the run starts, and delivered by the first ProcessEvents pump, when running_
    // is already true. The click or close therefore only sets cancelRequested_, and the run stops
    // at its first line.
    QTimer::singleShot(0, &p, [&p, viaClose] { viaClose ? (void)p.close() : p.Cancel->click(); });
    shell->StartCommandLineMode("halvoren " + Source("T.ASM", kGoodSource));
    EXPECT_EQ(Result(), "User Abort.");
    EXPECT_EQ(Bar(), QColor(255, 0, 0));
    EXPECT_EQ(shell->ExitCode(), 1);
    EXPECT_TRUE(ends.empty()) << "not quiet: the result waits for OK";
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "T.HEX"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "T.COD"));
    // The error file was closed: it can be removed and rewritten.
    EXPECT_TRUE(std::filesystem::remove(dir.Path() / "T.ERR"));
    // The same close now finds running_ false, so ProgressClosed ends the program with the stored
    // code 1.
    p.close();  // after the run the close box ends the program
    EXPECT_EQ(ends, std::vector<int>{1});
  }
}

TEST_F(ShellTest, QuietRunClosedDuringTheRunEndsWithOneAfterTheHalfSecond) {
  TFormProgress& p = shell->Progress();
  // Closing during the run doesn't end the program by itself: it sets the cancel flag, and the
  // quiet timer ends the program later, so ends gets a single entry.
  QTimer::singleShot(0, &p, [&p] { p.close(); });
  shell->StartCommandLineMode("halvoren /q " + Source("T.ASM", kGoodSource));
  EXPECT_EQ(Result(), "User Abort.");
  EXPECT_TRUE(ends.empty());
  WaitForEnd();
  EXPECT_EQ(ends, std::vector<int>{1});
}

TEST_F(ShellTest, OverLongSourceNameEndsAtOnceWithoutResult) {
  shell->StartDialogMode();
  // 5 + 70 + 4 = 79 characters, over the limit of 62 named in the message.
  shell->Main().SourceFile->setText(QString::fromStdString("/tmp/" + std::string(70, 'a') + ".asm"));
  shell->Main().Assemble->click();
  EXPECT_EQ(boxes.errors, std::vector<std::string>{"Source file path may not exceed 62 characters"});
  EXPECT_EQ(ends, std::vector<int>{1});
  // RunAssembler returns before it sets a result line, so the label stays as ClearCounts left it.
  EXPECT_TRUE(Result().isEmpty());
}

// The test never touches the save box, so the file found at the end also shows that the box starts
// ticked when there are no saved settings.
TEST_F(ShellTest, DialogRunAssemblesTheChosenFileAndSavesTheSettingsAtTheEnd) {
  const std::string source = Source("T.ASM", kGoodSource);
  shell->StartDialogMode();
  TFormMain& main = shell->Main();
  EXPECT_TRUE(main.isVisible());
  main.SourceFile->setText(QString::fromStdString(source));
  main.CrossReferenceFile->click();
  main.Assemble->click();
  EXPECT_FALSE(main.isVisible());
  EXPECT_EQ(Result(), "Assembly Successful.");
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "T.HEX"));
  // Settings are written by CloseAndExit, not when the run starts or finishes, so the file appears
  // only after the OK click below.
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "TOVIN.INI"));
  shell->Progress().OK->click();
  EXPECT_EQ(ends, std::vector<int>{0});
  const DialogSettings saved = LoadDialogSettings(dir.Path() / "TOVIN.INI");
  EXPECT_EQ(saved.sourceFile, source);
  EXPECT_TRUE(saved.xrefFile);
}

TEST_F(ShellTest, ExitAndCloseSaveTheSettingsOnlyWhenTheBoxIsTicked) {
  struct Case {
    bool ticked;
    bool viaClose;
  };
  for (const Case c : {Case{true, false}, Case{true, true}, Case{false, false}}) {
    // The folder is shared by all cases; a file left by the one before would be loaded at the
    // start and would also spoil the check that an unticked box writes nothing.
    std::filesystem::remove(dir.Path() / "TOVIN.INI");
    ends.clear();
    shell = MakeShell();
    shell->StartDialogMode();
    shell->Main().TabSize->setValue(17);
    shell->Main().SaveSettingsCheck->setChecked(c.ticked);
    c.viaClose ? (void)shell->Main().close() : shell->Main().Exit->click();
    // No run has taken place, so exitCode_ still has its initial 0.
    EXPECT_EQ(ends, std::vector<int>{0});
    EXPECT_EQ(std::filesystem::exists(dir.Path() / "TOVIN.INI"), c.ticked);
    if (c.ticked) {
      EXPECT_EQ(LoadDialogSettings(dir.Path() / "TOVIN.INI").tabSize, 17);
    }
  }
}

TEST_F(ShellTest, DialogStartsFromTheSavedSettings) {
  dir.Write("TOVIN.INI", "[HALVOREN]\r\nProcessor=16F84A\r\nRadix=3\r\nTop=50\r\nLeft=60\r\n");
  shell->StartDialogMode();
  EXPECT_EQ(shell->Main().Processor->currentText(), "16F84A");
  EXPECT_EQ(shell->Main().DefaultRadix->ItemIndex(), 3);
  // Left is the x and Top the y, so Top=50 and Left=60 give the point (60, 50).
  EXPECT_EQ(shell->Main().pos(), QPoint(60, 50));
}

TEST_F(ShellTest, ProgressHelpOpensTheFaqPage) {
  shell->StartCommandLineMode("halvoren " + Source("T.ASM", kGoodSource));
  // Moves the dialog off the FAQ first, so that index 6 below can only come from the Help click.
  shell->HelpDlg().ShowPage(1);
  // The click doesn't return while help_->exec() is running its own event loop, so the checks are
  // queued beforehand and run inside it. accept() closes the dialog; without it the test would
  // hang.
  QTimer::singleShot(0, &shell->HelpDlg(), [this] {
    EXPECT_EQ(shell->HelpDlg().Notebook->currentIndex(), 6);
    EXPECT_EQ(shell->HelpDlg().TabSet->currentIndex(), 6);
    shell->HelpDlg().accept();
  });
  shell->Progress().Help->click();
  EXPECT_TRUE(ends.empty());
}

// Stands in for the windows. The counts start at -1, which tells "never shown" from a real 0, and
// stopAt at -1 is never reached because polls counts up from 1.
struct RecordingObserver : RunObserver {
  std::vector<std::string> operations;
  std::vector<std::pair<std::string, int>> progress;
  RunCounts counts{-1, -1, -1, -1, -1, -1};
  int polls = 0;
  int stopAt = -1;
  void SetOperation(const std::string& text) override { operations.push_back(text); }
  void SetCurrentFile(const std::string& name) override { progress.emplace_back(name, -1); }
  // Needs a SetCurrentFile before it, as back() on an empty vector is undefined;
  // WindowWatch::FileProgress calls the two in that order.
  void SetProgress(int percent) override { progress.back().second = percent; }
  void ShowCounts(const RunCounts& c) override { counts = c; }
  bool ProcessEvents() override { return ++polls == stopAt; }
};

TEST(ObservedRun, ReportsEachPassTheListedFileAndTheCounts) {
  ScratchFolder dir;
  RecordingMessageBoxes boxes;
  RecordingObserver observer;
  const auto source = dir.Write("T.ASM", kGoodSource);
  const ObservedRunResult r = RunObservedAssembly("halvoren " + source.string(), "", boxes, observer);
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.exitCode, 0);
  // One entry per text although LineDone comes after every line, since WindowWatch::Show drops a
  // text that is already shown.
  EXPECT_EQ(observer.operations,
            (std::vector<std::string>{"Building symbol table...", "Assembling...", "Building files..."}));
  ASSERT_FALSE(observer.progress.empty());
  EXPECT_EQ(observer.progress.back(), (std::pair<std::string, int>{"T.ASM", 100}));
  EXPECT_EQ(observer.counts.errors, 0);
  // The source's four lines count once, not once for each pass.
  EXPECT_EQ(observer.counts.lines, 4);
}

TEST(ObservedRun, StopInPassOneSkipsPassTwoAndShowsNoCounts) {
  ScratchFolder dir;
  RecordingMessageBoxes boxes;
  RecordingObserver observer;
  // Asks to stop at the first poll, which comes after the first line of pass 1.
  observer.stopAt = 1;
  const auto source = dir.Write("T.ASM", kGoodSource);
  const ObservedRunResult r = RunObservedAssembly("halvoren /q " + source.string(), "", boxes, observer);
  EXPECT_EQ(r.result, -1);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.userAbort);
  EXPECT_TRUE(r.quiet);
  // A second poll would mean that another line was processed after the stop.
  EXPECT_EQ(observer.polls, 1);
  EXPECT_EQ(observer.operations, std::vector<std::string>{"Building symbol table..."});
  // Still the starting value: FatalStop kept RunObservedAssembly from calling ShowCounts.
  EXPECT_EQ(observer.counts.errors, -1);
}

}  // namespace
}  // namespace halvoren::gui
