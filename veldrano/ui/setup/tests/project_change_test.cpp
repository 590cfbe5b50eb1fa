// A change in the interrupt window is a change of the project: leaving the
// project asks to save it, and a project without a settings file opened
// after it starts from the new-project values.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QScreen>
#include <QTimer>
#include <fstream>

#include "veldrano/project/model/project_model.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/ui/editors/code_editor.h"
#include "veldrano/ui/editors/editor_child_windows.h"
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

}  // namespace
}  // namespace veldrano::setup
