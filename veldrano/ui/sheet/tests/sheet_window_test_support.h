#pragma once
// Test helpers of the sheet window: pictures on request, the application
// made first, and the main window joined to the editors and the sheet.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QTableWidget>
#include <QListWidget>
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "veldrano/sheet/pages/sheet_pages.h"
#include "veldrano/ui/editors/editor_child_windows.h"
#include "veldrano/ui/main/editor_bridge.h"
#include "veldrano/ui/main/main_window.h"
#include "veldrano/ui/main/output_window.h"
#include "veldrano/ui/main/tool_chain.h"
#include "veldrano/ui/main/tests/app_test_support.h"
#include "veldrano/ui/main/tests/test_support.h"
#include "veldrano/ui/sheet/peripheral_sheet.h"
#include "veldrano/ui/sheet/sheet_windows.h"

namespace veldrano::ui::testing {

// One key press sent to `target`, then its effects.
inline void PressKey(QWidget* target, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
  QApplication::processEvents();
}

// The grid row (1 = the page's first row) of the first row named `name`; 0 for none.
inline int SheetRowOf(PeripheralSheet& sheet, const std::string& name) {
  for (std::size_t r = 0; r < sheet.Page().rows.size(); ++r)
    if (sheet.Page().rows[r].name == name) return static_cast<int>(r) + 1;
  return 0;
}

// The value cell's text of that row.
inline QString SheetValueOf(PeripheralSheet& sheet, const std::string& name) {
  const int row = SheetRowOf(sheet, name);
  return row == 0 ? QString("<no row>") : sheet.Grid()->item(row - 1, 1)->text();
}

// A PNG for a look by eye, when VELDRANO_SCREENSHOTS names a folder
// (VELDRANO_SCREENSHOTS=<dir> QT_QPA_PLATFORM=xcb xvfb-run -a <the test>).
inline void Picture(QWidget& window, const std::string& name) {
  const char* folder = std::getenv("VELDRANO_SCREENSHOTS");
  if (!folder) return;
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  window.grab().save(QString::fromStdString((std::filesystem::path(folder) / name).string()));
}

// A base class that makes the application before the fixture's members.
struct AppFirst {
  AppFirst() { App(); }
};

// The main window with the editors and the sheet, loaded, over the installed
// data or (ownProgramFolder) a program folder of its own with the assembler.
struct SheetMainWindow {
  explicit SheetMainWindow(const std::string& name, bool ownProgramFolder = false) {
    FreshSettingsStore(name);
    folder = ScratchFolder(name);
    programFolder = ownProgramFolder ? ProgramFolderWithAssembler(folder) : DataFolder();
    model = std::make_unique<ProjectModel>();
    editors = std::make_unique<editors::EditorChildWindows>(*model);
    bridge = std::make_unique<EditorBridge>(*model, *editors, programFolder);
    sheets = std::make_unique<SheetWindows>(*model, programFolder, sheet::SheetPages());
    MainWindowServices services;
    services.programFolder = programFolder;
    services.messages = &messages;
    services.children = editors.get();
    services.editors = bridge.get();
    services.sheet = sheets.get();
    services.fileDialog = [this](const std::string&, const std::string&) { return nextFile; };
    window = std::make_unique<MainWindow>(*model, services);
    bridge->Attach(*window);
    sheets->Attach(*window);
    window->Load();
  }
  ~SheetMainWindow() {
    window.reset();
    editors.reset();
  }
  void PickProcessor(const std::string& name) {
    window->ProcessorList()->setEditText(QString::fromStdString(name));
    window->ChooseProcessor();
    QApplication::processEvents();
  }

  // A new project on `device` with a two-line program, saved as `fileName`
  // in the scratch folder; true when saved.
  bool NewSavedProject(const std::string& device, const std::string& fileName) {
    PickProcessor(device);
    window->LoadNewDoc();
    editors->OpenBasicEditorWindow()->editor->SetText("DIM level AS BYTE\r\nlevel = .3\r\n");
    nextFile = (folder / fileName).string();
    return window->SaveDocument() == SaveResult::Saved;
  }
  // Build all; a message box or a compiler line other than the totals fails the test.
  void BuildAllCleanly() {
    window->BuildAll();
    for (const auto& box : messages.shown) ADD_FAILURE() << box.text;
    QListWidget* compilerList = window->Tools().Output().Form().lists[0];
    for (int row = 0; row < compilerList->count(); ++row) {
      const QString line = compilerList->item(row)->text();
      if (!line.startsWith("Total ")) ADD_FAILURE() << line.toStdString();
    }
  }

  std::filesystem::path folder;
  std::filesystem::path programFolder;
  MemoryMessageBox messages;
  std::string nextFile;
  std::unique_ptr<ProjectModel> model;
  std::unique_ptr<editors::EditorChildWindows> editors;
  std::unique_ptr<EditorBridge> bridge;
  std::unique_ptr<SheetWindows> sheets;
  std::unique_ptr<MainWindow> window;
};

}  // namespace veldrano::ui::testing
