#pragma once
// The main window joined to real editor windows and the compiler, over a
// program folder of its own (links to the data folders and the built
// assembler), in-memory message boxes and scripted dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <cstdlib>
#include <memory>

#include "veldrano/base/message_box.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/ui/editors/editor_child_windows.h"
#include "veldrano/ui/main/editor_bridge.h"
#include "veldrano/ui/main/main_window.h"
#include "veldrano/ui/main/tests/test_support.h"

namespace veldrano::ui::testing {

// "<folder>/program": links to the data folders and the built assembler.
inline std::filesystem::path ProgramFolderWithAssembler(const std::filesystem::path& folder) {
  const std::filesystem::path program = folder / "program";
  std::filesystem::create_directories(program);
  for (const char* sub : {"device", "Inc", "DEV_ini", "img", "help"})
    std::filesystem::create_directory_symlink(DataFolder() / sub, program / sub);
  std::filesystem::create_symlink(std::filesystem::path(VELDRANO_BINARY_DIR) / "halvoren" / "halvoren",
                                  program / "halvoren");
  return program;
}

// With VELDRANO_SCREENSHOT_DIR set (under an X server), the screen is saved
// there as <name>.png.
inline void SaveScreen(const QString& name) {
  if (const char* folder = std::getenv("VELDRANO_SCREENSHOT_DIR")) {
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    QThread::msleep(300);
    QApplication::processEvents();
    QGuiApplication::primaryScreen()->grabWindow(0).save(QString("%1/%2.png").arg(folder, name));
  }
}

struct AppFixture {
  // `commandLine`: a project source to start with, as the program's argument.
  // With `qtFileDialogs` the program's own file dialogs are shown, with
  // `qtMessages` its own message boxes.
  explicit AppFixture(const std::string& name, const std::string& commandLine = "", bool qtFileDialogs = false,
                      bool qtMessages = false) {
    FreshSettingsStore(name);
    folder = ScratchFolder("app_" + name);
    programFolder = ProgramFolderWithAssembler(folder);
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    model = std::make_unique<ProjectModel>();
    editors = std::make_unique<editors::EditorChildWindows>(*model);
    bridge = std::make_unique<EditorBridge>(*model, *editors, programFolder);
    MainWindowServices services;
    services.programFolder = programFolder;
    services.commandLine = commandLine;
    services.messages = qtMessages ? nullptr : &messages;
    services.children = editors.get();
    services.editors = bridge.get();
    if (!qtFileDialogs) {
      services.fileDialog = [this](const std::string& title, const std::string& folder) {
        dialogTitles.push_back(title);
        dialogFolders.push_back(folder);
        return nextFile;
      };
    }
    services.fontDialog = [this](const QFont& current) { return fontChooser ? fontChooser(current) : nextFont; };
    services.printDialog = [this](QPrinter& printer) {
      return printChooser ? printChooser(printer) : RunPrintDialog(printer, window.get());
    };
    window = std::make_unique<MainWindow>(*model, services);
    bridge->Attach(*window);
  }
  ~AppFixture() {
    window.reset();
    editors.reset();
  }

  void PickProcessor(const std::string& name) {
    window->ProcessorList()->setEditText(QString::fromStdString(name));
    window->ChooseProcessor();
  }
  // New, then `text` as the source, saved untitled as `name` in the folder.
  void SaveNewProject(const std::string& name, const std::string& text) {
    window->LoadNewDoc();
    QApplication::processEvents();
    editors::BasicEditorWindow* basic = editors->OpenBasicEditorWindow();
    ASSERT_NE(basic, nullptr);
    basic->editor->SetText(text);
    model->DocumentSaved = false;
    model->OscillatorHz = "20000000";
    nextFile = (folder / name).string();
    ASSERT_EQ(window->SaveDocument(), SaveResult::Saved);
  }
  void Activate(QWidget* body) {
    window->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(body->parentWidget()));
    QApplication::processEvents();
  }

  // Where the program writes a settings file (BasicEDIT.ini, ...).
  std::filesystem::path UserSettingsFile(const std::string& name) const { return folder / "config" / "veldrano" / name; }

  std::filesystem::path folder;
  std::filesystem::path programFolder;
  MemoryMessageBox messages;
  std::string nextFile;
  std::optional<QFont> nextFont;
  // When set, the font dialog in place of nextFont.
  std::function<std::optional<QFont>(const QFont&)> fontChooser;
  // When set, answers the print dialog in place of Qt's.
  std::function<bool(QPrinter&)> printChooser;
  std::vector<std::string> dialogTitles;
  std::vector<std::string> dialogFolders;
  std::unique_ptr<ProjectModel> model;
  std::unique_ptr<editors::EditorChildWindows> editors;
  std::unique_ptr<EditorBridge> bridge;
  std::unique_ptr<MainWindow> window;
};

}  // namespace veldrano::ui::testing
