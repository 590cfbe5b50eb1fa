// What the help says of the main window is what the window shows: the
// assembler's name in the build summary and the output window, the status
// line, and the files Build all writes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <QScreen>
#include <QSettings>
#include <csignal>
#include <cstdlib>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <optional>
#include <fstream>
#include <functional>
#include <sstream>
#include <cmath>
#include <regex>
#include <map>
#include <set>
#include <thread>

#include "basic_program.h"
#include "help_pages.h"
#include "pin_waveform.h"
#include "symbol_loader.h"
#include "veldrano/base/clock.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/project/model/settings_file.h"
#include "veldrano/ui/controls/x_frame.h"
#include "veldrano/ui/editors/basic_editor_window.h"
#include "veldrano/ui/editors/code_editor.h"
#include "veldrano/ui/editors/editor_toolbar.h"
#include "veldrano/ui/main/help_window.h"
#include "veldrano/ui/main/output_window.h"
#include "veldrano/ui/main/panel_links.h"
#include "veldrano/ui/main/peripheral_picture.h"
#include "veldrano/ui/main/progress_window.h"
#include "veldrano/ui/main/click_image.h"
#include "veldrano/ui/main/summary_bar.h"
#include "veldrano/ui/main/tests/app_test_support.h"
#include "veldrano/ui/main/tool_chain.h"
#include "veldrano/ui/setup/interrupt_window.h"
#include "veldrano/ui/setup/tests/setup_test_app.h"
#include "veldrano/ui/tools/converter_window.h"
#include "veldrano/ui/tools/tests/tool_window_test_support.h"
#include "veldrano/ui/tools/usart_terminal/serial_port.h"
#include "veldrano/toolchain/assembler_outputs.h"
#include "veldrano/toolchain/listing_reader.h"
#include "halvoren_runner.h"
#include "veldrano/project/texts/text_table.h"

namespace {

using namespace helptest;
using veldrano::ui::testing::AppFixture;

// The pages quote the status line as the C locale writes dates and times;
// the user's settings go to a folder of this process.
const std::filesystem::path kConfigHome = Scratch("config");
const bool kTestEnvironment = [] {
  ::setenv("LC_ALL", "C", 1);
  ::setenv("XDG_CONFIG_HOME", kConfigHome.c_str(), 1);
  return true;
}();

// The settings file the tools page and the README name, as a path below
// $XDG_CONFIG_HOME.
std::string SettingsFileThePagesName() {
  static const std::regex kFile(R"re(<code>\$XDG_CONFIG_HOME/([^<]+)</code>)re");
  static const std::regex kReadme(R"re(`\$XDG_CONFIG_HOME/([^`]+\.conf)`)re");
  const std::string html = ReadFile(kHelp / "tools.html");
  const std::string readme = ReadFile(std::filesystem::path(VELDRANO_SOURCE_DIR) / "README.md");
  std::smatch file, inReadme;
  if (!std::regex_search(html, file, kFile)) return {};
  EXPECT_TRUE(std::regex_search(readme, inReadme, kReadme));
  EXPECT_EQ(inReadme[1].str(), file[1].str()) << "the README and the tools page name different files";
  return file[1].str();
}

// The program as the user starts it (its own main, offscreen) opens the
// settings file the pages name: it reads the window placement from it at
// start-up. Watched with inotify on the folders where it could lie.
TEST(HelpWindow, TheProgramAsStartedReadsTheSettingsFileThePagesName) {
  const std::string named = SettingsFileThePagesName();
  ASSERT_FALSE(named.empty());
  const std::filesystem::path config = Scratch("started_config");
  const std::filesystem::path file = config / named;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << "[Terminal]\n";
  const int watch = ::inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, file.parent_path().c_str(), IN_OPEN), 0);
  const std::filesystem::path program = std::filesystem::path(VELDRANO_BINARY_DIR) / "veldrano" / "veldrano";
  ASSERT_TRUE(std::filesystem::exists(program)) << program;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  bool opened = false;
  for (int tries = 0; tries < 600 && !opened; ++tries) {
    alignas(inotify_event) char buffer[4096];
    const ssize_t got = ::read(watch, buffer, sizeof buffer);
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->len > 0 && file.filename() == event->name) opened = true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    int status = 0;
    if (!opened && ::waitpid(child, &status, WNOHANG) == child) {
      ADD_FAILURE() << "the program ended at start-up";
      break;
    }
    if (!opened) ::usleep(50'000);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(watch);
  EXPECT_TRUE(opened) << "the program did not open " << file;
}

// The tools page: a terminal slot written under [Terminal] in the settings
// file is the slot's device. The test's settings store lies where the
// program's does (see above).
TEST(HelpWindow, TheTerminalSlotIsReadFromTheFileTheToolsPageNames) {
  static const std::regex kExample(R"re(for example <code>(Com\d)=([^<]+)</code>)re");
  const std::string html = ReadFile(kHelp / "tools.html");
  std::smatch example;
  ASSERT_TRUE(std::regex_search(html, example, kExample));
  const std::string named = SettingsFileThePagesName();
  ASSERT_FALSE(named.empty());
  const std::filesystem::path path = kConfigHome / named;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << "[Terminal]\n" << example[1].str() << "=" << example[2].str() << "\n";
  veldrano::ui::testing::App();
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(path.parent_path().string()));
  const veldrano::tools::ComSlots comSlots = veldrano::tools::MachineComSlots(veldrano::LoadText(259));
  EXPECT_EQ(comSlots.at(static_cast<std::size_t>(std::stoi(example[1].str().substr(3)) - 1)), example[2].str());
}

// The files a Build all leaves in the folder of a project "name" made of a
// page's example, with the example's chip and set-up at 4 MHz.
std::set<std::string> FilesOfABuild(const std::string& page, const std::string& scratch) {
  AppFixture f(scratch);
  const Example e = ExampleOf(page);
  f.window->Load();
  f.PickProcessor(e.device);
  std::string text;
  for (const std::string& line : e.lines) text += line + "\r\n";
  f.SaveNewProject("name.MPT", text);
  f.model->OscillatorHz = "4000000";
  if (const SheetSetup setup = SetupNamed(e.setup)) setup(*f.model);
  f.window->BuildAll();
  for (const auto& box : f.messages.shown) ADD_FAILURE() << box.text;
  EXPECT_EQ(f.window->Summary()->Cell(1, 5), "0") << page << ": assembler errors";
  std::set<std::string> written;
  for (const auto& entry : std::filesystem::directory_iterator(f.folder))
    if (entry.is_regular_file()) written.insert(entry.path().filename().string());
  return written;
}

// The building page: after a build the program row's Free cell is the
// chip's program memory in bytes; the Used cell is the assembler's count,
// the program's words on a 14-bit chip and its bytes on the 18-series, and
// the % cell their share of the chip's memory counted in the same unit.
TEST(HelpWindow, TheProgramRowsCellsCountAsTheBuildingPageSays) {
  static const std::regex kSpan(R"re(<span class="summary-free" data-device="([^"]+)" data-words="(\d+)">)re");
  const std::string html = ReadFile(kHelp / "building.html");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(html, m, kSpan));
  ASSERT_NE(html.find("<span class=\"summary-used\">"), std::string::npos);
  struct Chip {
    std::string device;
    std::string freeCell;  // "" for the page's figure
    const char* unit;      // the listing's count of the program
    double units;          // the chip's program memory in that unit
  };
  for (const Chip& chip : {Chip{m[1].str(), m[2].str(), "Words", 8192}, Chip{"18F452", "32768", "Bytes", 32768}}) {
    SCOPED_TRACE(chip.device);
    AppFixture f("help_free_cell_" + chip.device);
    f.window->Load();
    f.PickProcessor(chip.device);
    f.SaveNewProject("name.MPT", "DIM cnt AS BYTE\r\ncnt = .3\r\n");
    f.model->OscillatorHz = "4000000";
    f.window->BuildAll();
    for (const auto& box : f.messages.shown) ADD_FAILURE() << box.text;
    EXPECT_EQ(f.window->Summary()->Cell(2, 1), chip.freeCell);
    const std::string used = f.window->Summary()->Cell(2, 2);
    ASSERT_FALSE(used.empty());
    EXPECT_GT(std::stoi(used), 0);
    const std::string listing = ReadFile(f.folder / "name.LST");
    const std::regex count(std::string("Program Memory ") + chip.unit + R"re( Used:\s+(\d+))re");
    std::smatch counted;
    ASSERT_TRUE(std::regex_search(listing, counted, count)) << "the listing counts no " << chip.unit;
    EXPECT_EQ(used, counted[1].str());
    EXPECT_EQ(f.window->Summary()->Cell(2, 3), std::to_string(std::lround(std::stod(used) * 100 / chip.units)));
  }
}

// The building page: a Build all with a compiler error leaves none of the
// outputs it names from the build before.
TEST(HelpWindow, ABuildWithErrorsLeavesNoOutputOfTheBuildBeforeAsTheBuildingPageSays) {
  static const std::regex kSpan(R"re(<span class="removed-after-errors" data-files="([^"]+)">)re");
  const std::string html = ReadFile(kHelp / "building.html");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(html, m, kSpan));
  std::vector<std::string> files;
  std::istringstream words(m[1].str());
  for (std::string w; words >> w;) files.push_back("name." + w);
  AppFixture f("help_build_stale");
  f.window->Load();
  f.SaveNewProject("name.MPT", "TRISB = .0\r\n");
  f.PickProcessor("16F877A");
  f.model->OscillatorHz = "4000000";
  f.window->BuildAll();
  for (const std::string& file : files) ASSERT_TRUE(std::filesystem::exists(f.folder / file)) << file << " not built";
  f.editors->OpenBasicEditorWindow()->editor->SetText("TRISB = .0\r\nx = .1\r\n");
  f.window->BuildAll();
  for (const std::string& file : files) EXPECT_FALSE(std::filesystem::exists(f.folder / file)) << file << " left";
  EXPECT_NE(f.window->Summary()->Cell(2, 5), "0") << "no compiler error counted";
  // The program left in the assembler editor: not saved as name.ASM, and
  // refused by Compile (assembler only) with the page's words.
  static const std::regex kRefusal(R"re(<q class="failed-program">([^<]+)</q>)re");
  ASSERT_TRUE(std::regex_search(html, m, kRefusal));
  f.model->DocumentSaved = false;
  f.window->SaveDocument();
  EXPECT_FALSE(std::filesystem::exists(f.folder / "name.ASM"));
  f.messages.shown.clear();
  f.window->LinkClick(28);  // Compile (assembler only)
  EXPECT_FALSE(std::filesystem::exists(f.folder / "name.HEX"));
  ASSERT_EQ(f.messages.shown.size(), 1u);
  EXPECT_NE(f.messages.shown[0].text.find(Unescape(m[1].str())), std::string::npos) << f.messages.shown[0].text;
  // Changed by the user, it is saved.
  f.editors->OpenAsmEditorWindow()->editor->EditorAppendText("; mine\r\n");
  f.model->DocumentSaved = false;
  f.window->SaveDocument();
  EXPECT_NE(ReadFile(f.folder / "name.ASM").find("; mine"), std::string::npos);
}

// The main window page: Save Document As over a project typed without its
// extension asks with the lines the page quotes, and No writes nothing.
TEST(HelpWindow, SaveAsOverAProjectAsksAsTheGettingStartedPageSays) {
  static const std::regex kLine(R"re(<q class="replace-question" data-typed="([^"]+)">([^<]+)</q>)re");
  const std::string html = ReadFile(kHelp / "getting_started.html");
  std::vector<std::string> lines;
  std::string typed;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kLine); it != std::sregex_iterator(); ++it) {
    typed = (*it)[1].str();
    lines.push_back(std::regex_replace((*it)[2].str(), std::regex(R"(\s+)"), " "));
  }
  ASSERT_EQ(lines.size(), 3u);
  AppFixture f("help_save_as");
  f.window->Load();
  const auto source = f.folder / (typed + ".MPT");
  std::ofstream(source) << "' kept\r\n";
  std::ofstream(f.folder / (typed + ".MPT.vdk")) << "kept\r\n";
  f.window->LoadNewDoc();
  f.editors->OpenBasicEditorWindow()->editor->SetText("DIM other AS BYTE\r\n");
  f.nextFile = (f.folder / typed).string();
  f.messages.answers = {veldrano::MessageAnswer::No};
  f.window->SaveDocumentAs();
  ASSERT_EQ(f.messages.shown.size(), 1u);
  std::string joined;
  for (const std::string& line : lines) joined += (joined.empty() ? "" : "\r\n") + line;
  EXPECT_EQ(f.messages.shown[0].text, joined);
  EXPECT_EQ(ReadFile(source), "' kept\r\n");
  EXPECT_EQ(ReadFile(f.folder / (typed + ".MPT.vdk")), "kept\r\n");
}

// The main window page: Save of a source another program changed on disk
// asks, and each answer leaves on disk the text the page says.
TEST(HelpWindow, ASourceChangedOnDiskIsAskedAboutAsTheGettingStartedPageSays) {
  static const std::regex kAnswer(R"re(<span class="disk-answer" data-answer="(\w+)" data-file="(\w+)">)re");
  const std::string html = ReadFile(kHelp / "getting_started.html");
  const std::map<std::string, veldrano::MessageAnswer> answers = {{"Yes", veldrano::MessageAnswer::Yes},
                                                                  {"No", veldrano::MessageAnswer::No},
                                                                  {"Cancel", veldrano::MessageAnswer::Cancel}};
  int n = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kAnswer); it != std::sregex_iterator(); ++it, ++n) {
    const std::string answer = (*it)[1].str();
    SCOPED_TRACE(answer);
    AppFixture f("help_disk_" + answer);
    f.window->Load();
    f.SaveNewProject("shared.MPT", "DIM mine AS BYTE\r\n");
    const auto source = f.folder / "shared.MPT";
    const std::string theirs = "DIM theirs AS BYTE\r\ntheirs = .2\r\n";
    std::ofstream(source, std::ios::binary) << theirs;
    f.messages.shown.clear();
    f.messages.answers = {answers.at(answer)};
    f.window->SaveDocument();
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_NE(f.messages.shown[0].text.find("changed on disk"), std::string::npos) << f.messages.shown[0].text;
    EXPECT_EQ(ReadFile(source), (*it)[2].str() == "disk" ? theirs : "DIM mine AS BYTE\r\n");
  }
  EXPECT_EQ(n, 3);
}

// The Windows-1252 bytes of a UTF-8 text of ASCII and Latin-1 letters.
std::string Latin1(const std::string& utf8) {
  std::string bytes;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0xC2 && c <= 0xC3 && i + 1 < utf8.size())
      bytes += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    else
      bytes += utf8[i];
  }
  return bytes;
}

// The main window page: a project in a folder and under a name with letters
// outside ASCII is saved and built there, and the generated program's File
// line names it.
TEST(HelpWindow, AProjectPathWithLettersOutsideAsciiBuildsAsTheGettingStartedPageSays) {
  static const std::regex kSpan(R"re(<span class="path-letters" data-folder="([^"]+)" data-file="([^"]+)">)re");
  const std::string html = ReadFile(kHelp / "getting_started.html");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(html, m, kSpan));
  AppFixture f("help_path_letters");
  f.window->Load();
  const auto folder = f.folder / std::filesystem::u8path(m[1].str());
  std::filesystem::create_directories(folder);
  f.PickProcessor("16F877A");
  f.SaveNewProject((std::filesystem::u8path(m[1].str()) / std::filesystem::u8path(m[2].str())).string(), "TRISB = .0\r\n");
  f.model->OscillatorHz = "4000000";
  f.window->BuildAll();
  const auto source = folder / std::filesystem::u8path(m[2].str());
  ASSERT_TRUE(std::filesystem::exists(source));
  auto asmFile = source;
  asmFile.replace_extension(".ASM");
  ASSERT_TRUE(std::filesystem::exists(asmFile));
  auto hex = source;
  hex.replace_extension(".HEX");
  EXPECT_TRUE(std::filesystem::exists(hex));
  const std::string program = ReadFile(asmFile);
  EXPECT_NE(program.find("; File: " + Latin1(asmFile.string())), std::string::npos) << program.substr(0, 400);
}

// The building page's table: each file appears when the example its row
// names is built, and every file a build of those examples writes has a row.
TEST(HelpWindow, BuildAllWritesTheFilesOfTheBuildingPage) {
  static const std::regex kRow(R"re(<tr data-file="([^"]+)" data-example="([^"]+)">)re");
  const std::string html = ReadFile(kHelp / "building.html");
  std::map<std::string, std::set<std::string>> filesOf;  // example page -> files its rows name
  std::set<std::string> listed;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kRow); it != std::sregex_iterator(); ++it) {
    filesOf[(*it)[2].str()].insert((*it)[1].str());
    listed.insert((*it)[1].str());
  }
  ASSERT_FALSE(filesOf.empty());
  std::set<std::string> base;
  int n = 0;
  for (const auto& [page, files] : filesOf) {
    const std::set<std::string> written = FilesOfABuild(page, "help_build_files" + std::to_string(++n));
    for (const std::string& file : files) EXPECT_TRUE(written.count(file)) << page << " does not write " << file;
    for (const std::string& file : written) EXPECT_TRUE(listed.count(file)) << page << " writes " << file << ", no row";
    if (page == "first_program.html") base = written;
  }
  // The rows said to come only with some programs do not come with the first.
  for (const auto& [page, files] : filesOf) {
    if (page == "first_program.html") continue;
    for (const std::string& file : files) EXPECT_FALSE(base.count(file)) << file << " comes with the first program too";
  }
}

// What the summary's assembler row, the output window's panels, the
// toolbar's buttons and the left panel's links are called, where a page
// quotes them.
TEST(HelpWindow, TheNamesAPageQuotesAreTheWindows) {
  static const std::regex kQuote(R"re(<q data-(summary-row|output-panel|toolbar|panel-link)="(\d+)">([^<]*)</q>)re");
  static const std::regex kMenu(R"re(<q data-menu="([^"]+)">([^<]*)</q>)re");
  AppFixture f("help_names");
  f.window->Load();
  f.window->Tools().Output();  // loads the output window
  int quoted = 0;
  for (const auto& page : Pages()) {
    const std::string html = ReadFile(page);
    for (auto it = std::sregex_iterator(html.begin(), html.end(), kQuote); it != std::sregex_iterator(); ++it) {
      ++quoted;
      const int index = std::stoi((*it)[2].str());
      const std::string where = (*it)[1].str();
      const auto at = static_cast<std::size_t>(index);
      std::string shown;
      if (where == "summary-row") shown = f.window->Summary()->Cell(index, 4);
      if (where == "output-panel") shown = f.window->Tools().Output().Form().panels.at(at)->Caption().toStdString();
      if (where == "toolbar") shown = veldrano::ui::kToolbarCaptions.at(at);
      if (where == "panel-link") shown = veldrano::ui::kPanelLinks.at(at).caption;
      EXPECT_EQ(shown, Unescape((*it)[3].str())) << page.filename();
    }
    // A menu of the menu bar, by its object name, with its title's "&" left out.
    for (auto it = std::sregex_iterator(html.begin(), html.end(), kMenu); it != std::sregex_iterator(); ++it) {
      ++quoted;
      const auto* menu = f.window->menuBar()->findChild<QMenu*>(QString::fromStdString((*it)[1].str()));
      ASSERT_NE(menu, nullptr) << (*it)[1].str();
      EXPECT_EQ(menu->title().remove('&').toStdString(), (*it)[2].str()) << page.filename();
    }
  }
  EXPECT_GE(quoted, 3);
}

// The processor page: the status line of its example, from the chip, the
// clock and the moment its data- attributes give.
TEST(HelpWindow, TheStatusLineIsAsTheProcessorPageShowsIt) {
  static const std::regex kStatus(
      R"re(<pre class="status" data-device="([^"]+)" data-hz="(\d+)" data-date="(\d+)-(\d+)-(\d+)" data-time="(\d+):(\d+):(\d+)">([^<]*)</pre>)re");
  const std::string html = ReadFile(kHelp / "processor.html");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(html, m, kStatus));
  auto n = [&m](int i) { return std::stoi(m[i].str()); };
  veldrano::ui::testing::FreshSettingsStore("help_status_line");
  veldrano::FixedClock clock{veldrano::DateTime{n(3), n(4), n(5), n(6), n(7), n(8), 0}};
  veldrano::MemoryMessageBox messages;
  veldrano::ProjectModel model;
  veldrano::ui::MainWindowServices services;
  services.programFolder = veldrano::ui::testing::DataFolder();
  services.messages = &messages;
  services.clock = &clock;
  veldrano::ui::MainWindow window(model, services);
  window.ClockTimer()->stop();
  window.Load();
  window.ProcessorList()->setEditText(QString::fromStdString(m[1].str()));
  window.ChooseProcessor();
  model.OscillatorHz = m[2].str();
  window.ClockTick();
  EXPECT_EQ(window.StatusCell(), Unescape(m[9].str()));
  // While no processor is chosen the prompt is shown for one tick and hidden for the next.
  static const std::regex kBlink(R"re(data-blink-ms="(\d+)")re");
  std::smatch blink;
  ASSERT_TRUE(std::regex_search(html, blink, kBlink));
  EXPECT_EQ(window.ClockTimer()->interval(), std::stoi(blink[1].str()));
  window.ProcessorList()->setEditText("");
  window.ChooseProcessor();
  window.ClockTick();
  EXPECT_EQ(window.StatusCell().rfind("Device?", 0), 0u) << window.StatusCell();
  window.ClockTick();
  EXPECT_EQ(window.StatusCell().rfind("       ", 0), 0u) << window.StatusCell();
}

// Key presses into the editor, as the user makes them.
void Press(QWidget& editor, int key, const QString& text = {}) {
  editor.setFocus();
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(&editor, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(&editor, &release);
  QApplication::processEvents();
}

void Type(QWidget& editor, const std::string& text) {
  for (char ch : text) Press(editor, 0, QString(QChar(ch)));
}

// A BASIC editor right after File > New Project.
veldrano::editors::BasicEditorWindow* NewProjectEditor(AppFixture& f) {
  f.window->Load();
  f.window->Action("mnuFileNew")->trigger();
  f.PickProcessor("16F877A");
  return f.editors->OpenBasicEditorWindow();
}

// Every page: a line typed as the page shows it, right after File > New
// Project, reads as the page shows it once the caret leaves it, by Enter at
// its end and by the Up arrow.
TEST(HelpWindow, ALineTypedAfterNewProjectIsSpacedAsThePagesShow) {
  static const std::regex kPair(R"re(<code class="typed">([^<]+)</code>[^<]*<code class="spaced">([^<]+)</code>)re");
  int pairs = 0;
  for (const auto& page : Pages()) {
    const std::string html = ReadFile(page);
    for (auto it = std::sregex_iterator(html.begin(), html.end(), kPair); it != std::sregex_iterator(); ++it) {
      ++pairs;
      const std::string typed = Unescape((*it)[1].str());
      const std::string spaced = Unescape((*it)[2].str());
      SCOPED_TRACE(page.filename().string() + ": " + typed);
      AppFixture f("help_spaced" + std::to_string(pairs));
      veldrano::editors::BasicEditorWindow* basic = NewProjectEditor(f);
      ASSERT_NE(basic, nullptr);
      Type(*basic->editor, typed);
      Press(*basic->editor, Qt::Key_Return, "\r");
      EXPECT_EQ(basic->editor->EditorGetLine(0), spaced) << "left by Enter";
      Type(*basic->editor, typed);
      Press(*basic->editor, Qt::Key_Up);
      EXPECT_EQ(basic->editor->EditorGetLine(1), spaced) << "left by Up";
    }
  }
  EXPECT_GE(pairs, 6);
}

// The getting-started page's list of the operators the editor spaces: each
// typed between two names gets one blank each side, and the division sign,
// which the page says is not spaced, stays as typed.
TEST(HelpWindow, TheOperatorsTheEditorSpacesAreThoseThePageLists) {
  static const std::regex kList(R"re(<span class="spaced-operators">([\s\S]*?)</span>)re");
  static const std::regex kCode(R"re(<code>([^<]+)</code>)re");
  const std::string html = ReadFile(kHelp / "getting_started.html");
  std::smatch list;
  ASSERT_TRUE(std::regex_search(html, list, kList));
  const std::string listed = list[1].str();
  std::vector<std::pair<std::string, std::string>> lines;  // typed, read
  for (auto it = std::sregex_iterator(listed.begin(), listed.end(), kCode); it != std::sregex_iterator(); ++it) {
    const std::string op = Unescape((*it)[1].str());
    lines.emplace_back("x=a" + op + "b", "x = a " + op + " b");
  }
  ASSERT_GE(lines.size(), 8u);
  lines.emplace_back("x=a/b", "x = a/b");
  AppFixture f("help_operators");
  veldrano::editors::BasicEditorWindow* basic = NewProjectEditor(f);
  ASSERT_NE(basic, nullptr);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    Type(*basic->editor, lines[k].first);
    Press(*basic->editor, Qt::Key_Return, "\r");
    EXPECT_EQ(basic->editor->EditorGetLine(static_cast<long>(k)), lines[k].second) << lines[k].first;
  }
}

// The processor page: the activity row reads "Pause" once File > New
// Project is done; after a Build all it keeps the build's closing line,
// until New loads the summary again.
TEST(HelpWindow, TheActivityRowReadsAsTheProcessorPageSays) {
  static const std::regex kIdle(R"re(<em class="activity" data-after="new">([^<]+)</em>)re");
  static const std::regex kBuilt(R"re(<q class="activity" data-after="build">([^<]+)</q>)re");
  const std::string html = ReadFile(kHelp / "processor.html");
  std::smatch idle, built;
  ASSERT_TRUE(std::regex_search(html, idle, kIdle));
  ASSERT_TRUE(std::regex_search(html, built, kBuilt));
  AppFixture f("help_activity");
  f.window->Load();
  f.window->Action("mnuFileNew")->trigger();
  EXPECT_EQ(f.window->ActivityCell(), idle[1].str()) << "after New";
  // The processor is chosen after the first save: in an untitled project it
  // is a change that New asks about.
  f.SaveNewProject("name.MPT", "TRISB = .0\r\n");
  f.PickProcessor("16F877A");
  f.model->OscillatorHz = "4000000";
  f.window->BuildAll();
  for (const auto& box : f.messages.shown) ADD_FAILURE() << box.text;
  EXPECT_EQ(f.window->ActivityCell().rfind(Unescape(built[1].str()) + " ", 0), 0u) << f.window->ActivityCell();
  // A build whose compile found errors ran to its end: the same line.
  ASSERT_NE(html.find(R"(<span class="activity" data-after="compiler-errors">)"), std::string::npos);
  f.editors->OpenBasicEditorWindow()->editor->SetText("TRISB = .0\r\nx = .1\r\n");
  f.window->BuildAll();
  ASSERT_NE(f.window->Summary()->Cell(2, 5), "0") << "no compiler error counted";
  EXPECT_EQ(f.window->ActivityCell().rfind(Unescape(built[1].str()) + " ", 0), 0u) << f.window->ActivityCell();
  f.window->Action("mnuFileNew")->trigger();
  EXPECT_EQ(f.window->ActivityCell(), idle[1].str()) << "after New once more";
}

// The building page: the project's folder gone while the project is open;
// Build all stops at the save of the source with the message the page
// quotes, and the status row says the build stopped.
TEST(HelpWindow, AFolderGoneStopsBuildAllAsTheBuildingPageSays) {
  static const std::regex kGone(R"re(<q class="folder-gone" data-folder="([^"]+)" data-file="([^"]+)">([^<]+)</q>)re");
  const std::string html = ReadFile(kHelp / "building.html");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(html, m, kGone));
  const std::string quoted = Unescape(m[3].str());
  const std::string pagePath = m[1].str() + "/" + m[2].str();
  ASSERT_EQ(quoted.rfind(pagePath, 0), 0u) << "the example names its own source";
  AppFixture f("help_folder_gone");
  f.window->Load();
  f.PickProcessor("16F877A");
  std::filesystem::create_directories(f.folder / "blink");
  f.SaveNewProject("blink/blink.MPT", "TRISB = .0\r\n");
  f.window->BuildAll();
  ASSERT_TRUE(std::filesystem::exists(f.folder / "blink" / "blink.HEX"));
  f.messages.shown.clear();
  std::filesystem::remove_all(f.folder / "blink");
  f.editors->OpenBasicEditorWindow()->editor->SetText("TRISB = .1\r\n");
  f.window->BuildAll();
  ASSERT_EQ(f.messages.shown.size(), 1u);
  EXPECT_EQ(f.messages.shown[0].text, (f.folder / "blink" / "blink.MPT").string() + quoted.substr(pagePath.size()));
  EXPECT_EQ(f.window->ActivityCell().rfind("Build stopped at ", 0), 0u) << f.window->ActivityCell();
  EXPECT_NE(html.find("the status row reads <q>Build stopped at</q>"), std::string::npos);
}

// The building page: an assembly that made no image leaves the program
// row's Used and % cells empty, after Compile ZELKO as after Build all.
TEST(HelpWindow, AnAssemblyWithoutAnImageShowsNoProgramSizeAsTheBuildingPageSays) {
  ASSERT_NE(ReadFile(kHelp / "building.html").find("<span class=\"no-image-no-size\">"), std::string::npos);
  AppFixture f("help_no_image");
  f.window->Load();
  f.PickProcessor("16F877A");
  f.SaveNewProject("name.MPT", "DIM cnt AS BYTE\r\ncnt = .3\r\n");
  f.model->OscillatorHz = "4000000";
  f.window->BuildAll();
  ASSERT_NE(f.window->Summary()->Cell(2, 2), "");
  ASSERT_NE(f.window->Summary()->Cell(2, 3), "");
  f.messages.shown.clear();
  f.editors->OpenAsmEditorWindow()->editor->insertAt("\tnosuchop 1\n", 0, 0);
  f.window->LinkClick(veldrano::ui::kAssembleLink);
  for (const auto& box : f.messages.shown) ADD_FAILURE() << box.text;
  EXPECT_FALSE(std::filesystem::exists(f.folder / "name.HEX"));
  EXPECT_NE(f.window->Summary()->Cell(1, 5), "0") << "no assembler error counted";
  EXPECT_EQ(f.window->Summary()->Cell(2, 2), "");
  EXPECT_EQ(f.window->Summary()->Cell(2, 3), "");
  EXPECT_NE(f.window->Summary()->Cell(2, 1), "") << "the chip's memory stays";
}

// The getting-started and building pages: edits of the assembler editor are
// asked about by each command the first names, with the program's path and
// the words the second quotes; Build all asks as well, and Esc keeps them.
TEST(HelpWindow, EditsOfTheAssemblerEditorAreAskedAboutAsTheGettingStartedPageSays) {
  static const std::regex kAsks(R"re(<span class="asm-asks-to-save" data-commands="([^"]+)">)re");
  static const std::regex kQuestion(R"re(<q class="asm-question">([^<]+)</q>)re");
  const std::string html = ReadFile(kHelp / "getting_started.html");
  const std::string building = ReadFile(kHelp / "building.html");
  std::smatch asks, question;
  ASSERT_TRUE(std::regex_search(html, asks, kAsks));
  ASSERT_TRUE(std::regex_search(building, question, kQuestion));
  ASSERT_NE(building.find("<span class=\"asks-before-build\">"), std::string::npos);
  const std::map<std::string, std::function<void(AppFixture&)>> commands = {
      {"New", [](AppFixture& f) { f.window->LoadNewDoc(); }},
      {"Open", [](AppFixture& f) { f.window->OpenProject(); }},
      {"ReOpen", [](AppFixture& f) { f.window->ReopenProject(); }},
      {"Exit", [](AppFixture& f) { f.window->ExitProgram(); }},
      {"Build all", [](AppFixture& f) { f.window->BuildAll(); }},
  };
  std::vector<std::string> names;
  std::istringstream named(asks[1].str());
  for (std::string command; named >> command;) names.push_back(command);
  EXPECT_EQ(names.size(), 4u);
  names.push_back("Build all");  // the building page's
  for (const std::string& command : names) {
    SCOPED_TRACE(command);
    ASSERT_TRUE(commands.count(command)) << "no such command";
    std::string scratch = "help_asm_asks_" + command;
    std::replace(scratch.begin(), scratch.end(), ' ', '_');
    AppFixture f(scratch);
    f.window->Load();
    f.PickProcessor("16F877A");
    f.SaveNewProject("name.MPT", "TRISB = .0\r\n");
    f.model->OscillatorHz = "4000000";
    f.window->BuildAll();
    const std::filesystem::path program = f.folder / "name.ASM";
    const std::string built = ReadFile(program);
    f.messages.shown.clear();
    f.editors->OpenAsmEditorWindow()->editor->insertAt("; mine\n", 0, 0);
    f.messages.answers = {veldrano::MessageAnswer::Cancel};
    commands.at(command)(f);
    QApplication::processEvents();
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_EQ(f.messages.shown[0].text, program.string() + " " + Unescape(question[1].str()));
    EXPECT_EQ(ReadFile(program), built);
    EXPECT_EQ(f.editors->OpenAsmEditorWindow()->editor->Text().rfind("; mine\n", 0), 0u);
  }
}

// The getting-started page: with the source and the assembler editor both
// edited, each command it names asks about the source first, whose Yes
// writes the source and not the .ASM, then about the .ASM, whose No leaves it.
TEST(HelpWindow, BothEditorsEditedAreAskedAboutAsTheGettingStartedPageSays) {
  static const std::regex kBoth(R"re(<span class="both-asked" data-commands="([^"]+)">)re");
  const std::string html = ReadFile(kHelp / "getting_started.html");
  std::smatch both;
  ASSERT_TRUE(std::regex_search(html, both, kBoth));
  const std::map<std::string, std::function<void(AppFixture&)>> commands = {
      {"New", [](AppFixture& f) { f.window->LoadNewDoc(); }},
      {"Open", [](AppFixture& f) { f.window->OpenProject(); }},
      {"ReOpen", [](AppFixture& f) { f.window->ReopenProject(); }},
      {"Exit", [](AppFixture& f) { f.window->ExitProgram(); }},
  };
  std::istringstream named(both[1].str());
  int n = 0;
  for (std::string command; named >> command; ++n) {
    SCOPED_TRACE(command);
    ASSERT_TRUE(commands.count(command)) << "no such command";
    AppFixture f("help_both_asked_" + command);
    f.window->Load();
    f.PickProcessor("16F877A");
    f.SaveNewProject("name.MPT", "TRISB = .0\r\n");
    f.model->OscillatorHz = "4000000";
    f.window->BuildAll();
    const std::filesystem::path source = f.folder / "name.MPT";
    const std::filesystem::path program = f.folder / "name.ASM";
    const std::string built = ReadFile(program);
    f.messages.shown.clear();
    f.editors->OpenBasicEditorWindow()->editor->insertAt("' mine\n", 0, 0);
    f.editors->OpenAsmEditorWindow()->editor->insertAt("; mine\n", 0, 0);
    f.messages.answers = {veldrano::MessageAnswer::Yes, veldrano::MessageAnswer::No};
    f.nextFile = "";  // Open's dialog cancelled
    commands.at(command)(f);
    QApplication::processEvents();
    ASSERT_EQ(f.messages.shown.size(), 2u);
    EXPECT_EQ(f.messages.shown[0].text.rfind(source.string() + " ", 0), 0u) << f.messages.shown[0].text;
    EXPECT_EQ(f.messages.shown[1].text.rfind(program.string() + " ", 0), 0u) << f.messages.shown[1].text;
    EXPECT_EQ(ReadFile(source).rfind("' mine\r\n", 0), 0u);
    EXPECT_EQ(ReadFile(program), built);
  }
  EXPECT_EQ(n, 4);
}

// The set-up windows page: which of INTF's two lines is which edge of INT0.
// The line is ticked in the Interrupt window, the program is built with the
// records the window leaves, and on the simulator its handler counts the
// pin's rise or its fall as the page says, never the other.
TEST(HelpWindow, EachLineOfIntfIsTheEdgeTheSetupWindowsPageSays) {
  static const std::regex kEdge(
      R"re(<span class="interrupt-edge" data-device="([^"]+)" data-line="([^"]+)" data-pin="([^"]+)" data-edge="(rising|falling)">)re");
  const std::string html = ReadFile(kHelp / "setup_windows.html");
  std::set<std::string> edges;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kEdge); it != std::sregex_iterator(); ++it) {
    const std::string device = (*it)[1].str(), line = (*it)[2].str(), pin = (*it)[3].str(), edge = (*it)[4].str();
    SCOPED_TRACE(device + " " + line);
    edges.insert(edge);
    veldrano::setup::SetupApp app("help_intf_" + line);
    app.PickProcessor(device);
    veldrano::setup::InterruptWindow* w = app.Open();
    ASSERT_NE(w, nullptr);
    QListWidgetItem* item = nullptr;
    int rows = 0;
    for (int row = 0; row < w->interruptList->count(); ++row) {
      const QString text = w->interruptList->item(row)->text();
      if (text.startsWith("INTF ") && text.endsWith(QString::fromStdString(" " + line + " pin INT0"))) {
        item = w->interruptList->item(row);
        ++rows;
      }
    }
    ASSERT_EQ(rows, 1);
    item->setCheckState(Qt::Checked);
    QApplication::processEvents();
    const veldrano::ProjectModel ticked = *app.model;
    qorsim::BasicProgram p = qorsim::BuildBasicProgram(
        {"DIM edges AS BYTE", "edges = .0", "top:", "GOTO top", "SUB INTF", "INC edges", "END SUB"}, device,
        Scratch("intf_" + line), [&ticked](veldrano::ProjectModel& m) {
          m.InterruptEnabled = ticked.InterruptEnabled;
          m.InterruptLowPriority = ticked.InterruptLowPriority;
          m.InterruptFlagBits = ticked.InterruptFlagBits;
          m.InterruptSubNames = ticked.InterruptSubNames;
          m.AnyInterruptEnabled = ticked.AnyInterruptEnabled;
          for (auto& port : m.PinDirection) port.fill(1);
          // The compile reads the settings file again.
          veldrano::MemoryMessageBox messages;
          ASSERT_TRUE(veldrano::SaveProjectSettings(m, messages).ok());
        });
    qorsim::PinWaveform wave(pin, {{0, false}, {20'000, true}, {40'000, false}});
    p.sim->Attach(wave);
    const uint32_t counted = qorsim::CblockAddresses(p.asmLines).at("edges");
    const int afterRise = edge == "rising" ? 1 : 0;
    for (const auto& [cycle, runs] : {std::pair{19'000u, 0}, {39'000u, afterRise}, {60'000u, 1}}) {
      p.sim->RunUntilCycle(cycle);
      EXPECT_EQ(p.sim->Read(counted), runs) << "at cycle " << cycle;
    }
  }
  EXPECT_EQ(edges, (std::set<std::string>{"rising", "falling"}));
}

// The set-up windows page: the Interrupt window's Low Priority column on the
// chips it names, shown or not, and the lines it quotes of a chip's list.
TEST(HelpWindow, TheInterruptWindowIsAsTheSetupWindowsPageSays) {
  static const std::regex kHeader(R"re(<q class="priority-header">([^<]+)</q>)re");
  static const std::regex kColumn(R"re(<span class="priority-column" data-device="([^"]+)" data-shown="(yes|no)">)re");
  static const std::regex kItem(R"re(<q class="interrupt-item" data-device="([^"]+)">([^<]+)</q>)re");
  const std::string html = ReadFile(kHelp / "setup_windows.html");
  std::smatch header;
  ASSERT_TRUE(std::regex_search(html, header, kHeader));
  veldrano::setup::SetupApp app("help_interrupts");
  const auto open = [&app](const std::string& device) {
    app.PickProcessor(device);
    EXPECT_EQ(app.model->DeviceName, device);
    return app.Open();
  };
  std::set<std::string> shownOn;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kColumn); it != std::sregex_iterator(); ++it) {
    const std::string device = (*it)[1].str();
    SCOPED_TRACE(device);
    veldrano::setup::InterruptWindow* w = open(device);
    ASSERT_NE(w, nullptr);
    const bool shown = (*it)[2].str() == "yes";
    shownOn.insert((*it)[2].str());
    EXPECT_EQ(w->priorityList->isVisibleTo(w), shown);
    EXPECT_EQ(w->headers[0]->isVisibleTo(w), shown);
    EXPECT_EQ(w->headers[0]->text().trimmed().toStdString(), header[1].str());
  }
  EXPECT_EQ(shownOn, (std::set<std::string>{"yes", "no"})) << "a chip with the column and one without";
  int quoted = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kItem); it != std::sregex_iterator(); ++it) {
    ++quoted;
    veldrano::setup::InterruptWindow* w = open((*it)[1].str());
    ASSERT_NE(w, nullptr);
    const QString item = QString::fromStdString(Unescape((*it)[2].str()));
    int rows = 0;
    for (int row = 0; row < w->interruptList->count(); ++row) rows += w->interruptList->item(row)->text() == item;
    EXPECT_EQ(rows, 1) << (*it)[1].str() << ": " << item.toStdString();
  }
  EXPECT_GE(quoted, 2);
}

// The getting-started page: each command it names, after a tick in the
// Interrupt window of a saved project, asks once whether to save it.
TEST(HelpWindow, LeavingAProjectWithAChangedSettingAsksAsTheGettingStartedPageSays) {
  static const std::regex kAsks(R"re(<span class="asks-to-save" data-commands="([^"]+)">)re");
  const std::string html = ReadFile(kHelp / "getting_started.html");
  std::smatch asks;
  ASSERT_TRUE(std::regex_search(html, asks, kAsks));
  const std::map<std::string, std::function<void(veldrano::setup::SetupApp&, const std::string&)>> commands = {
      {"New", [](veldrano::setup::SetupApp& app, const std::string&) { app.window->LoadNewDoc(); }},
      {"Open",
       [](veldrano::setup::SetupApp& app, const std::string& other) {
         app.nextFile = other;
         app.window->OpenProject();
       }},
      {"ReOpen", [](veldrano::setup::SetupApp& app, const std::string&) { app.window->ReopenProject(); }},
      {"Exit", [](veldrano::setup::SetupApp& app, const std::string&) { app.window->ExitProgram(); }},
  };
  std::istringstream named(asks[1].str());
  int tried = 0;
  for (std::string command; named >> command; ++tried) {
    SCOPED_TRACE(command);
    ASSERT_TRUE(commands.count(command)) << "no such command";
    veldrano::setup::SetupApp app("help_asks_" + command);
    app.PickProcessor("16F877A");
    app.window->LoadNewDoc();
    veldrano::editors::BasicEditorWindow* basic = app.editors->OpenBasicEditorWindow();
    ASSERT_NE(basic, nullptr);
    basic->editor->SetText("TRISB = .0\r\n");
    app.model->DocumentSaved = false;
    app.nextFile = (app.folder / "J.MPT").string();
    ASSERT_EQ(app.window->SaveDocument(), veldrano::SaveResult::Saved);
    const std::string other = (app.folder / "other.MPT").string();
    std::ofstream(other, std::ios::binary) << "TRISB = .0\r\n";
    veldrano::setup::InterruptWindow* w = app.Open();
    ASSERT_NE(w, nullptr);
    w->interruptList->item(0)->setCheckState(Qt::Checked);
    app.messages.answers = {veldrano::MessageAnswer::No};
    commands.at(command)(app, other);
    QApplication::processEvents();
    ASSERT_EQ(app.messages.shown.size(), 1u);
    EXPECT_EQ(app.messages.shown[0].text.rfind(app.folder.string() + "/J.MPT", 0), 0u) << app.messages.shown[0].text;
  }
  EXPECT_EQ(tried, 4);
}

// The getting-started page: after a saved tick, looking at the Interrupt
// window and Build all change nothing, so New Project asks nothing, and it
// empties the BASIC editor's list of handlers.
TEST(HelpWindow, LookingAndBuildingAskNothingAndNewEmptiesTheHandlersAsTheGettingStartedPageSays) {
  const std::string html = ReadFile(kHelp / "getting_started.html");
  ASSERT_NE(html.find("<span class=\"asks-nothing\">"), std::string::npos);
  ASSERT_NE(html.find("<span class=\"new-empties-handlers\">"), std::string::npos);
  veldrano::setup::SetupApp app("help_asks_nothing");
  app.PickProcessor("16F877A");
  app.window->LoadNewDoc();
  veldrano::editors::BasicEditorWindow* basic = app.editors->OpenBasicEditorWindow();
  ASSERT_NE(basic, nullptr);
  const auto closeInterruptWindow = [&app](veldrano::setup::InterruptWindow* w) {
    qobject_cast<QMdiSubWindow*>(w->parentWidget())->close();
    QApplication::processEvents();
  };
  veldrano::setup::InterruptWindow* w = app.Open();
  ASSERT_NE(w, nullptr);
  w->interruptList->item(0)->setCheckState(Qt::Checked);
  closeInterruptWindow(w);
  basic->editor->SetText("TRISB = .0\r\n");
  app.model->DocumentSaved = false;
  app.nextFile = (app.folder / "J.MPT").string();
  ASSERT_EQ(app.window->SaveDocument(), veldrano::SaveResult::Saved);
  ASSERT_EQ(app.editors->OpenBasicEditorWindow()->toolbar->handlerList->count(), 1);
  w = app.Open();
  ASSERT_NE(w, nullptr);
  closeInterruptWindow(w);
  app.window->ToolbarClick(7);  // Build all
  QApplication::processEvents();
  app.messages.shown.clear();
  app.window->LoadNewDoc();
  QApplication::processEvents();
  for (const auto& box : app.messages.shown) ADD_FAILURE() << "New asked: " << box.text;
  EXPECT_EQ(app.editors->OpenBasicEditorWindow()->toolbar->handlerList->count(), 0);
}

// The getting-started page: the help window opens at its size where the
// screen has room, else as large as the work area allows, in its middle,
// and Esc closes it (the offscreen screen is 800 x 600).
TEST(HelpWindow, TheHelpWindowOpensAsTheGettingStartedPageSays) {
  static const std::regex kSize(R"re(<span class="help-size" data-width="(\d+)" data-height="(\d+)">)re");
  const std::string html = ReadFile(kHelp / "getting_started.html");
  std::smatch size;
  ASSERT_TRUE(std::regex_search(html, size, kSize));
  static int argc = 1;
  static char name[] = "help_window_tests";
  static char* argv[] = {name, nullptr};
  if (!qApp) new QApplication(argc, argv);
  veldrano::ui::HelpWindow help;
  help.ShowPage(kHelp / "Veldrano.html");
  QApplication::processEvents();
  const QRect desk = help.screen()->availableGeometry();
  const QRect frame = help.frameGeometry();
  EXPECT_TRUE(desk.contains(frame));
  // Each side its figure where the screen has room for it and a frame, else
  // the work area less at most a frame's title bar and borders.
  const auto side = [](int shown, int figure, int room, int frameAllowance) {
    if (room >= figure + frameAllowance) {
      EXPECT_EQ(shown, figure);
    } else {
      EXPECT_GE(shown, room - frameAllowance);
      EXPECT_LE(shown, figure);
    }
  };
  side(help.width(), std::stoi(size[1].str()), desk.width(), 40);
  side(help.height(), std::stoi(size[2].str()), desk.height(), 80);
  EXPECT_LE(std::abs(frame.center().x() - desk.center().x()), 4);
  EXPECT_LE(std::abs(frame.center().y() - desk.center().y()), 4);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&help, &escape);
  QApplication::processEvents();
  EXPECT_FALSE(help.isVisible());
}

// The getting-started page: New Project after a build with errors leaves no
// count of that build in the summary.
TEST(HelpWindow, NewProjectEmptiesTheSummaryAsTheGettingStartedPageSays) {
  ASSERT_NE(ReadFile(kHelp / "getting_started.html").find("<span class=\"new-clears-summary\">"), std::string::npos);
  AppFixture f("help_new_summary");
  f.window->Load();
  f.PickProcessor("16F877A");
  f.SaveNewProject("ERR.MPT", "DIM c AS BYTE\r\nc = nowhere1\r\n");
  f.model->OscillatorHz = "4000000";
  f.window->BuildAll();
  veldrano::ui::SummaryBar& summary = *f.window->Summary();
  ASSERT_NE(summary.Cell(2, 5), "0") << "the build's error count";
  f.window->LoadNewDoc();
  for (const auto& box : f.messages.shown) ADD_FAILURE() << box.text;
  for (int row : {1, 2})
    for (int column : {2, 3, 5, 6, 7}) EXPECT_EQ(summary.Cell(row, column), "0") << row << "," << column;
}

// A program long enough that each step of its build lasts a while and that
// fits the 18F452: 160 blocks with arrays, loops, jumps and calls, each
// followed by comment lines.
std::string LongProgram(int commentsPerBlock) {
  std::string text = "DIM a AS BYTE\r\nDIM i AS BYTE\r\nDIM wd AS WORD\r\nDIM t(8) AS BYTE\r\n";
  std::string subs;
  for (int k = 0; k < 160; ++k) {
    const std::string n = std::to_string(k);
    text += "a = .5\r\nFOR i = .1 TO .7\r\n  t(i) = a\r\nNEXT\r\nwd = wd + a\r\nIF a < .3 THEN GOTO skip" + n +
            "\r\na = t(i)\r\nskip" + n + ":\r\nCALL work" + n + "\r\n";
    for (int c = 0; c < commentsPerBlock; ++c) text += "' block " + n + ", note " + std::to_string(c) + "\r\n";
    subs += "work" + n + ":\r\n  wd = wd + .1\r\nRETURN\r\n";
  }
  return text + "fin:\r\nGOTO fin\r\n" + subs;
}

// The step a progress caption names, without its percentage.
std::string StepOf(const QString& caption) {
  const std::string text = caption.toStdString();
  return text.substr(0, text.find("  "));
}

// The building page: Stop in the progress window ends Build all within a
// second in each long step of it, the compile, the pass over the program and
// the assembler's run: the activity row says the build stopped, no HEX image
// is written, and the output window is in front. Stop is pressed the first
// time the window shows the step, as a click lands: when the build next
// reads its input (every step looks at Stop: CompileStop in the compiler's
// tests).
TEST(HelpWindow, StopEndsBuildAllInEachStepAsTheBuildingPageSays) {
  using Clock = std::chrono::steady_clock;
  ASSERT_NE(ReadFile(kHelp / "building.html").find("<span class=\"stop-any-step\">"), std::string::npos);
  AppFixture f("help_stop");
  f.window->Load();
  f.PickProcessor("18F452");
  f.SaveNewProject("LONG.MPT", LongProgram(600));
  f.model->OscillatorHz = "4000000";
  f.window->BuildAll();
  ASSERT_EQ(f.window->Summary()->Cell(2, 5), "0")
      << f.window->Tools().Output().Form().lists[veldrano::ui::kCompilerPanel]->item(0)->text().toStdString();
  ASSERT_TRUE(std::filesystem::exists(f.folder / "LONG.HEX"));

  veldrano::ui::ProgressWindow& progress = f.window->Progress();
  const auto shownStep = [&]() -> std::optional<std::string> {
    if (!progress.Loaded() || !progress.Form()->abortImage->isVisible()) return std::nullopt;
    return StepOf(progress.Form()->stepCaption->text());
  };
  for (const std::string& step :
       {std::string("Compilation in progress"), std::string("Change bank for registers GPR and SFR"),
        veldrano::LoadText(134)}) {
    SCOPED_TRACE(step);
    bool pressed = false;
    Clock::time_point at;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (pressed || shownStep() != step) return;
      pressed = true;
      at = Clock::now();
      veldrano::ui::ClickImage* stop = progress.Form()->abortImage;
      const QPointF point(3, 3);
      QMouseEvent down(QEvent::MouseButtonPress, point, stop->mapToGlobal(point), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
      QMouseEvent up(QEvent::MouseButtonRelease, point, stop->mapToGlobal(point), Qt::LeftButton, Qt::NoButton,
                     Qt::NoModifier);
      QApplication::sendEvent(stop, &down);
      QApplication::sendEvent(stop, &up);
    });
    // The build reads its input at most once an interval, counted from the
    // last read, so a step may pass between two reads; then the build runs
    // again. A build started at once would read at the same moments of its
    // steps again: each attempt reads once, then starts the build a tenth of
    // an interval later than the attempt before, so that the build's reads
    // fall a tenth of an interval earlier in it.
    constexpr int kAttempts = 10;
    constexpr int kInterval = veldrano::ui::ProgressWindow::kEventsIntervalMs;
    for (int attempt = 0; attempt < kAttempts && !pressed; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kInterval));
      progress.ProcessEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(attempt * kInterval / kAttempts));
      watch.start();
      f.window->BuildAll();
      watch.stop();
    }
    ASSERT_TRUE(pressed) << "the window never showed the step";
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - at).count(), 1000);
    EXPECT_EQ(f.window->ActivityCell().rfind("Build stopped at ", 0), 0u) << f.window->ActivityCell();
    EXPECT_FALSE(std::filesystem::exists(f.folder / "LONG.HEX"));
    ASSERT_NE(f.window->MdiArea()->activeSubWindow(), nullptr);
    EXPECT_EQ(f.window->MdiArea()->activeSubWindow()->widget(), &f.window->Tools().Output().Form());
  }
}

// The building page: Build all with a folder of files in the place of the
// listing fails, and the output window's assembler list holds the line the
// page quotes as printed.
TEST(HelpWindow, TheOutputWindowListsWhatTheAssemblerPrintedAsTheBuildingPageSays) {
  static const std::regex kPrinted(R"re(<q class="assembler-printed" data-project="([^"]+)">([^<]+)</q>)re");
  const std::string html = ReadFile(kHelp / "building.html");
  std::smatch printed;
  ASSERT_TRUE(std::regex_search(html, printed, kPrinted));
  const std::string name = printed[1].str();
  AppFixture f("help_printed");
  f.window->Load();
  f.PickProcessor("16F84A");
  f.SaveNewProject(name + ".MPT", "TRISB = .0\r\n");
  std::filesystem::create_directories(f.folder / (name + ".LST") / "kept");
  f.window->BuildAll();
  for (const auto& box : f.messages.shown) ADD_FAILURE() << box.text;
  QListWidget* list = f.window->Tools().Output().Form().lists[veldrano::ui::kAssemblerPanel];
  std::vector<std::string> lines;
  for (int row = 0; row < list->count(); ++row) lines.push_back(list->item(row)->text().toStdString());
  EXPECT_NE(std::find(lines.begin(), lines.end(), Unescape(printed[2].str())), lines.end())
      << "the assembler list holds " << lines.size() << " lines";
}


// Blanks in a row as one.
std::string OneBlank(const std::string& text) { return std::regex_replace(vb::Trim(text), std::regex(" +"), " "); }

// The building and first-program pages: the summary's assembler Messages
// cell after a Build all of the first program, and what "suppressed"
// counts: the same source with its ERRORLEVEL lines left out reports them,
// each one of the numbers the building page says the program switches off.
TEST(HelpWindow, TheSummarysSuppressedMessagesAreThoseThePagesExplain) {
  static const std::regex kQuote(R"re(<q class="summary-messages" data-example="([^"]+)">([^<]+)</q>)re");
  static const std::regex kOff(R"re(<span class="switched-off">(\d+)</span>)re");
  const std::string building = ReadFile(kHelp / "building.html");
  std::set<std::string> off;
  for (auto it = std::sregex_iterator(building.begin(), building.end(), kOff); it != std::sregex_iterator(); ++it)
    off.insert((*it)[1].str());
  ASSERT_FALSE(off.empty());
  int quoted = 0;
  for (const char* file : {"building.html", "first_program.html"}) {
    const std::string html = ReadFile(kHelp / file);
    for (auto it = std::sregex_iterator(html.begin(), html.end(), kQuote); it != std::sregex_iterator(); ++it) {
      ++quoted;
      SCOPED_TRACE(std::string(file) + ": " + (*it)[2].str());
      AppFixture f("help_summary" + std::to_string(quoted));
      const Example e = ExampleOf((*it)[1].str());
      f.window->Load();
      f.PickProcessor(e.device);
      std::string text;
      for (const std::string& line : e.lines) text += line + "\r\n";
      f.SaveNewProject("name.MPT", text);
      f.model->OscillatorHz = "4000000";
      f.window->BuildAll();
      for (const auto& box : f.messages.shown) ADD_FAILURE() << box.text;
      const std::string cell = f.window->Summary()->Cell(1, 6);
      EXPECT_EQ(OneBlank(cell), OneBlank(Unescape((*it)[2].str())));
      // The suppressed ones, reported once the program no longer switches them off.
      std::smatch counts;
      ASSERT_TRUE(std::regex_search(cell, counts, std::regex(R"re((\d+) reported, +(\d+) suppressed)re")));
      std::ifstream in(f.folder / "name.ASM", std::ios::binary);
      std::ofstream out(f.folder / "bare.ASM", std::ios::binary);
      for (std::string line; std::getline(in, line);)
        if (line.find("ERRORLEVEL") == std::string::npos) out << line << "\n";
      out.close();
      const qorsim::Assembly run =
          qorsim::RunHalvoren(f.folder / "bare.ASM", veldrano::ui::AssemblerArguments(e.device, ""));
      const veldrano::ui::ListingSummary listing = veldrano::ui::ReadListingFile(run.listingFile);
      EXPECT_EQ(OneBlank(listing.messages), std::to_string(std::stoi(counts[1].str()) + std::stoi(counts[2].str())) +
                                                " reported, 0 suppressed");
      const std::string errors = qorsim::ReadOutputText(run.errorFile);
      static const std::regex kNumbered(R"re((Message|Warning)\[(\d+)\])re");
      int listed = 0;
      for (auto m = std::sregex_iterator(errors.begin(), errors.end(), kNumbered); m != std::sregex_iterator(); ++m, ++listed)
        EXPECT_TRUE(off.count((*m)[2].str())) << (*m)[0].str() << " is not one the page names";
      EXPECT_GE(listed, std::stoi(counts[2].str()));
    }
  }
  EXPECT_GE(quoted, 2);
  std::filesystem::remove_all(Scratch(""));
}

// The set-up windows page: the Pin Chart's drawing for each chip it names
// has the number of pins it gives, as the drawing script draws that file,
// and the script writes numbers beside the pins, no names.
TEST(HelpWindow, ThePinChartIsTheDrawingTheSetupWindowsPageDescribes) {
  static const std::regex kSpan(R"re(<span class="pin-chart" data-device="([^"]+)"\s+data-pins="(\d+)">)re");
  static const std::regex kDrawn(R"re((dip|quad)\((\d+), "([^"]+)"\))re");
  const std::string script = ReadFile(std::filesystem::path(VELDRANO_SOURCE_DIR) / "data" / "img" / "draw_pictures.py");
  std::map<std::string, std::string> pinsOf;  // file -> pins drawn
  for (auto it = std::sregex_iterator(script.begin(), script.end(), kDrawn); it != std::sregex_iterator(); ++it)
    pinsOf["img/" + (*it)[3].str()] = (*it)[2].str();
  ASSERT_FALSE(pinsOf.empty());
  EXPECT_NE(script.find("str(i + 1)"), std::string::npos) << "the pins are no longer numbered";
  const std::string html = ReadFile(kHelp / "setup_windows.html");
  int named = 0;
  AppFixture f("help_pin_chart");
  f.window->Load();
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kSpan); it != std::sregex_iterator(); ++it, ++named) {
    SCOPED_TRACE((*it)[1].str());
    f.PickProcessor((*it)[1].str());
    const std::string file = veldrano::ui::PeripheralPictureFile("Pin Chart", *f.model);
    ASSERT_TRUE(pinsOf.count(file)) << file;
    EXPECT_EQ(pinsOf.at(file), (*it)[2].str());
  }
  EXPECT_GE(named, 3);
}

// The tools page: keys typed into the converter's Hex box, and what the box
// then shows.
TEST(HelpWindow, TheConvertersHexBoxTakesTheKeysTheToolsPageSays) {
  static const std::regex kSpan(R"re(<span class="hex-typed" data-keys="([^"]+)" data-shows="([^"]*)">)re");
  const std::string html = ReadFile(kHelp / "tools.html");
  AppFixture f("help_converter");
  int typed = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kSpan); it != std::sregex_iterator(); ++it, ++typed) {
    SCOPED_TRACE((*it)[1].str());
    QMdiArea area;
    area.show();
    veldrano::MemoryMessageBox messages;
    veldrano::tools::ConverterWindow* window = veldrano::tools::ShowNumberConverter(area, messages);
    QApplication::processEvents();
    QLineEdit* hex = window->Box(veldrano::tools::ConverterBox::Hex);
    veldrano::tools::testing::Type(hex, QString::fromStdString((*it)[1].str()));
    QApplication::processEvents();
    EXPECT_EQ(hex->text().toStdString(), (*it)[2].str());
    EXPECT_TRUE(messages.shown.empty());
  }
  EXPECT_GE(typed, 2);
}

// The tools page: a click into a box that shows the converter's 0 selects
// it, and the keys typed replace it.
TEST(HelpWindow, TypingAfterAClickReplacesTheConvertersZeroAsTheToolsPageSays) {
  static const std::regex kSpan(
      R"re(<span class="zero-replaced" data-keys="([^"]+)" data-shows="([^"]*)" data-hex="([^"]*)">)re");
  const std::string html = ReadFile(kHelp / "tools.html");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(html, m, kSpan));
  AppFixture f("help_converter_zero");
  QMdiArea area;
  area.show();
  area.activateWindow();
  veldrano::MemoryMessageBox messages;
  veldrano::tools::ConverterWindow* window = veldrano::tools::ShowNumberConverter(area, messages);
  QApplication::processEvents();
  using veldrano::tools::ConverterBox;
  for (int i = 0; i < veldrano::tools::kConverterBoxCount; ++i) window->Box(static_cast<ConverterBox>(i))->setText("");
  window->Box(ConverterBox::Bin)->setFocus();
  QApplication::processEvents();
  QLineEdit* dec = window->Box(ConverterBox::Dec);
  dec->setFocus(Qt::MouseFocusReason);
  QApplication::processEvents();
  ASSERT_EQ(dec->text().toStdString(), "0");
  const QPointF at(3, dec->height() / 2);
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent click(type, at, dec->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton),
                      Qt::NoModifier);
    QApplication::sendEvent(dec, &click);
  }
  veldrano::tools::testing::Type(dec, QString::fromStdString(m[1].str()));
  QApplication::processEvents();
  EXPECT_EQ(dec->text().toStdString(), m[2].str());
  EXPECT_EQ(window->Box(ConverterBox::Hex)->text().toStdString(), m[3].str());
  EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
