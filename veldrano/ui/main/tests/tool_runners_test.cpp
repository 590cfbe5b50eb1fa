// The assembler runner with the built Halvoren, the build summary in the
// main window's grid, and the programming tool runner with a stand-in tool.
#include <gtest/gtest.h>

#include <QAction>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QElapsedTimer>
#include <QTableWidget>
#include <QTimer>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/profile_file.h"
#include "veldrano/base/clock.h"
#include "veldrano/base/message_box.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/ui/controls/x_frame.h"
#include "veldrano/toolchain/build_summary.h"
#include "veldrano/ui/main/output_window.h"
#include "veldrano/ui/main/programmer_runner.h"
#include "veldrano/ui/main/assembler_runner.h"
#include "veldrano/ui/main/click_image.h"
#include "veldrano/ui/main/progress_window.h"
#include "veldrano/ui/main/summary_bar.h"
#include "veldrano/ui/main/tests/test_support.h"
#include "veldrano/ui/main/tests/tool_test_support.h"
#include "veldrano/ui/main/tool_chain.h"

namespace veldrano::ui {
namespace {

namespace fs = std::filesystem;

// Both this path and the binary folder's come from build definitions, so the tests run from
// whatever working directory they are started in.
const fs::path kFixtures = fs::path(VELDRANO_SOURCE_DIR) / "veldrano/ui/main/tests/fixtures";
// The assembler output files the tool-chain readers are tested on.
const fs::path kErrorFiles = fs::path(VELDRANO_SOURCE_DIR) / "veldrano/toolchain/testdata";
const fs::path kHalvoren = fs::path(VELDRANO_BINARY_DIR) / "halvoren/halvoren";

// The error_code overload reports a path that cannot be examined as missing instead of throwing
// out of the test.
bool Exists(const fs::path& p) {
  std::error_code error;
  return fs::exists(p, error);
}

// Sends a press and then a release straight to the widget. sendEvent returns after the handlers
// have run, so the effect of the click is there when Click returns. The release reports no held
// buttons, as Qt does for a real one.
void Click(QWidget* target, QPoint at) {
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }
}

// Each test gets its own ToolChain over a model, fake editors, a message box that records what it
// is shown, and a fixed clock. The programs are looked for in programFolder and the outputs go to
// project. Neither program is installed at first, so a test that needs one installs it, and a test
// without it sees the "not found" path.
class ToolChainTest : public ::testing::Test {
 protected:
  ToolChainTest() {
    area.resize(900, 600);
    area.show();
    // Halvoren takes source paths of at most 62 characters.
    programFolder = testing::ScratchFolder("h" + std::to_string(::getpid()));
    // The process id in the folder name keeps test processes that run at the same time apart.
    project = testing::ScratchFolder("p" + std::to_string(::getpid()));
    tools = std::make_unique<ToolChain>(model, area, summary, messages, clock, programFolder);
    // FakeEditors implements both interfaces, so the same object serves as navigator and as access
    // to the assembler text.
    tools->ConnectEditors(&editors, &editors);
    model.DeviceName = "16F84A";
    model.OscillatorHz = "4000000";
    model.ProjectPath = (project / "DEMO.MPT").string();
    editors.basicLabel = model.ProjectPath;
  }
  // The tool chain works on references to the area, the model, the messages and the clock, so it
  // has to end while those members still exist.
  ~ToolChainTest() override { tools.reset(); }
  static const char* Name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }
  void InstallHalvoren() { fs::create_symlink(kHalvoren, programFolder / "halvoren"); }
  void InstallStandIn() { fs::copy_file(kFixtures / "vosket_standin.sh", programFolder / "vosket"); }
  std::string Cell(int row, int column) { return summary.Cell(row, column); }
  QColor CellColor(int row, int column) { return summary.summaryGrid->item(row, column)->background().color(); }
  // Returns the assembler's list as text, or nothing while the output window has not been loaded,
  // so a test can check for "no lines" before there is a form. Index 1 is the assembler's list;
  // index 0 is the compiler's.
  std::vector<std::string> AssemblerList() {
    std::vector<std::string> lines;
    if (!tools->Output().Loaded()) return lines;
    QListWidget* list = tools->Output().Form().lists[1];
    for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
    return lines;
  }

  // Declared first because members are built in order and the widgets below need an application
  // object to exist.
  QApplication& app = testing::App();
  QMdiArea area;
  SummaryBar summary;
  ProjectModel model;
  MemoryMessageBox messages;
  FixedClock clock{DateTime{2023, 11, 14, 22, 13, 20}};
  testing::FakeEditors editors;
  fs::path programFolder, project;
  std::unique_ptr<ToolChain> tools;
};

// A full run with the real assembler: the outputs appear beside the source, and the summary is
// read from them afterwards. AssembleProject only makes the files; LoadBuildSummary and
// ColourCountCells fill and colour the grid, in that order, since the colours follow the counts.
TEST_F(ToolChainTest, AssemblesWithHalvorenAndShowsTheSummary) {
  ASSERT_TRUE(Exists(kHalvoren)) << "build the halvoren target first";
  InstallHalvoren();
  model.device.DataMemoryTotal = 68;
  model.device.ProgramMemoryBytes = 1792;
  model.compiler.ErrorCount = 1;
  model.compiler.MessageCount = 1;
  std::string program = "\tprocessor 16F84A\r\n\torg 0\r\n";
  // 59 pairs are 118 words; the nop and the goto below bring the program to 120.
  for (int i = 0; i < 59; ++i) program += "\tmovlw 0x05\r\n\tmovwf 0x20\r\n";
  program += "\tnop\r\n\tgoto $\r\n\tend\r\n";
  editors.asmText = program;
  // Stale outputs of an earlier run go before the assembler starts.
  std::ofstream(project / "DEMO.LST") << "Program Memory Words Used: 999\r\n";

  tools->AssembleProject();
  EXPECT_TRUE(messages.shown.empty()) << messages.shown[0].text;
  EXPECT_EQ(editors.asmLabel, (project / "DEMO.ASM").string());
  EXPECT_EQ(editors.includeReloads, 1);
  for (const char* name : {"DEMO.ASM", "DEMO.HEX", "DEMO.LST", "DEMO.ERR"}) EXPECT_TRUE(Exists(project / name)) << name;

  tools->LoadBuildSummary();
  tools->ColourCountCells();
  EXPECT_EQ(Cell(2, 2), "120");  // 120 of the 16F84A's 1024 words
  // 120 of 1024 words is 11.7 percent, shown as a whole number.
  EXPECT_EQ(Cell(2, 3), "12");
  EXPECT_EQ(Cell(1, 5), "0");
  EXPECT_EQ(Cell(1, 7), "0 reported,     0 suppressed");
  EXPECT_EQ(Cell(2, 1), "1792");
  EXPECT_EQ(CellColor(1, 5), QColor(0x80, 0xFF, 0x80));
  EXPECT_TRUE(AssemblerList().empty());
}

// The source jumps to a label that does not exist, which gives exactly one error to follow into
// the list, the count and the colour.
TEST_F(ToolChainTest, AssemblerErrorsReachTheListTheCountAndTheColours) {
  ASSERT_TRUE(Exists(kHalvoren));
  InstallHalvoren();
  // Halvoren without a display tells its result on standard error; with one
  // (this test under Xvfb) its own window shows it. This case wants the former.
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  // The guard restores the variable even when an ASSERT leaves the test early. A null array means
  // it was not set before, so it is unset again rather than left as an empty value. The change
  // reaches only the child process, since this application chose its platform when it was built.
  const auto restore = qScopeGuard([&platform] {
    platform.isNull() ? qunsetenv("QT_QPA_PLATFORM") : qputenv("QT_QPA_PLATFORM", platform);
  });
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // An image from before. It must be gone after the failed run, or it would pass for the result of
  // this one.
  std::ofstream(project / "DEMO.HEX") << ":00000001FF\r\n";
  editors.asmText = "\tprocessor 16F84A\r\n\tgoto nowhere\r\n\tend\r\n";
  tools->AssembleProject();
  EXPECT_FALSE(Exists(project / "DEMO.HEX"));
  tools->LoadBuildSummary();
  tools->ColourCountCells();
  // What Halvoren told on standard error, then the error file.
  const std::vector<std::string> lines = AssemblerList();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Errors Found.");
  // rfind with position 0 can only match at the start, so a result of 0 means "begins with".
  EXPECT_EQ(lines[1].rfind("Error[113]", 0), 0u) << lines[1];
  EXPECT_EQ(Cell(1, 5), "1");
  EXPECT_EQ(CellColor(1, 5), QColor(0xFF, 0x80, 0x80));
  EXPECT_TRUE(summary.summaryGrid->item(1, 5)->font().bold());
}

// No assembler runs here. LoadBuildSummary finds the error file and the listing through the path
// label of the assembler editor, so the label is set by hand and the two files are put beside it.
TEST_F(ToolChainTest, FixtureErrorFileFillsTheAssemblerListAndCountsOneError) {
  std::ofstream(project / "DEMO.ASM") << "\tend\r\n";
  fs::copy_file(kErrorFiles / "DEMO.ERR", project / "DEMO.ERR");
  fs::copy_file(kErrorFiles / "DEMO.LST", project / "DEMO.LST");
  editors.asmLabel = (project / "DEMO.ASM").string();
  tools->LoadBuildSummary();
  tools->ColourCountCells();
  const std::vector<std::string> lines = AssemblerList();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].rfind("Message[302]", 0), 0u);
  // Three lines are listed but only one of them is an error: the count is not the length of the
  // list.
  EXPECT_EQ(Cell(1, 5), "1");
  // An assembly with an error made no image: no program size.
  EXPECT_EQ(Cell(2, 2), "");
  EXPECT_EQ(Cell(2, 3), "");
  EXPECT_EQ(CellColor(1, 7), QColor(0xC0, 0xC0, 0xFF));
  EXPECT_EQ(CellColor(1, 6), QColor(0x80, 0xFF, 0x80));
  // Lines that come from the error file are added without opening the window; only lines told
  // during a run also call ShowPanel.
  EXPECT_FALSE(tools->Output().Form().isVisible());
}

// Both causes end in the same message, and in both the program text is saved before the check, so
// DEMO.ASM is there although nothing was assembled.
TEST_F(ToolChainTest, AssemblerMissingOrNoProcessorShowsText139AfterTheSave) {
  editors.asmText = "\tend\r\n";
  tools->AssembleProject();
  // The second run has the assembler in place but no processor chosen.
  model.DeviceName.clear();
  InstallHalvoren();
  tools->AssembleProject();
  ASSERT_EQ(messages.shown.size(), 2u);
  for (const auto& box : messages.shown) {
    EXPECT_EQ(box.text, "HALVOREN not found");
    EXPECT_EQ(box.icon, MessageIcon::Critical);
  }
  EXPECT_TRUE(Exists(project / "DEMO.ASM"));
  EXPECT_FALSE(Exists(project / "DEMO.LST"));

  // Without a path for the source there is nowhere to save: the run ends with no file and no
  // further message, so the count stays at two.
  editors.basicLabel.clear();
  fs::remove(project / "DEMO.ASM");
  tools->AssembleProject();
  EXPECT_FALSE(Exists(project / "DEMO.ASM"));
  EXPECT_EQ(messages.shown.size(), 2u);
}

// Covers two failures of the process itself: a start that fails, and an end by a signal. Each adds
// one line to the list.
TEST_F(ToolChainTest, AnAssemblerThatCannotStartIsReportedInTheOutputWindow) {
  std::ofstream(programFolder / "halvoren") << "not a program";  // not executable
  editors.asmText = "\tend\r\n";
  tools->AssembleProject();
  const std::vector<std::string> lines = AssemblerList();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("HALVOREN could not be started", 0), 0u) << lines[0];
  EXPECT_TRUE(tools->Output().Form().isVisible());

  // One that ends by a signal.
  std::ofstream(programFolder / "halvoren", std::ios::trunc) << "#!/bin/sh\nkill -KILL $$\n";
  // Without the execute permission this would only repeat the failed start above.
  fs::permissions(programFolder / "halvoren", fs::perms::owner_all);
  tools->AssembleProject();
  // The list is not emptied between runs, so the report of the second run is at index 1.
  ASSERT_EQ(AssemblerList().size(), 2u);
  EXPECT_EQ(AssemblerList()[1].rfind("HALVOREN ended abnormally", 0), 0u) << AssemblerList()[1];
}

TEST_F(ToolChainTest, ProgrammerLogShowsTheCleanedOutputOfTheTool) {
  InstallStandIn();
  std::vector<std::string> chunks;
  DOSOutputs& dos = tools->Programmer().objDOS();
  auto handler = dos.ReceiveOutputs;
  // Wraps the runner's own handler and then calls it, so the log is still filled. The chunk is
  // copied first, because the handler gets it by non-const reference and may change it.
  dos.ReceiveOutputs = [&](std::string& chunk) {
    chunks.push_back(chunk);
    handler(chunk);
  };
  QMenuBar bar;
  QMenu* menu = tools->AddProgrammerMenu(bar, nullptr);
  // The checks follow directly, so trigger must not return before the tool has ended and its last
  // output has been delivered.
  menu->findChild<QAction*>("blank")->trigger();

  ASSERT_GE(chunks.size(), 2u);
  // The sequence closes with an empty chunk, which adds nothing to the joined text below.
  EXPECT_EQ(chunks.back(), "");
  std::string raw;
  for (const auto& chunk : chunks) {
    EXPECT_LE(chunk.size(), 256u);
    raw += chunk;
  }
  EXPECT_EQ(raw, dos.Outputs());
  EXPECT_EQ(dos.CommandLine.Text(), (programFolder / "vosket").string() + " /pqor16F84A /C");
  EXPECT_EQ(tools->Output().Form().LogText(),
            "Brenik 2 standin: pqor16F84A C\r\nErasing... done   \r\nReadonly: done\r\n");
  EXPECT_TRUE(tools->Output().Form().panels[kProgrammerPanel]->Expanded());
}

TEST_F(ToolChainTest, FixedChunksLeaveExactlyTheCleanedText) {
  ProgrammerRunner& runner = tools->Programmer();
  const std::vector<std::string> chunks = {"Brenik 2 stand-in: ",  "/pqor16F84A /C\r\n   Erasing... |\b/",
                                           "\b-\b\\\bdone   \r\n", "\b|\b/\b-\b\\",
                                           "  Read-only: done\r\n", ""};
  for (std::string chunk : chunks) runner.ReceiveOutputs(chunk);
  EXPECT_EQ(tools->Output().Form().LogText(),
            "Brenik 2 standin:pqor16F84A C\r\n   Erasing...done   \r\nReadonly: done\r\n");
}

// Checks the command text only; neither command built here is run, and DEMO.HEX never exists in
// this test.
TEST_F(ToolChainTest, ProgrammerCommandTakesTheHexOfTheAssemblerEditorsFile) {
  InstallStandIn();
  std::ofstream(project / "DEMO.ASM") << "\tend\r\n";
  editors.asmLabel = (project / "DEMO.ASM").string();
  QMenuBar bar;
  QMenu* menu = tools->AddProgrammerMenu(bar, nullptr);
  EXPECT_EQ(menu->title(), "&BRENIK2");
  EXPECT_FALSE(menu->findChild<QAction*>("expower")->isVisible());
  menu->findChild<QAction*>("checksum")->trigger();
  menu->findChild<QAction*>("p_eeprom")->trigger();
  const std::string tool = (programFolder / "vosket").string();
  EXPECT_EQ(tools->Programmer().BuildProgrammerCommand(kProgramDevice).Text(),
            tool + " /pqor16F84A /f /Mpic /Ypeic /K");
  // With this flag set, the path of the HEX file follows /f without a space. It is the assembler
  // editor's path with the extension changed.
  model.ToolOpenFlags[12] = true;
  EXPECT_EQ(tools->Programmer().BuildProgrammerCommand(kVerifyDevice).Text(),
            tool + " /pqor16F84A /f" + (project / "DEMO.HEX").string() + " /Ypeic");
}

// Three refusals with their own texts: a tool that is not found by name, an empty command, and a
// program path that does not exist. The first needs a PATH without a vosket, because the runner
// looks there too.
TEST_F(ToolChainTest, MissingToolAndEmptyCommandAreReported) {
  tools->Programmer().Run(kEraseDevice);
  tools->Programmer().RunConsoleCommand({});
  tools->Programmer().RunConsoleCommand({programFolder / "gone", {}});
  ASSERT_EQ(messages.shown.size(), 3u);
  // Each says what it looked for.
  EXPECT_EQ(messages.shown[0].text, "File or command not found\r\nThe programming tool \"vosket\" is neither in " +
                                        programFolder.string() + " nor in a folder of PATH.");
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Critical);
  EXPECT_EQ(messages.shown[1].text, "Command Line empty");
  EXPECT_EQ(messages.shown[2].text, "File or command not found\r\n" + (programFolder / "gone").string());
  // A refusal is a message box only; the output window is not even created.
  EXPECT_FALSE(tools->Output().Loaded());

  // A tool that prints nothing still opens the log.
  tools->Programmer().RunConsoleCommand({"/bin/true", {}});
  ASSERT_TRUE(tools->Output().Loaded());
  EXPECT_TRUE(tools->Output().Form().isVisible());
  EXPECT_TRUE(tools->Output().Form().panels[kProgrammerPanel]->Expanded());
  EXPECT_EQ(tools->Output().Form().LogText(), "");
}

TEST_F(ToolChainTest, DynamicRefreshAndDiagnosticsGoToTheGridAndTheCompilerList) {
  model.device.DataMemoryTotal = 68;
  model.compiler.DataMemoryUsed = 34;
  tools->RefreshBuildSummary();
  // 34 of 68 bytes is 50 percent.
  EXPECT_EQ(Cell(1, 3), "50");
  EXPECT_EQ(Cell(1, 8).rfind("Qor16F84A OSC=4MHz  ", 0), 0u) << Cell(1, 8);
  DiagnosticsSink& sink = *tools;
  sink.AddCompilerLine("3 - Syntax error");
  sink.SetSummaryCell(2, 5, "4");
  EXPECT_EQ(tools->Output().Form().lists[0]->count(), 1);
  EXPECT_EQ(Cell(2, 5), "4");
  sink.ClearCompilerList();
  EXPECT_EQ(tools->Output().Form().lists[0]->count(), 0);
}

// Aborts a running assembler from its progress window. AssembleProject does not return until the
// process has ended, yet it must handle events meanwhile, or neither the timer nor the click would
// get through.
TEST_F(ToolChainTest, AbortWhileHalvorenRunsEndsItsProcessAndLeavesNoImage) {
  fs::copy_file(kFixtures / "halvoren_slow_standin.sh", programFolder / "halvoren");
  ProgressWindow progress(area, model);
  tools->Assembler().SetProgressWindow(&progress);
  editors.asmText = "\tend\r\n";
  bool offered = false;
  int summaryClicks = 0;
  QObject::connect(summary.summaryGrid, &QTableWidget::cellClicked, [&] { ++summaryClicks; });
  QTimer::singleShot(500, [&] {
    offered = progress.Loaded() && progress.Form()->abortImage->isVisible();
    // Other windows take no input while Halvoren runs; the abort image does.
    Click(summary.summaryGrid->viewport(), {5, 5});
    // Clicked only if the image is really on offer, so a missing progress form fails the check
    // below instead of crashing here.
    if (offered) Click(progress.Form()->abortImage, {3, 3});
  });
  QElapsedTimer elapsed;
  elapsed.start();
  tools->AssembleProject();
  EXPECT_LT(elapsed.elapsed(), 10000);
  // The progress window is local to this test while the runner lives on in the fixture, so the
  // runner must let go of it before it is destroyed.
  tools->Assembler().SetProgressWindow(nullptr);
  EXPECT_TRUE(offered);
  EXPECT_EQ(summaryClicks, 0);
  EXPECT_FALSE(tools->Running());
  EXPECT_FALSE(progress.Loaded());
  std::ifstream pidFile(project / "halvoren.pid");
  pid_t pid = 0;
  ASSERT_TRUE(pidFile >> pid);
  // Signal 0 sends nothing and only asks whether the process exists. An ended child that nobody
  // has waited for would still be found, so -1 also shows that it was collected.
  EXPECT_EQ(::kill(pid, 0), -1);  // the child is gone
  EXPECT_FALSE(Exists(project / "DEMO.HEX"));
  EXPECT_EQ(AssemblerList(), std::vector<std::string>{"HALVOREN was stopped: the build was aborted."});
}

// Aborts the real assembler in the middle of its work and looks for files it may have left, both
// in its temporary folder and in the project.
TEST_F(ToolChainTest, AbortDuringALongAssemblyLeavesNoTemporary) {
  InstallHalvoren();
  // Halvoren's spools go to a folder of the test's own.
  const fs::path spools = testing::ScratchFolder("spools");
  const QByteArray tmpdir = qgetenv("TMPDIR");
  // The child inherits TMPDIR, so it is put back whatever the outcome, and the private folder goes
  // with it.
  const auto restore = qScopeGuard([&] {
    tmpdir.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", tmpdir);
    fs::remove_all(spools);
  });
  qputenv("TMPDIR", QByteArray::fromStdString(spools.string()));
  std::string program = "\tprocessor 16F84A\r\ni = 0\r\n";
  // The many assignments keep the assembler busy long enough to be caught at work; they add no
  // program words.
  for (int i = 0; i < 600000; ++i) program += "i = i + 1\r\n";
  editors.asmText = program + "\tnop\r\n\tend\r\n";
  ProgressWindow progress(area, model);
  tools->Assembler().SetProgressWindow(&progress);
  // Abort once the second pass has made its spool.
  bool spoolSeen = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    // Polled every 5 ms: the click waits for the first file in the spool folder and for the
    // progress form, and spoolSeen makes sure it is sent once.
    if (spoolSeen || fs::is_empty(spools) || !progress.Loaded()) return;
    spoolSeen = true;
    Click(progress.Form()->abortImage, {3, 3});
  });
  watch.start(5);
  tools->AssembleProject();
  watch.stop();
  tools->Assembler().SetProgressWindow(nullptr);
  ASSERT_TRUE(spoolSeen) << "the assembly ended before its spool was seen";
  EXPECT_EQ(AssemblerList(), std::vector<std::string>{"HALVOREN was stopped: the build was aborted."});
  // Collects everything in the spool folder and, from the project, the names that begin with a
  // dot; ordinary project files such as DEMO.ASM may stay.
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(spools)) left.push_back(e.path().filename().string());
  for (const auto& e : fs::directory_iterator(project))
    if (e.path().filename().string()[0] == '.') left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{});
  EXPECT_FALSE(Exists(project / "DEMO.HEX"));
}

// Starts from a good build, so that there are outputs and coloured cells which a stopped build
// could wrongly leave standing. Then the save fails, then an image resists removal, and last a new
// build succeeds.
TEST_F(ToolChainTest, AFailedSaveStopsTheBuildAndLeavesNoImageThatLooksCurrent) {
  InstallHalvoren();
  InstallStandIn();
  model.ToolOpenFlags[12] = true;
  editors.asmText = "\tprocessor 16F84A\r\n\tnop\r\n\tend\r\n";
  ASSERT_EQ(tools->AssembleProject(), AssemblyRun::Finished);
  tools->LoadBuildSummary();
  tools->ColourCountCells();
  ASSERT_TRUE(Exists(project / "DEMO.HEX"));
  ASSERT_TRUE(Exists(project / "DEMO.COD"));
  ASSERT_EQ(CellColor(1, 5), QColor(0x80, 0xFF, 0x80));

  editors.saveFails = true;
  // Stopped means the assembler was not run on an unsaved program; the outputs of the good build
  // are removed all the same.
  EXPECT_EQ(tools->AssembleProject(), AssemblyRun::Stopped);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Critical);
  for (const char* name : {"DEMO.HEX", "DEMO.LST", "DEMO.ERR", "DEMO.COD"}) EXPECT_FALSE(Exists(project / name)) << name;
  tools->ShowStoppedBuild();
  for (int row : {1, 2}) {
    for (int column : {1, 2, 3, 5, 6, 7}) {
      EXPECT_EQ(Cell(row, column), "") << row << "," << column;
      if (column >= 5) EXPECT_EQ(CellColor(row, column), QColor(0xFF, 0xFF, 0xFF)) << row << "," << column;
    }
  }
  EXPECT_EQ(Cell(0, 5), "Errors");

  // A HEX that cannot be removed (a read-only folder; here a folder in its
  // place, which stops root as well) is refused by Program Device and Verify.
  fs::create_directories(project / "DEMO.HEX" / "keep");
  tools->DiscardOutputs();
  ASSERT_TRUE(Exists(project / "DEMO.HEX"));
  EXPECT_FALSE(Exists(project / "DEMO.ASM"));  // the program of the build before goes with its outputs
  tools->Programmer().Run(kProgramDevice);
  tools->Programmer().Run(kVerifyDevice);
  // One message from the failed save and one refusal for each of the two programmer commands.
  ASSERT_EQ(messages.shown.size(), 3u);
  EXPECT_NE(messages.shown[1].text.find("left from an earlier build"), std::string::npos) << messages.shown[1].text;
  // No output in the log shows that the tool was refused before it was started.
  EXPECT_FALSE(tools->Output().Loaded() && !tools->Output().Form().LogText().empty());
  // Once it is gone, the refusal ends.
  fs::remove_all(project / "DEMO.HEX");
  editors.saveFails = false;
  ASSERT_EQ(tools->AssembleProject(), AssemblyRun::Finished);
  EXPECT_FALSE(tools->Assembler().ImageLeftOver(project / "DEMO.HEX"));
}

// Only the assembler's result line and the runner's own line about the exit code may appear.
// LoadBuildSummary is not called, so both come from AssembleProject itself.
TEST_F(ToolChainTest, OnlyTheAssemblersOwnDiagnosticsAreListed) {
  fs::create_symlink(QT_NOISE_STANDIN, programFolder / "halvoren");
  editors.asmText = "\tend\r\n";
  tools->AssembleProject();
  EXPECT_EQ(AssemblerList(), (std::vector<std::string>{
                                 "Errors Found.", "HALVOREN failed (exit code 1) and listed no error: nothing was built."}));
}

}  // namespace
}  // namespace veldrano::ui
