#pragma once
// Test helpers of the sheet window: pictures on request, the application
// made first, and the main window joined to the editors and the sheet.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QTableWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "veldrano/sheet/pages/sheet_pages.h"
#include "veldrano/sheet/sheet_test_support.h"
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

// Opens the choice list of `row` and clicks its item `text`.
inline void Choose(PeripheralSheet& sheet, const std::string& row, const QString& text) {
  const int r = SheetRowOf(sheet, row);
  ASSERT_GT(r, 0) << row;
  sheet.RowClicked(r);
  ASSERT_TRUE(sheet.ChoiceButton()->isVisible()) << row;
  sheet.OpenChoiceList();
  QTreeWidget* list = sheet.ChoiceList();
  ASSERT_TRUE(list->isVisible()) << row;
  const QList<QTreeWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1) << "item " << text.toStdString() << " of " << row;
  list->setCurrentItem(found[0]);
  emit list->itemClicked(found[0], 0);
  QApplication::processEvents();
}

// Types `text` into the text editor of `row` over its selected text and presses Enter.
inline void Type(PeripheralSheet& sheet, const std::string& row, const QString& text) {
  const int r = SheetRowOf(sheet, row);
  ASSERT_GT(r, 0) << row;
  sheet.RowClicked(r);
  QLineEdit* editor = sheet.TextEditor();
  ASSERT_TRUE(editor->isVisible()) << row;
  editor->selectAll();
  for (QChar ch : text) PressKey(editor, 0, QString(ch));
  PressKey(editor, Qt::Key_Return, "\r");
}

// Opens the check list of `row`, ticks the items named in `ticked`, clears
// the others and presses Enter in it.
inline void TickAndEnter(PeripheralSheet& sheet, const std::string& row, const QStringList& ticked) {
  sheet.RowClicked(SheetRowOf(sheet, row));
  sheet.OpenChoiceList();
  QTreeWidget* list = sheet.ChoiceList();
  ASSERT_TRUE(list->isVisible()) << row;
  for (int n = 0; n < list->topLevelItemCount(); ++n) {
    QTreeWidgetItem* item = list->topLevelItem(n);
    item->setCheckState(0, ticked.contains(item->text(0)) ? Qt::Checked : Qt::Unchecked);
  }
  PressKey(list, Qt::Key_Return, "\r");
  EXPECT_FALSE(list->isVisible());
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

// The sheet alone in an MDI area, over a new project on a device: the base of
// the pages' window tests.
struct SheetInArea : AppFirst {
  // Closes the sheet shown and opens `pageKey` over a new project on
  // `device`, adjusted by `prepare`.
  PeripheralSheet& Open(const std::string& device, const std::string& pageKey, const std::string& caption) {
    if (windows) {
      windows->Close();
      QApplication::processEvents();
    }
    model = sheet::testing::ProjectWith(device);
    if (prepare) prepare(model);
    area.resize(800, 800);
    area.show();
    SheetWindowServices given = services;
    given.messages = &boxes;
    windows = std::make_unique<SheetWindows>(model, VELDRANO_DATA_DIR, sheet::SheetPages());
    windows->Attach(area, given);
    windows->OpenPage(pageKey, caption);
    QApplication::processEvents();
    return *windows->Sheet();
  }

  // Opens the page and checks its rows in the grid and the model and its
  // title; a picture named "<key>_page_<device>.png" on request.
  void CheckPage(const std::string& device, const std::string& pageKey, const std::string& caption, int rows) {
    SCOPED_TRACE(device + " " + pageKey);
    PeripheralSheet& sheet = Open(device, pageKey, caption);
    EXPECT_EQ(sheet.Grid()->rowCount(), rows);
    EXPECT_EQ(static_cast<int>(sheet.Page().rows.size()), rows);
    EXPECT_EQ(sheet.Title(), caption);
    Picture(*sheet.parentWidget(), pageKey + "_page_" + device + ".png");
  }

  ProjectModel model;
  QMdiArea area;
  MemoryMessageBox boxes;
  SheetWindowServices services;  // its message box is `boxes`
  std::function<void(ProjectModel&)> prepare;
  std::unique_ptr<SheetWindows> windows;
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
