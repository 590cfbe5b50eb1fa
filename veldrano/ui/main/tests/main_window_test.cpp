// The main window's start-up, processor selection, status clock and shut-down.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QMouseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <memory>

#include "veldrano/base/clock.h"
#include "veldrano/base/message_box.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/model/settings_file.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/ui/main/child_windows.h"
#include "veldrano/ui/main/main_window.h"
#include "veldrano/ui/main/settings_store.h"
#include "veldrano/ui/main/tests/test_support.h"

namespace veldrano::ui {
namespace {

// Takes the place of the editor windows and records what the main window asks of them, so a test
// can check which files a start-up opened. The fixture keeps one object for the whole test and
// Start does not reset it, so lists and counts add up over several starts.
struct RecordingChildren : ChildWindows {
  void SetAsmPathLabel(const std::string& path) override { asmLabel = path; }
  void OpenAsmFile(const std::filesystem::path& path) override { asmOpened.push_back(path.string()); }
  void SetAsmIncludeTabCaption(const std::string& caption) override { includeTab = caption; }
  void OpenBasicFile(const std::filesystem::path& path) override { basicOpened.push_back(path.string()); }
  void ShowBasicEditor() override { ++basicShown; }
  void RefreshProjectViews() override { ++refreshes; }

  std::string asmLabel, includeTab;
  std::vector<std::string> asmOpened, basicOpened;
  int basicShown = 0, refreshes = 0;
};

// Runs a real main window over the installed data, with message box, clock and child windows
// replaced by ones the tests can read or set. A test usually stores settings or saves a project
// first, calls Start, then works the window and checks the model, the messages and the store.
class MainWindowTest : public ::testing::Test {
 protected:
  // Each test gets a fresh store under its own name. This happens here and not in Start, so a
  // second Start in the same test finds what the first window stored; the restart tests depend on
  // that.
  void SetUp() override { testing::FreshSettingsStore(::testing::UnitTest::GetInstance()->current_test_info()->name()); }

  // A window over the installed data, started with `commandLine`.
  MainWindow& Start(const std::string& commandLine = "") {
    // The old window goes before its model is replaced, since it works on that model by reference.
    // A reference returned by an earlier Start is dangling from here on.
    window.reset();
    model = std::make_unique<ProjectModel>();
    MainWindowServices services;
    services.programFolder = testing::DataFolder();
    services.commandLine = commandLine;
    services.messages = &messages;
    services.clock = &clock;
    services.children = &children;
    window = std::make_unique<MainWindow>(*model, services);
    // The timer already runs when the constructor returns. Stopping it before Load keeps a tick
    // from changing the status cell between two checks.
    window->ClockTimer()->stop();  // ticks are run by hand
    window->Load();
    return *window;
  }

  // A saved project in a scratch folder: the source and its settings file.
  std::string SaveProject(const std::string& name, const std::string& device, const std::string& hz) {
    const auto folder = testing::ScratchFolder(name);
    const std::string source = (folder / (name + ".MPT")).string();
    {
      // A separate model writes the settings, so the fixture's own model learns of the project
      // only by loading it. Clearing comes first because it would wipe the three fields set below
      // it.
      auto saved = std::make_unique<ProjectModel>();
      ClearProjectSettings(*saved);
      saved->ProjectPath = source;
      saved->DeviceName = device;
      saved->OscillatorHz = hz;
      MemoryMessageBox quiet;
      EXPECT_TRUE(SaveProjectSettings(*saved, quiet).ok());
    }
    // The source itself has to exist too: a command line that names a missing file is refused with
    // a message.
    std::FILE* f = std::fopen(source.c_str(), "wb");
    std::fputs("' a program\r\nEND\r\n", f);
    std::fclose(f);
    return source;
  }

  // This changes only the text in the box. The processor is selected by a later ChooseProcessor
  // call or by Enter.
  void TypeIntoCombo(const std::string& text) { window->ProcessorList()->setEditText(QString::fromStdString(text)); }

  MemoryMessageBox messages;
  // Minutes and seconds are 30 and 15, which the tests look for in the status cell without fixing
  // how the whole date and time are written.
  FixedClock clock{DateTime{2026, 12, 12, 6, 30, 15, 6}};
  RecordingChildren children;
  // The window is declared last and so destroyed first, while the model, messages, clock and
  // children it was given still exist.
  std::unique_ptr<ProjectModel> model;
  std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTest, StartsWithoutProjectOnTheFirstProcessor) {
  MainWindow& w = Start();
  EXPECT_EQ(w.windowTitle(), "Veldrano Pro 4.0");
  EXPECT_TRUE(w.isVisible());
  ASSERT_EQ(w.ProcessorList()->count(), 13);
  EXPECT_EQ(w.ProcessorList()->itemText(0), "10F200");
  EXPECT_EQ(w.ProcessorList()->itemText(12), "18F4550");
  EXPECT_EQ(model->DeviceName, "10F200");
  EXPECT_GE(model->device.BankCount, 0) << "the first processor is loaded";
  // Searching backwards from position 0 can match only at the very start, so this is a test for a
  // prefix.
  EXPECT_EQ(w.StatusCell().rfind("Qor10F200 OSC=4MHz  ", 0), 0u) << w.StatusCell();  // the refresh adds date and time
  EXPECT_EQ(w.ActivityCell(), "Pause");
  w.ClockTick();
  EXPECT_EQ(w.StatusCell().rfind("Qor10F200 OSC=4MHz  ", 0), 0u) << w.StatusCell();
  EXPECT_NE(w.StatusCell().find("30"), std::string::npos) << "the time follows: " << w.StatusCell();
  EXPECT_EQ(model->ProjectPath, "") << "an empty store names no project";
  EXPECT_EQ(w.ReOpenAction()->text().toStdString(), "&ReOpen Project...")
      << "the processor's load refreshes the caption";
  EXPECT_FALSE(w.ReOpenAction()->isEnabled());
  EXPECT_TRUE(model->DocumentSaved);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(w.HelpFile().filename(), "Veldrano.html");
  EXPECT_TRUE(std::filesystem::exists(w.HelpFile()));
}

TEST_F(MainWindowTest, StatusClockRunsEveryHalfSecondFromCreation) {
  // This window is built by hand because Start would stop the timer under test.
  auto m = std::make_unique<ProjectModel>();
  MainWindowServices services;
  services.programFolder = testing::DataFolder();
  services.messages = &messages;
  services.clock = &clock;
  MainWindow w(*m, services);
  EXPECT_TRUE(w.ClockTimer()->isActive());
  EXPECT_EQ(w.ClockTimer()->interval(), 500);
  w.Load();
  QElapsedTimer waited;
  waited.start();
  // The loop ends as soon as the time shows. The limit of 2000 ms is four timer intervals, so a
  // timer that never fires fails the test instead of hanging it.
  while (w.StatusCell().find("30:15") == std::string::npos && waited.elapsed() < 2000) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  EXPECT_EQ(w.StatusCell().rfind("Qor10F200 OSC=4MHz  ", 0), 0u) << w.StatusCell();
  EXPECT_NE(w.StatusCell().find("30:15"), std::string::npos) << "a tick wrote the time";
  w.close();
  EXPECT_FALSE(w.ClockTimer()->isActive()) << "stopped at unload";
}

TEST_F(MainWindowTest, CommandLineProjectIsOpened) {
  // The chosen device is not the first in the list and 20 MHz differs from the 4 MHz of a start
  // without a project, so both values can only come from the project's settings file.
  const std::string source = SaveProject("cmdline", "16F877A", "20000000");
  MainWindow& w = Start(source);
  EXPECT_EQ(model->ProjectPath, source);
  EXPECT_EQ(model->DeviceName, "16F877A") << "the project's processor stays selected";
  EXPECT_EQ(w.ProcessorList()->currentText(), "16F877A");
  EXPECT_EQ(model->OscillatorHz, "20000000");
  EXPECT_EQ(w.StatusCell().rfind("Qor16F877A OSC=20MHz  ", 0), 0u) << w.StatusCell();  // the refresh adds date and time
  EXPECT_GE(model->device.BankCount, 0);
  EXPECT_EQ(w.ReOpenAction()->text().toStdString(), "&ReOpen Project..." + source);
  EXPECT_EQ(children.basicOpened, std::vector<std::string>{source});
  EXPECT_EQ(children.basicShown, 1);
  // The label gets the assembler path even when no such file exists; opening it is a separate
  // step. The path is the source's with its last four characters, .MPT, replaced.
  EXPECT_EQ(children.asmLabel, source.substr(0, source.size() - 4) + ".ASM");
  EXPECT_TRUE(children.asmOpened.empty()) << "no .ASM beside the source";
  EXPECT_TRUE(w.isVisible());
}

TEST_F(MainWindowTest, CommandLineProjectWithItsAssemblerProgram) {
  const std::string source = SaveProject("withasm", "18F452", "4000000");
  // The file has to be there before Start, because the start-up decides then whether to open it.
  const std::string asmPath = source.substr(0, source.size() - 4) + ".ASM";
  std::FILE* f = std::fopen(asmPath.c_str(), "wb");
  std::fputs("  end\r\n", f);
  std::fclose(f);
  Start(source);
  EXPECT_EQ(children.asmOpened, std::vector<std::string>{asmPath});
  EXPECT_EQ(children.includeTab, "P18f452.inc");
}

TEST_F(MainWindowTest, ProjectWithAnUnknownProcessorEndsTheStartUp) {
  const std::string source = SaveProject("unknown", "16F999", "4000000");
  MainWindow& w = Start(source);
  EXPECT_EQ(model->DeviceName, "16F999") << "the first processor is not selected";
  // The store is fresh, so reading the last project from it would have left an empty path here.
  EXPECT_EQ(model->ProjectPath, source) << "the last project path is not read";
  EXPECT_FALSE(messages.shown.empty()) << "the device load reports its failure";
  // This start-up ends early, so the test shows the window itself instead of relying on Load for
  // it.
  w.show();
  EXPECT_TRUE(w.isVisible());
}

TEST_F(MainWindowTest, MissingCommandLineFileStartsWithoutAProject) {
  // The folder is made but the file is not. Unlike the unknown processor above, this failure does
  // not end the start-up: it goes on to the first processor as if no project had been named.
  const std::string missing = (testing::ScratchFolder("missing") / "gone.MPT").string();
  MainWindow& w = Start(missing);
  ASSERT_FALSE(messages.shown.empty());
  EXPECT_EQ(messages.shown[0].text, missing + "  NOT FOUND    ");
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Critical);
  EXPECT_TRUE(children.basicOpened.empty()) << "nothing of the project is half-opened";
  EXPECT_EQ(model->ProjectPath, "") << "an empty store names no project";
  EXPECT_EQ(model->DeviceName, "10F200");
  EXPECT_TRUE(w.isVisible());
}

TEST_F(MainWindowTest, PlacementAndLastProjectSurviveARestart) {
  MainWindow& first = Start();
  first.move(90, 60);
  first.resize(700, 500);
  model->ProjectPath = "/work/p/blink.MPT";
  first.close();
  // Positions and sizes are stored in twips, 15 to a pixel: 90 * 15 = 1350 and 700 * 15 = 10500.
  EXPECT_EQ(GetRegSetting("Veldrano", "Settings", "MainLeft", ""), "1350");
  EXPECT_EQ(GetRegSetting("Veldrano", "Settings", "MainWidth", ""), "10500");

  // Start makes a new model, so the path checked below can only have come back through the store.
  MainWindow& second = Start();
  EXPECT_EQ(second.pos(), QPoint(90, 60));
  EXPECT_EQ(second.size(), QSize(700, 500));
  EXPECT_EQ(model->ProjectPath, "/work/p/blink.MPT");
  EXPECT_EQ(second.ReOpenAction()->text().toStdString(), "&ReOpen Project.../work/p/blink.MPT");
}

TEST_F(MainWindowTest, APlacementStoredForALargerScreenOpensOnThisOne) {
  // In pixels this is a window at 4000, -600, measuring 6000 by 400. The width is cut to the work
  // area, while the height of 6000 / 15 = 400 fits and has to stay as stored.
  SaveRegSetting("Veldrano", "Settings", "MainLeft", "60000");
  SaveRegSetting("Veldrano", "Settings", "MainTop", "-9000");
  SaveRegSetting("Veldrano", "Settings", "MainWidth", "90000");
  SaveRegSetting("Veldrano", "Settings", "MainHeight", "6000");
  MainWindow& w = Start();
  const QRect desk = w.screen()->availableGeometry();
  EXPECT_TRUE(desk.contains(w.frameGeometry()));
  EXPECT_EQ(w.frameGeometry().width(), desk.width());
  EXPECT_EQ(w.height(), 400);
}

// A stored size too small to work in, or a place far off or negative: the
// window opens on the screen, whole, at a size to work in.
TEST_F(MainWindowTest, AnUnusableStoredPlacementOpensUsableOnTheScreen) {
  // The rows hold an empty width, an empty height, both empty and far to the upper left, 6 by 3
  // pixels far to the lower right, and a usable 600 by 400 window whose corner lies at -200, -100.
  const struct {
    const char *left, *top, *width, *height;
  } rows[] = {
      {"500", "500", "0", "6000"},
      {"500", "500", "9000", "0"},
      {"-900000", "-900000", "0", "0"},
      {"900000000", "900000000", "90", "45"},
      {"-3000", "-1500", "9000", "6000"},
  };
  for (const auto& row : rows) {
    // All four values are written anew in each round, because closing the window at the end of the
    // previous round stored its corrected placement.
    SaveRegSetting("Veldrano", "Settings", "MainLeft", row.left);
    SaveRegSetting("Veldrano", "Settings", "MainTop", row.top);
    SaveRegSetting("Veldrano", "Settings", "MainWidth", row.width);
    SaveRegSetting("Veldrano", "Settings", "MainHeight", row.height);
    MainWindow& w = Start();
    QApplication::processEvents();
    const QRect desk = w.screen()->availableGeometry();
    const std::string name = std::string(row.left) + "," + row.top + "," + row.width + "," + row.height;
    EXPECT_TRUE(desk.contains(w.frameGeometry())) << name << ": desk " << desk.width() << "x" << desk.height() << " at " << w.frameGeometry().x() << ","
                                                   << w.frameGeometry().y() << " " << w.frameGeometry().width() << "x" << w.frameGeometry().height();
    // The smallest size to work in is 400 by 300, or the work area itself where that is smaller.
    EXPECT_GE(w.width(), std::min(400, desk.width())) << name;
    EXPECT_GE(w.height(), std::min(300, desk.height())) << name;
    w.close();
  }
}

TEST_F(MainWindowTest, MinimizedWindowStoresNothing) {
  MainWindow& first = Start();
  first.move(30, 45);
  model->ProjectPath = "/first/a.MPT";
  first.close();
  MainWindow& second = Start();
  // Path and position both differ from what the first window stored, so a write at this close
  // would show: a left edge of 300 would be stored as 4500, not as the 450 that comes from 30 *
  // 15.
  model->ProjectPath = "/elsewhere/x.MPT";
  second.move(300, 300);
  second.setWindowState(Qt::WindowMinimized);
  second.close();
  EXPECT_EQ(GetRegSetting("Veldrano", "Settings", "MainLeft", ""), "450");
  EXPECT_EQ(GetRegSetting("Veldrano", "Settings", "Pathfile", ""), "/first/a.MPT");
}

// One refusal, and the device loaded before stays with everything shown of it.
TEST_F(MainWindowTest, ProcessorNotInTheDatabase) {
  MainWindow& w = Start();
  TypeIntoCombo("16F877A");
  w.ChooseProcessor();
  // These two values of the 16F877A are kept to show that the refused choice leaves the loaded
  // device data alone, not just the name.
  const int16_t banks = model->device.BankCount;
  const std::string vddMax = model->device.VddMax;
  // Emptied so that the count below covers the refusal alone.
  messages.shown.clear();
  TypeIntoCombo("16F999");
  w.ChooseProcessor();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown.back().text, "16F999 not available");
  EXPECT_EQ(messages.shown.back().icon, MessageIcon::Critical);
  EXPECT_EQ(model->DeviceName, "16F877A");
  EXPECT_EQ(model->device.BankCount, banks);
  EXPECT_EQ(model->device.VddMax, vddMax);
  // The box goes back from the refused text to the processor that is still loaded.
  EXPECT_EQ(w.ProcessorList()->currentText().toStdString(), "16F877A");
  EXPECT_EQ(w.ActivityCell(), "Pause");
  TypeIntoCombo("16F84A");
  w.ChooseProcessor();
  EXPECT_EQ(model->DeviceName, "16F84A") << "the program stays usable";
  EXPECT_GE(model->device.BankCount, 0);
  EXPECT_EQ(w.StatusCell().rfind("Qor16F84A OSC=4MHz  ", 0), 0u) << w.StatusCell();  // the refresh adds date and time
}

TEST_F(MainWindowTest, NoProcessorChosenAsksForOneAndBlinks) {
  MainWindow& w = Start();
  // A value other than 0 is planted so that the test can see the empty choice clear it.
  model->InterruptEnabled[3] = -1;
  TypeIntoCombo("");
  w.ChooseProcessor();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "To specify Device");
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::None);
  EXPECT_EQ(model->InterruptEnabled[3], 0);
  // The activity does not return to Pause, as it does after the refused processor above, because
  // the choice is still open.
  EXPECT_EQ(w.ActivityCell(), "Elaboration in progress");
  w.ClockTick();
  // The first 17 characters are the prompt, the oscillator and one space, which leaves out the
  // date and time.
  EXPECT_EQ(w.StatusCell().substr(0, 17), "Device? OSC=4MHz ");
  EXPECT_EQ(model->DeviceName, "");
  w.ClockTick();
  EXPECT_EQ(w.StatusCell().substr(0, 17), "        OSC=4MHz ");
  EXPECT_EQ(model->DeviceName, "");
}

TEST_F(MainWindowTest, EnterInTheProcessorBoxSelects) {
  MainWindow& w = Start();
  TypeIntoCombo("18F4550");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // The key goes to the box's line edit, which has the focus while one types. sendEvent delivers
  // it before returning, so the result can be checked at once.
  QApplication::sendEvent(w.ProcessorList()->lineEdit(), &enter);
  EXPECT_EQ(model->DeviceName, "18F4550");
  EXPECT_EQ(w.StatusCell().rfind("Qor18F4550 OSC=4MHz  ", 0), 0u) << w.StatusCell();  // the refresh adds date and time
  QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  // The box now holds a valid name that differs from the selected one, so a key that wrongly
  // selected would change the model.
  TypeIntoCombo("16F88");
  QApplication::sendEvent(w.ProcessorList()->lineEdit(), &other);
  EXPECT_EQ(model->DeviceName, "18F4550") << "other keys select nothing";
}

TEST_F(MainWindowTest, OnlyAPickFromTheListSelects) {
  MainWindow& w = Start();
  QComboBox* combo = w.ProcessorList();
  // A valid name is typed but not confirmed, so only the loss of focus could select it.
  TypeIntoCombo("16F88");
  QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(combo->lineEdit(), &focusOut);
  EXPECT_EQ(model->DeviceName, "10F200") << "leaving the box selects nothing";

  combo->showPopup();
  QAbstractItemView* list = combo->view();
  // Row 7 of the sorted list is the 16F877A, counted from 0.
  list->setCurrentIndex(list->model()->index(7, 0));
  const QRect item = list->visualRect(list->currentIndex());
  // Without a valid rectangle the release below would land on no item.
  ASSERT_TRUE(item.isValid());
  // The list takes no release right after it opened.
  QElapsedTimer opened;
  // The wait is the double-click interval plus 100 ms to spare. Events have to be processed
  // meanwhile, so that the opening of the list runs its course.
  opened.start();
  while (opened.elapsed() < QApplication::doubleClickInterval() + 100) QApplication::processEvents();
  // A release names the button that changed, while the set of buttons still held is already empty.
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(item.center()), list->viewport()->mapToGlobal(QPointF(item.center())),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(list->viewport(), &release);
  EXPECT_EQ(model->DeviceName, combo->itemText(7).toStdString());
  EXPECT_EQ(model->DeviceName, "16F877A");
}

TEST_F(MainWindowTest, EmptyDatabaseFolderAsksForAProcessor) {
  // The window is built by hand because Start always uses the installed data folder.
  window.reset();
  model = std::make_unique<ProjectModel>();
  MainWindowServices services;
  services.programFolder = testing::ScratchFolder("empty_program_folder");
  services.messages = &messages;
  services.clock = &clock;
  window = std::make_unique<MainWindow>(*model, services);
  window->Load();
  EXPECT_EQ(window->ProcessorList()->count(), 0);
  // An empty list ends like an empty choice in the box: one request for a device, and no separate
  // message about the absent database.
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "To specify Device");
}

}  // namespace
}  // namespace veldrano::ui
