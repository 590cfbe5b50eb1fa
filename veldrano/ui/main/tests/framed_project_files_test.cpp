// The project's files on a desktop with a window manager: the program's own
// file dialogs, a replacement asked about however the name was typed, a file
// changed by another program asked about before it is written over, and a
// project in a folder whose name holds letters outside ASCII, and edits of
// the assembler editor asked about before Open and Build all. Runs under
// tests/framed_screen_run.sh, once for each screen size.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>
#include <vector>
#include <string>

#include "common/profile_file.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/ui/editors/code_editor.h"
#include "veldrano/ui/editors/editor_options_dialog.h"
#include "veldrano/ui/editors/tool_window_frame.h"
#include "veldrano/ui/editors/windows_1252.h"
#include "veldrano/ui/main/summary_bar.h"
#include "veldrano/ui/controls/twips.h"
#include "veldrano/ui/main/tests/app_test_support.h"
#include "veldrano/ui/main/tests/folder_sums.h"
#include "veldrano/ui/main/tests/framed_test_support.h"
#include "veldrano/ui/setup/pin_window.h"
#include "veldrano/ui/setup/setup_windows.h"
#include "veldrano/ui/tools/hid_terminal/hid_window.h"
#include "veldrano/ui/tools/loaded_tool_window.h"

namespace veldrano::ui {
namespace {

using testing::AppFixture;
using testing::RunEventsFor;
using testing::WaitForFrame;

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

std::string Bytes(const std::filesystem::path& file) { return common::ReadFileBytes(file).value_or("<missing>"); }

// The screen as idefiles-<name>-<width>x<height>.png in VELDRANO_SCREENSHOT_DIR.
void Shot(const std::string& name) {
  const QSize size = QGuiApplication::primaryScreen()->size();
  testing::SaveScreen(
      QString("idefiles-%1-%2x%3").arg(QString::fromStdString(name)).arg(size.width()).arg(size.height()));
}

// Types `name` into the program's own file dialog once it shows, and accepts it.
class DialogTyping {
 public:
  explicit DialogTyping(QString name) : name_(std::move(name)) {
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    poll_.setInterval(50);
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || typed_) return;
      typed_ = true;
      WaitForFrame(*dialog);
      title_ = dialog->windowTitle();
      dialog->findChild<QLineEdit*>("fileNameEdit")->setText(name_);
      RunEventsFor(100);
      Shot("file_dialog_" + title_.toStdString());
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    poll_.start();
  }
  bool Typed() const { return typed_; }
  QString Title() const { return title_; }

 private:
  QString name_;
  QString title_;
  QTimer poll_;
  bool typed_ = false;
};

struct Desktop {
  explicit Desktop(const std::string& name) : app(name, "", true) {
    app.window->Load();
    WaitForFrame(*app.window);
  }
  AppFixture app;
};

// A project whose source and settings file are there to be replaced.
struct Victim {
  explicit Victim(const std::filesystem::path& folder)
      : source(folder / "victim.MPT"), settings(folder / "victim.MPT.vdk") {
    WriteBytes(source, "' the victim\r\nDIM keep AS BYTE\r\n");
    WriteBytes(settings, "not a settings file, kept byte for byte\r\n");
  }
  std::filesystem::path source, settings;
};

TEST(FramedProjectFilesTest, EveryReplacementIsAskedHoweverTheNameWasTyped) {
  const struct {
    const char* command;
    const char* typed;
  } cases[] = {{"Save As", "victim"}, {"Save As", "victim.MPT"}, {"Save", "victim"}, {"Save", "victim.MPT"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " typed " + c.typed);
    Desktop desktop(std::string("replace_") + (c.command[4] ? "as_" : "") + c.typed);
    AppFixture& f = desktop.app;
    f.PickProcessor("16F877A");
    const Victim victim(f.folder);
    f.window->LoadNewDoc();
    f.editors->OpenBasicEditorWindow()->editor->SetText("DIM other AS BYTE\r\n");
    f.model->ProjectPath = (f.folder / "untitled").string();  // the dialog opens in the folder
    auto save = [&] {
      if (std::string(c.command) == "Save As") f.window->SaveDocumentAs();
      else f.window->SaveDocument();
    };

    f.messages.answers = {MessageAnswer::No};
    {
      DialogTyping typing(QString::fromLatin1(c.typed));
      save();
      ASSERT_TRUE(typing.Typed());
      EXPECT_EQ(typing.Title().toStdString(), c.command);
    }
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_EQ(f.messages.shown[0].text,
              "victim.MPT already exists.\r\nvictim.MPT.vdk already exists.\r\nDo you want to replace it?");
    EXPECT_EQ(f.messages.shown[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(Bytes(victim.source), "' the victim\r\nDIM keep AS BYTE\r\n");
    EXPECT_EQ(Bytes(victim.settings), "not a settings file, kept byte for byte\r\n");
    EXPECT_EQ(f.editors->BasicPathLabel(), "") << "the project stays untitled";

    f.messages.answers = {MessageAnswer::Yes};
    {
      DialogTyping typing(QString::fromLatin1(c.typed));
      save();
    }
    EXPECT_EQ(f.messages.shown.size(), 2u);
    EXPECT_EQ(Bytes(victim.source), "DIM other AS BYTE\r\n");
    EXPECT_NE(Bytes(victim.settings).find("16F877A"), std::string::npos);
    EXPECT_EQ(f.editors->BasicPathLabel(), victim.source.string());
  }
}

// Another program writes the source (or the settings file) after Open: Save
// and Build all ask before they write over it, and do what the answer says.
TEST(FramedProjectFilesTest, AFileChangedOnDiskIsAskedAboutBeforeItIsWrittenOver) {
  Desktop desktop("changed_on_disk");
  AppFixture& f = desktop.app;
  // Halvoren runs without windows: a message box of its own would wait for a click.
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  const auto restore = qScopeGuard([&] { qputenv("QT_QPA_PLATFORM", platform); });
  f.PickProcessor("16F877A");
  const std::filesystem::path source = f.folder / "SHARED.MPT";
  const std::filesystem::path settings = f.folder / "SHARED.MPT.vdk";
  WriteBytes(source, "DIM mine AS BYTE\r\nmine = .1\r\n");
  {
    DialogTyping typing(QString::fromStdString(source.string()));
    f.window->OpenProject();
  }
  ASSERT_EQ(f.editors->BasicPathLabel(), source.string());
  f.messages.shown.clear();
  const std::string theirs = "DIM theirs AS BYTE\r\ntheirs = .2\r\n";
  WriteBytes(source, theirs);

  // Cancel: nothing is written.
  f.messages.answers = {MessageAnswer::Cancel};
  EXPECT_EQ(f.window->SaveDocument(), SaveResult::Cancelled);
  ASSERT_EQ(f.messages.shown.size(), 1u);
  EXPECT_EQ(f.messages.shown[0].text.rfind(source.string() + "\r\nhas been changed on disk by another program", 0), 0u)
      << f.messages.shown[0].text;
  EXPECT_EQ(f.messages.shown[0].buttons, MessageButtons::YesNoCancel);
  EXPECT_EQ(Bytes(source), theirs);

  // No: the file on disk comes into the editor and stays as it is.
  f.messages.answers = {MessageAnswer::No};
  EXPECT_EQ(f.window->SaveDocument(), SaveResult::Saved);
  EXPECT_EQ(Bytes(source), theirs);
  EXPECT_EQ(f.editors->OpenBasicEditorWindow()->editor->EditorGetLine(0), "DIM theirs AS BYTE");
  f.messages.shown.clear();
  EXPECT_EQ(f.window->SaveDocument(), SaveResult::Saved);
  EXPECT_TRUE(f.messages.shown.empty()) << "taken, the file is the program's again";

  // Build all after another change: Yes keeps the editor's text, and the
  // build goes on with it.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  f.editors->OpenBasicEditorWindow()->editor->SetText("DIM mine AS BYTE\r\nmine = .3\r\n");
  WriteBytes(source, theirs + "theirs = .4\r\n");
  f.messages.shown.clear();
  f.messages.answers = {MessageAnswer::Yes};
  f.window->ToolbarClick(7);  // Build all
  ASSERT_GE(f.messages.shown.size(), 1u);
  EXPECT_NE(f.messages.shown[0].text.find("changed on disk"), std::string::npos);
  EXPECT_EQ(Bytes(source), "DIM mine AS BYTE\r\nmine = .3\r\n");
  EXPECT_TRUE(std::filesystem::exists(f.folder / "SHARED.HEX"));

  // Build all while the settings file was changed: Cancel stops the build
  // before anything is written.
  const std::string otherSettings = Bytes(settings) + "\r\n";
  WriteBytes(settings, otherSettings);
  std::filesystem::remove(f.folder / "SHARED.HEX");
  f.messages.shown.clear();
  f.messages.answers = {MessageAnswer::Cancel};
  f.window->ToolbarClick(7);
  ASSERT_EQ(f.messages.shown.size(), 1u);
  EXPECT_EQ(f.messages.shown[0].text.rfind(settings.string(), 0), 0u) << f.messages.shown[0].text;
  EXPECT_EQ(Bytes(settings), otherSettings);
  EXPECT_FALSE(std::filesystem::exists(f.folder / "SHARED.HEX"));
}

// A project in "dir ü" named "prüf ñame.MPT": opened from the Open dialog,
// named right in the editor's title and the assembler tab, built, and its
// ; File: line written in the program file's own letters.
TEST(FramedProjectFilesTest, AProjectInAFolderOfLettersOutsideAscii) {
  Desktop desktop("letters");
  AppFixture& f = desktop.app;
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  const auto restore = qScopeGuard([&] { qputenv("QT_QPA_PLATFORM", platform); });
  f.PickProcessor("16F877A");
  const std::filesystem::path folder = f.folder / "dir \xC3\xBC";
  std::filesystem::create_directories(folder);
  const std::filesystem::path source = folder / "pr\xC3\xBC" "f \xC3\xB1" "ame.MPT";
  WriteBytes(source, "DIM n AS BYTE\r\nTRISB = .0\r\nDO\r\nPORTB = n\r\nINC n\r\nLOOP\r\n");
  const QString shownPath = QString::fromUtf8(source.string());
  ASSERT_TRUE(shownPath.contains(QString::fromUtf8("dir \xC3\xBC/pr\xC3\xBC" "f \xC3\xB1" "ame.MPT")));

  {
    DialogTyping typing(shownPath);
    f.window->OpenProject();
    ASSERT_TRUE(typing.Typed());
  }
  ASSERT_EQ(f.model->ProjectPath, source.string());
  editors::BasicEditorWindow* basic = f.editors->OpenBasicEditorWindow();
  ASSERT_NE(basic, nullptr);
  EXPECT_EQ(basic->toolbar->frame->Caption(), shownPath);
  EXPECT_EQ(f.window->ReOpenAction()->text(), "&ReOpen Project..." + shownPath);

  qputenv("QT_QPA_PLATFORM", "offscreen");
  f.window->ToolbarClick(7);  // Build all
  qputenv("QT_QPA_PLATFORM", platform);
  for (const auto& box : f.messages.shown) ADD_FAILURE() << box.text;
  EXPECT_EQ(f.window->Summary()->Cell(2, 5), "0");
  EXPECT_EQ(f.window->Summary()->Cell(1, 5), "0");
  const std::filesystem::path program = folder / "pr\xC3\xBC" "f \xC3\xB1" "ame.ASM";
  EXPECT_TRUE(std::filesystem::exists(folder / "pr\xC3\xBC" "f \xC3\xB1" "ame.HEX"));
  // The file is Windows-1252: the path's letters as its bytes.
  const std::string windows1252Path = f.folder.string() + "/dir \xFC/pr\xFC" "f \xF1" "ame.ASM";
  EXPECT_NE(Bytes(program).find("; File: " + windows1252Path + "\r\n"), std::string::npos);

  editors::AsmEditorWindow* assembler = f.editors->OpenAsmEditorWindow();
  ASSERT_NE(assembler, nullptr);
  EXPECT_EQ(assembler->includeTabs->tabText(0), QString::fromUtf8("pr\xC3\xBC" "f \xC3\xB1" "ame.ASM"));
  EXPECT_EQ(assembler->toolbar->frame->Caption(), QString::fromUtf8(program.string()));
  bool fileLine = false;
  for (long line = 0; line < 8; ++line) {
    const QString text = editors::DecodeWindows1252(assembler->editor->EditorGetLine(line));
    if (text.startsWith("; File: ")) fileLine = text == "; File: " + QString::fromUtf8(program.string());
  }
  EXPECT_TRUE(fileLine);
  f.window->showMaximized();
  f.Activate(assembler);
  RunEventsFor(500);
  Shot("letters_asm");
  f.Activate(basic);
  RunEventsFor(300);
  Shot("letters_basic");
}

// The windows whose texts were cut: every pin text of the 12F675 and every
// colour entry shows whole.
TEST(FramedProjectFilesTest, PinTextsAndColourEntriesShowWhole) {
  Desktop desktop("whole_texts");
  AppFixture& f = desktop.app;
  f.window->showMaximized();
  f.PickProcessor("12F675");
  setup::SetupWindows setup(*f.model);
  setup.Attach(*f.window->MdiArea(), {}, f.messages);
  setup.ShowPinWindow();
  setup::PinWindow* pins = setup.Pins();
  ASSERT_NE(pins, nullptr);
  RunEventsFor(500);
  QTreeWidget* tree = pins->pinTree;
  EXPECT_FALSE(tree->horizontalScrollBar()->isVisible()) << "a pin text behind a scroll bar";
  EXPECT_GE(tree->viewport()->width(), tree->header()->sectionSize(0));
  const QRect area = f.window->MdiArea()->viewport()->rect();
  EXPECT_TRUE(area.contains(pins->parentWidget()->geometry()));
  Shot("pin_out_12F675");

  f.window->LoadNewDoc();
  f.Activate(f.editors->OpenBasicEditorWindow());
  f.bridge->ShowEditorOptions(true);
  editors::EditorOptionsDialog* options = f.editors->OpenOptionsDialog();
  ASSERT_NE(options, nullptr);
  RunEventsFor(500);
  QListWidget* entries = options->entryList;
  for (int row = 0; row < entries->count(); ++row) {
    const QRect text = entries->visualItemRect(entries->item(row));
    const int needed = entries->fontMetrics().horizontalAdvance(entries->item(row)->text());
    EXPECT_GE(entries->viewport()->width() - text.x(), needed) << entries->item(row)->text().toStdString();
  }
  Shot("color_settings");
}

// On the desktop: Build all on the 12F675 leaves nothing to save, so New asks
// nothing; the File menu after New names the last project on ReOpen, which
// opens it.
TEST(FramedProjectFilesTest, TheFileMenuAfterNewNamesTheLastProjectOnReOpen) {
  AppFixture f("reopen_after_new");
  f.window->Load();
  WaitForFrame(*f.window);
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  const auto restore = qScopeGuard([&] { qputenv("QT_QPA_PLATFORM", platform); });
  f.PickProcessor("12F675");
  f.SaveNewProject("LAST.MPT", "DIM n AS BYTE\r\nn = .3\r\n");
  const std::string last = f.nextFile;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  f.window->BuildAll();
  qputenv("QT_QPA_PLATFORM", platform);
  ASSERT_TRUE(std::filesystem::exists(f.folder / "LAST.HEX"));
  f.messages.shown.clear();
  f.messages.answers = {MessageAnswer::Yes};
  f.window->Action("mnuFileNew")->trigger();
  for (const auto& box : f.messages.shown) ADD_FAILURE() << "New asked: " << box.text;

  QMenuBar* bar = f.window->menuBar();
  QAction* file = bar->actions().at(0);
  bar->setActiveAction(file);
  RunEventsFor(300);
  QMenu* menu = file->menu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->isVisible());
  QAction* reopen = f.window->ReOpenAction();
  EXPECT_EQ(reopen->text().toStdString(), "&ReOpen Project..." + last);
  EXPECT_TRUE(reopen->isEnabled());
  EXPECT_FALSE(menu->actionGeometry(reopen).isEmpty());
  Shot("file_menu_after_new");
  menu->hide();
  RunEventsFor(100);

  f.messages.answers = {MessageAnswer::No};
  reopen->trigger();
  EXPECT_EQ(f.model->ProjectPath, last);
  EXPECT_EQ(f.model->DeviceName, "12F675");
  EXPECT_EQ(f.editors->BasicPathLabel(), last);
}

}  // namespace
}  // namespace veldrano::ui

namespace veldrano::ui {
namespace {

using testing::FolderBytes;

// Answers every message box of the program's own with Esc once it is
// framed, keeping its text; the screen is shot as `shot` first, when set.
class EscapingBoxes {
 public:
  EscapingBoxes() {
    poll_.setInterval(50);
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || box == answered_.data()) return;
      answered_ = box;
      WaitForFrame(*box);
      texts.push_back(box->text().toStdString());
      if (!shot.empty()) Shot(std::exchange(shot, {}));
      QApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    poll_.start();
  }
  std::vector<std::string> texts;
  std::string shot;

 private:
  QTimer poll_;
  QPointer<QMessageBox> answered_;
};

// Edits of the assembler editor before Open and Build all: the program's own
// question shows on the desktop, and Esc leaves every file as it was.
TEST(FramedProjectFilesTest, EditsOfTheAssemblerEditorAreAskedAboutBeforeOpenAndBuildAll) {
  AppFixture f("asm_edits_asked", "", false, true);
  EscapingBoxes boxes;
  f.window->Load();
  WaitForFrame(*f.window);
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  const auto restore = qScopeGuard([&] { qputenv("QT_QPA_PLATFORM", platform); });
  f.SaveNewProject("P.MPT", "DIM n AS BYTE\r\nn = .3\r\n");
  f.PickProcessor("16F877A");
  qputenv("QT_QPA_PLATFORM", "offscreen");  // Halvoren runs without windows
  f.window->BuildAll();
  qputenv("QT_QPA_PLATFORM", platform);
  ASSERT_TRUE(std::filesystem::exists(f.folder / "P.HEX"));
  ASSERT_TRUE(boxes.texts.empty()) << boxes.texts.front();
  editors::CodeEditor& program = *f.editors->OpenAsmEditorWindow()->editor;
  program.insertAt("; typed\n", 0, 0);
  f.window->ShowAsmEditor();
  RunEventsFor(200);
  const std::map<std::string, std::string> files = FolderBytes(f.folder);

  boxes.shot = "asm_edits_open";
  f.window->OpenProject();
  boxes.shot = "asm_edits_build_all";
  f.window->BuildAll();
  const std::string question = (f.folder / "P.ASM").string() + " " + LoadTextPlus100(48);
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{question, question}));
  EXPECT_EQ(FolderBytes(f.folder), files);
  EXPECT_EQ(program.Text().rfind("; typed\n", 0), 0u);
}

// Answers the program's own message boxes in turn with the buttons given,
// once each is framed, keeping its text and shooting the screen first as
// the name beside its answer.
class TurnAnsweringBoxes {
 public:
  explicit TurnAnsweringBoxes(std::vector<std::pair<QMessageBox::StandardButton, std::string>> turns)
      : turns_(std::move(turns)) {
    poll_.setInterval(50);
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || box == answered_.data() || texts.size() >= turns_.size()) return;
      answered_ = box;
      WaitForFrame(*box);
      const auto& [button, shot] = turns_[texts.size()];
      texts.push_back(box->text().toStdString());
      Shot(shot);
      if (button == QMessageBox::Cancel) {
        QApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
      } else {
        QMetaObject::invokeMethod(box->button(button), "click", Qt::QueuedConnection);
      }
    });
    poll_.start();
  }
  std::vector<std::string> texts;

 private:
  std::vector<std::pair<QMessageBox::StandardButton, std::string>> turns_;
  QTimer poll_;
  QPointer<QMessageBox> answered_;
};

// The source and the program both edited, then Exit: the program's own
// questions show on the desktop in turn, the source's first, the program's
// next; No at the first writes nothing, Esc at the second keeps the program
// open with both edits.
TEST(FramedProjectFilesTest, BothEditorsEditedAreAskedAboutOneFileAtATime) {
  AppFixture f("both_edits_asked", "", false, true);
  f.window->Load();
  WaitForFrame(*f.window);
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  const auto restore = qScopeGuard([&] { qputenv("QT_QPA_PLATFORM", platform); });
  f.SaveNewProject("P.MPT", "DIM n AS BYTE\r\nn = .3\r\n");
  f.PickProcessor("16F877A");
  qputenv("QT_QPA_PLATFORM", "offscreen");  // Halvoren runs without windows
  f.window->BuildAll();
  qputenv("QT_QPA_PLATFORM", platform);
  ASSERT_TRUE(std::filesystem::exists(f.folder / "P.HEX"));
  f.editors->OpenBasicEditorWindow()->editor->insertAt("' typed\n", 0, 0);
  editors::CodeEditor& program = *f.editors->OpenAsmEditorWindow()->editor;
  program.insertAt("; typed\n", 0, 0);
  f.window->ShowAsmEditor();
  RunEventsFor(200);
  const std::map<std::string, std::string> files = FolderBytes(f.folder);

  TurnAnsweringBoxes boxes({{QMessageBox::No, "both_edited_source_question"},
                            {QMessageBox::Cancel, "both_edited_program_question"}});
  f.window->ExitProgram();
  RunEventsFor(200);
  const std::string asked = " " + LoadTextPlus100(48);
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{(f.folder / "P.MPT").string() + asked,
                                                   (f.folder / "P.ASM").string() + asked}));
  EXPECT_EQ(FolderBytes(f.folder), files);
  EXPECT_EQ(program.Text().rfind("; typed\n", 0), 0u);
}

// Save As over another project's files, named in other letter case: the
// program's own question shows on the desktop naming each of them, and No
// keeps every file as it was.
TEST(FramedProjectFilesTest, SaveAsOverAnotherProjectsFilesNamesThemAndNoKeepsThem) {
  AppFixture f("save_as_question", "", false, true);
  f.window->Load();
  WaitForFrame(*f.window);
  f.window->showMaximized();
  f.PickProcessor("16F877A");
  f.SaveNewProject("P.MPT", "DIM n AS BYTE\r\nn = .3\r\n");
  for (const char* file : {"blink.MPT", "blink.MPT.vdk", "blink.ASM", "blink.HEX", "blink.inc"})
    WriteBytes(f.folder / file, std::string("the other project's ") + file + "\r\n");
  RunEventsFor(300);
  const std::map<std::string, std::string> files = FolderBytes(f.folder);
  TurnAnsweringBoxes boxes({{QMessageBox::No, "saveas_question"}});
  f.nextFile = (f.folder / "BLINK.mpt").string();
  f.window->SaveDocumentAs();
  RunEventsFor(200);
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{
                             "blink.ASM already exists.\r\nblink.HEX already exists.\r\nblink.MPT already exists.\r\n"
                             "blink.MPT.vdk already exists.\r\nblink.inc already exists.\r\nDo you want to replace it?"}));
  EXPECT_EQ(FolderBytes(f.folder), files);
  EXPECT_EQ(f.editors->BasicPathLabel(), (f.folder / "P.MPT").string());
}

// A comment in Cyrillic, then Save: the program's own question shows on the
// desktop naming the characters the source's file cannot hold, and No keeps
// the file as it was.
TEST(FramedProjectFilesTest, CharactersTheSourceCannotHoldAreAskedAboutOnTheDesktop) {
  AppFixture f("chars_question", "", false, true);
  f.window->Load();
  WaitForFrame(*f.window);
  f.window->showMaximized();
  f.PickProcessor("16F877A");
  f.SaveNewProject("P.MPT", "DIM n AS BYTE\r\nn = .3\r\n");
  f.editors->OpenBasicEditorWindow()->editor->insertAt(QString::fromUtf8("' \u043F\u0440\u0438\u0432\u0435\u0442 \u20AC \u00FC\n"), 1, 0);
  RunEventsFor(300);
  const std::map<std::string, std::string> files = FolderBytes(f.folder);
  TurnAnsweringBoxes boxes({{QMessageBox::No, "chars_question"}});
  EXPECT_EQ(f.window->SaveDocument(), SaveResult::Cancelled);
  RunEventsFor(200);
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{
                             (f.folder / "P.MPT").string() +
                             "\r\nThe source is a Windows-1252 file, which cannot hold these characters of the text: "
                             "U+043F U+0440 U+0438 U+0432 U+0435 U+0442 (the first on line 1).\r\n"
                             "Yes: save, each of them as \"?\".\r\nNo: save nothing."}));
  EXPECT_EQ(FolderBytes(f.folder), files);
}

// The HID terminal opens whole inside the work area: at its design size
// where that fits, its log shorter where the area is lower.
TEST(FramedProjectFilesTest, TheHidTerminalFitsTheWorkArea) {
  Desktop desktop("hid_fits");
  AppFixture& f = desktop.app;
  f.PickProcessor("16F877A");
  for (const bool maximized : {false, true}) {
    SCOPED_TRACE(maximized ? "maximized" : "as placed at start-up");
    if (maximized) f.window->showMaximized();
    RunEventsFor(500);
    f.window->LinkClick(35);  // HID terminal
    RunEventsFor(300);
    auto* hid = tools::LoadedToolWindow<tools::HidTerminalWindow>(*f.window->MdiArea());
    ASSERT_NE(hid, nullptr);
    QWidget* frame = hid->parentWidget();
    const QRect area = f.window->MdiArea()->viewport()->rect();
    EXPECT_TRUE(area.contains(frame->geometry()))
        << frame->y() << "+" << frame->height() << " in a work area " << area.height() << " high";
    EXPECT_EQ(frame->height(), std::min(controls::TwipsToPixels(7395), area.height()));
    const QRect log = hid->Log()->geometry();
    EXPECT_LE(log.bottom(), hid->height() - 1);
    EXPECT_GE(log.height(), controls::TwipsToPixels(615));
    if (maximized) Shot("hid");
    frame->close();
    RunEventsFor(200);
  }
}

}  // namespace
}  // namespace veldrano::ui
