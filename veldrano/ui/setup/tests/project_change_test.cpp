// A change in the interrupt window is a change of the project: leaving the
// project asks to save it, and a project without a settings file opened
// after it starts from the new-project values.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>
#include <fstream>
#include <set>

#include "veldrano/project/model/project_model.h"
#include "veldrano/project/model/settings_values.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/ui/editors/code_editor.h"
#include "veldrano/ui/editors/editor_child_windows.h"
#include "veldrano/ui/editors/editor_toolbar.h"
#include "veldrano/ui/main/qt_message_box.h"
#include "veldrano/ui/setup/interrupt_window.h"
#include "veldrano/ui/setup/tests/setup_test_app.h"

namespace veldrano::setup {
namespace {

// The interrupt window's row of TMR0IF.
int Tmr0Row(InterruptWindow& w) {
  for (int row = 0; row < w.interruptList->count(); ++row) {
    if (w.interruptList->item(row)->text().startsWith("TMR0IF ")) return row;
  }
  return -1;
}

// With VELDRANO_SCREENSHOTS set, the question as the program's message box
// shows it over the main window, the screen saved as `name`.
void PictureOfQuestion(QWidget& window, const MemoryMessageBox::Shown& question, const std::string& name) {
  const char* folder = std::getenv("VELDRANO_SCREENSHOTS");
  if (!folder) return;
  const QString file = QString::fromStdString((std::filesystem::path(folder) / name).string());
  QTimer::singleShot(500, [file] {
    QGuiApplication::primaryScreen()->grabWindow(0).save(file);
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
  });
  ui::QtMessageBox(&window, "Veldrano").Show(question.text, question.title, question.icon, question.buttons);
}

struct ChangedProject {
  explicit ChangedProject(const std::string& name) : app(name) {
    app.PickProcessor("16F877A");
    app.window->LoadNewDoc();
    editors::BasicEditorWindow* basic = app.editors->OpenBasicEditorWindow();
    basic->editor->SetText("DIM x AS BYTE\r\nx = .1\r\n");
    app.model->DocumentSaved = false;
    app.model->OscillatorHz = "20000000";
    jPath = (app.folder / "J.MPT").string();
    app.nextFile = jPath;
    EXPECT_EQ(app.window->SaveDocument(), SaveResult::Saved);
    // A project of seven lines without a settings file.
    freshPath = (app.folder / "fresh.MPT").string();
    std::ofstream(freshPath, std::ios::binary)
        << "DIM n AS BYTE\r\nTRISB = .0\r\nn = .0\r\nDO\r\nPORTB = n\r\nINC n\r\nLOOP\r\n";
  }
  // Ticks TMR0IF in the interrupt window, leaving the window open.
  void Tick() {
    InterruptWindow* w = app.Open();
    ASSERT_NE(w, nullptr);
    row = Tmr0Row(*w);
    ASSERT_GE(row, 0);
    w->interruptList->item(row)->setCheckState(Qt::Checked);
    ASSERT_EQ(app.model->InterruptEnabled[static_cast<std::size_t>(row)], 1);
  }
  SetupApp app;
  std::string jPath, freshPath;
  int row = -1;
};

TEST(ProjectChangeTest, LeavingAProjectWithAChangedTickAsksToSaveIt) {
  const struct {
    const char* name;
    std::function<void(ChangedProject&)> leave;
    std::string question;  // after J's path
  } commands[] = {
      {"New", [](ChangedProject& p) { p.app.window->LoadNewDoc(); }, " " + LoadTextPlus100(48)},
      {"Open",
       [](ChangedProject& p) {
         p.app.nextFile = p.freshPath;
         p.app.window->OpenProject();
       },
       " not saved, to save now? "},
      {"ReOpen", [](ChangedProject& p) { p.app.window->ReopenProject(); }, " " + LoadTextPlus100(48)},
      {"Exit", [](ChangedProject& p) { p.app.window->ExitProgram(); }, " " + LoadTextPlus100(48)},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command.name);
    // Unchanged since the save, its windows only looked at: nothing is asked.
    {
      ChangedProject p(std::string("unchanged_") + command.name);
      ASSERT_NE(p.app.Open(), nullptr);
      for (const int link : {20, 13, 0}) p.app.window->LinkClick(link);  // sheet pages
      QApplication::processEvents();
      ASSERT_FALSE(p.app.window->ProjectSettingsChanged());
      command.leave(p);
      QApplication::processEvents();
      EXPECT_TRUE(p.app.messages.shown.empty()) << p.app.messages.shown.front().text;
    }
    // A tick, answered No: the command goes on and J's file keeps no tick.
    {
      ChangedProject p(std::string("no_") + command.name);
      p.Tick();
      p.app.messages.answers = {MessageAnswer::No};
      p.app.watched.onShow = [&p, &command](const MemoryMessageBox::Shown& question) {
        PictureOfQuestion(*p.app.window, question, std::string("question_") + command.name + ".png");
      };
      command.leave(p);
      QApplication::processEvents();
      ASSERT_EQ(p.app.messages.shown.size(), 1u);
      EXPECT_EQ(p.app.messages.shown[0].text, p.jPath + command.question);
    }
    // Answered Yes: the tick is saved with J, and J opened again has it.
    {
      ChangedProject p(std::string("yes_") + command.name);
      p.Tick();
      p.app.messages.answers = {MessageAnswer::Yes};
      command.leave(p);
      QApplication::processEvents();
      ASSERT_EQ(p.app.messages.shown.size(), 1u);
      SetupApp again(std::string("again_") + command.name);
      again.nextFile = p.jPath;
      again.window->OpenProject();
      EXPECT_EQ(again.model->InterruptEnabled[static_cast<std::size_t>(p.row)], 1);
    }
  }
}

TEST(ProjectChangeTest, AProjectWithoutSettingsOpenedAfterOneWithTicksStartsFromTheNewProjectValues) {
  ChangedProject p("fresh_after_ticks");
  p.Tick();
  ASSERT_EQ(p.app.window->SaveDocument(), SaveResult::Saved);
  ProjectModel newProject = *p.app.model;
  ClearProjectSettings(newProject);

  p.app.nextFile = p.freshPath;
  p.app.window->OpenProject();
  EXPECT_TRUE(p.app.messages.shown.empty());
  ASSERT_EQ(p.app.model->ProjectPath, p.freshPath);
  EXPECT_EQ(p.app.model->DeviceName, "16F877A");
  EXPECT_EQ(p.app.model->InterruptEnabled, newProject.InterruptEnabled);
  EXPECT_FALSE(p.app.model->AnyInterruptEnabled);
  EXPECT_EQ(p.app.model->OscillatorHz, newProject.OscillatorHz);
  InterruptWindow* w = p.app.Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->interruptList->item(Tmr0Row(*w))->checkState(), Qt::Unchecked);
  Picture(*p.app.window, "fresh_after_ticks.png");

  // Nothing of fresh was changed: leaving it asks nothing, and J keeps its tick.
  p.app.nextFile = p.jPath;
  p.app.window->OpenProject();
  EXPECT_TRUE(p.app.messages.shown.empty());
  EXPECT_EQ(p.app.model->InterruptEnabled[static_cast<std::size_t>(p.row)], 1);
}

// Opens a window as the user does, then closes every window that opened.
void OpenAndClose(SetupApp& app, const std::function<void()>& open) {
  QMdiArea& area = *app.window->MdiArea();
  const QList<QMdiSubWindow*> before = area.subWindowList();
  open();
  QApplication::processEvents();
  for (QMdiSubWindow* sub : area.subWindowList()) {
    if (!before.contains(sub)) sub->close();
  }
  QApplication::processEvents();
}

// Every set-up window and every sheet page, each opened and closed.
void LookAtEveryWindow(SetupApp& app) {
  for (const int link : {17, 18, 19, 20, 21, 22, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}) {
    SCOPED_TRACE("link " + std::to_string(link));
    OpenAndClose(app, [&] { app.window->LinkClick(link); });
  }
  OpenAndClose(app, [&] { app.setup->ShowKeypadWindow(); });
}

// Looking at every window and building change nothing of a project: its
// settings are as opened, and New asks nothing.
TEST(ProjectChangeTest, LookingAtEveryWindowAndBuildingLeaveAProjectUnchanged) {
  const struct {
    const char* name;
    // Writes the project's files; returns the source's path (empty: a new project).
    std::function<std::string(SetupApp&)> make;
  } rows[] = {
      {"new", [](SetupApp&) { return std::string(); }},
      {"saved",
       [](SetupApp& a) {
         // A new project saved as the program saves it: every record.
         a.window->LoadNewDoc();
         a.editors->OpenBasicEditorWindow()->editor->SetText("DIM x AS BYTE\r\nx = .1\r\n");
         a.model->DocumentSaved = false;
         a.nextFile = (a.folder / "FULL.MPT").string();
         EXPECT_EQ(a.window->SaveDocument(), SaveResult::Saved);
         return a.nextFile;
       }},
      {"short",
       [](SetupApp& a) {
         const std::string path = (a.folder / "SHORT.MPT").string();
         std::ofstream(path, std::ios::binary) << "DIM x AS BYTE\r\nx = .1\r\n";
         std::ofstream(path + ".vdk", std::ios::binary)
             << "\"GENERAL@MicroProc@16F877A\"\r\n\"GENERAL@Tex1@20000000\"\r\n";
         return path;
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    SetupApp app(std::string("look_") + row.name);
    app.PickProcessor("16F877A");
    const std::string path = row.make(app);
    {
      // A fresh start: the project is opened, or begun, first thing.
      SetupApp fresh(std::string("look_fresh_") + row.name);
      fresh.PickProcessor("16F877A");
      if (path.empty()) {
        fresh.window->LoadNewDoc();
      } else {
        fresh.nextFile = path;
        fresh.window->OpenProject();
        ASSERT_EQ(fresh.model->ProjectPath, path);
      }
      QApplication::processEvents();
      const SettingsValues opened(*fresh.model);
      LookAtEveryWindow(fresh);
      if (!path.empty()) fresh.window->ToolbarClick(7);  // Build all
      QApplication::processEvents();
      for (const std::string& difference : Differences(opened, SettingsValues(*fresh.model)))
        ADD_FAILURE() << difference;
      EXPECT_FALSE(fresh.window->ProjectSettingsChanged());
      for (const auto& box : fresh.messages.shown) ADD_FAILURE() << "asked: " << box.text;
      fresh.messages.shown.clear();
      fresh.window->LoadNewDoc();
      for (const auto& box : fresh.messages.shown) ADD_FAILURE() << "New asked: " << box.text;
    }
  }
}

// The BASIC editor's handler list after New and Open follows the ticks of
// the project shown.
TEST(ProjectChangeTest, TheHandlerListFollowsTheProjectShown) {
  SetupApp app("handler_list");
  app.PickProcessor("16F877A");
  app.window->LoadNewDoc();
  InterruptWindow* w = app.Open();
  ASSERT_NE(w, nullptr);
  for (const char* flag : {"INTF ", "RBIF ", "TMR1IF "}) {
    bool ticked = false;
    for (int row = 0; row < w->interruptList->count(); ++row) {
      if (!w->interruptList->item(row)->text().startsWith(flag)) continue;
      w->interruptList->item(row)->setCheckState(Qt::Checked);
      ticked = true;
    }
    ASSERT_TRUE(ticked) << flag;
  }
  qobject_cast<QMdiSubWindow*>(w->parentWidget())->close();
  QApplication::processEvents();
  const auto handlers = [&app] {
    std::vector<std::string> entries;
    QComboBox* list = app.editors->OpenBasicEditorWindow()->toolbar->handlerList;
    for (int i = 0; i < list->count(); ++i) entries.push_back(list->itemText(i).section(' ', 1, 1).toStdString());
    return entries;
  };
  const std::vector<std::string> ticked = {"INTF", "RBIF", "TMR1IF"};
  ASSERT_EQ(handlers(), ticked);
  app.editors->OpenBasicEditorWindow()->editor->SetText("DIM x AS BYTE\r\n");
  app.model->DocumentSaved = false;
  app.nextFile = (app.folder / "TICKS.MPT").string();
  ASSERT_EQ(app.window->SaveDocument(), SaveResult::Saved);

  app.window->LoadNewDoc();
  EXPECT_TRUE(handlers().empty());
  app.window->OpenProject();
  EXPECT_EQ(handlers(), ticked);
  app.window->LoadNewDoc();
  EXPECT_TRUE(handlers().empty());
  EXPECT_TRUE(app.messages.shown.empty());
}

}  // namespace
}  // namespace veldrano::setup
