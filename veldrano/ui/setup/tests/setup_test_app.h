/*
 * Puts together a complete main window over a scratch program folder, so that a test can drive the
 * set-up windows through the same calls as the program. The model comes first, then the child
 * windows on it, then the main window, which gets them as plain pointers; they are attached to the
 * window before it loads. Message boxes pass through a watcher to an in-memory box that answers
 * them, and file dialogs return a path the test has set. The helpers process pending events before
 * they return, so a test can look at the result at once.
 */
#pragma once
// The main window with the editors, the sheet and the set-up windows, loaded
// over the installed data, for the set-up windows' tests; and a picture of a
// window on request.
#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "veldrano/base/message_box.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/sheet/pages/sheet_pages.h"
#include "veldrano/ui/editors/editor_child_windows.h"
#include "veldrano/ui/main/editor_bridge.h"
#include "veldrano/ui/main/main_window.h"
#include "veldrano/ui/main/tests/test_support.h"
#include "veldrano/ui/setup/device_view_host.h"
#include "veldrano/ui/setup/setup_windows.h"
#include "veldrano/ui/sheet/sheet_windows.h"

namespace veldrano::setup {

namespace t = ui::testing;

// Answers as `inner` does; `onShow` sees each box first (for a picture).
class WatchedMessages final : public MessageBox {
 public:
  // Only a reference is kept, so `inner` must outlive this object.
  explicit WatchedMessages(MemoryMessageBox& inner) : inner_(inner) {}
  using MessageBox::Show;
  MessageAnswer Show(const std::string& text, const std::string& title, MessageIcon icon,
                     MessageButtons buttons) override {
    // The callback is optional, and calling an empty std::function would throw. It runs before the
    // answer is given, while the windows are still as they were when the box came up.
    if (onShow) onShow({text, title, icon, buttons});
    return inner_.Show(text, title, icon, buttons);
  }
  std::function<void(const MemoryMessageBox::Shown&)> onShow;

 private:
  MemoryMessageBox& inner_;
};

// Needs a running QApplication, since widgets are created at once. Other objects hold pointers to
// its members and a callback holds `this`, so it must stay where it was made.
struct SetupApp {
  explicit SetupApp(const std::string& name) {
    // Set before any window exists, and in place of a value already in the environment.
    setenv("VELDRANO_LANG", "en", 1);
    t::FreshSettingsStore("setup_" + name);
    folder = t::ScratchFolder("setup_" + name);
    const std::filesystem::path program = folder / "program";
    std::filesystem::create_directories(program);
    // These are links, not copies: writing below program/device would change the installed data.
    // Creating a link throws if the name exists, so the scratch folder must start out empty.
    for (const char* sub : {"device", "Inc", "DEV_ini", "img", "help"}) {
      std::filesystem::create_directory_symlink(t::DataFolder() / sub, program / sub);
    }
    std::filesystem::create_symlink(std::filesystem::path(VELDRANO_BINARY_DIR) / "halvoren" / "halvoren",
                                    program / "halvoren");
    model = std::make_unique<ProjectModel>();
    editors = std::make_unique<editors::EditorChildWindows>(*model);
    bridge = std::make_unique<ui::EditorBridge>(*model, *editors, program);
    sheets = std::make_unique<ui::SheetWindows>(*model, program, sheet::SheetPages());
    setup = std::make_unique<SetupWindows>(*model);
    deviceView = std::make_unique<DeviceViewHost>(*model);
    ui::MainWindowServices services;
    services.programFolder = program;
    services.messages = &watched;
    services.children = editors.get();
    services.editors = bridge.get();
    services.sheet = sheets.get();
    services.interrupts = setup.get();
    services.pins = setup.get();
    services.deviceView = deviceView.get();
    // nextFile is read when the dialog is asked for, so a test sets it before the action that
    // opens the dialog.
    services.fileDialog = [this](const std::string&, const std::string&) { return nextFile; };
    window = std::make_unique<ui::MainWindow>(*model, services);
    // Attaching needs the finished window, and Load comes last so that it finds the others already
    // attached.
    bridge->Attach(*window);
    sheets->Attach(*window);
    setup->Attach(*window, *editors, *sheets);
    deviceView->Attach(*window);
    window->Load();
  }
  ~SetupApp() {
    // The window goes first, while everything its services point to still exists. The editors
    // follow at once; the implicit order would destroy them only after the device view, set-up,
    // sheet and bridge objects.
    window.reset();
    editors.reset();
  }
  void PickProcessor(const std::string& device) {
    window->ProcessorList()->setEditText(QString::fromStdString(device));
    window->ChooseProcessor();
    QApplication::processEvents();
  }
  InterruptWindow* Open() {
    window->LinkClick(19);
    QApplication::processEvents();
    return setup->Interrupts();
  }
  void Activate(QWidget* body) {
    // The body's parent is taken to be its MDI sub-window; with another parent the cast gives
    // null, and the area then has no active window.
    window->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(body->parentWidget()));
    QApplication::processEvents();
  }
  std::filesystem::path folder;
  MemoryMessageBox messages;
  WatchedMessages watched{messages};
  std::string nextFile;
  std::unique_ptr<ProjectModel> model;
  std::unique_ptr<editors::EditorChildWindows> editors;
  std::unique_ptr<ui::EditorBridge> bridge;
  std::unique_ptr<ui::SheetWindows> sheets;
  std::unique_ptr<SetupWindows> setup;
  std::unique_ptr<DeviceViewHost> deviceView;
  std::unique_ptr<ui::MainWindow> window;
};

// A PNG for a look by eye, when VELDRANO_SCREENSHOTS names a folder
// (VELDRANO_SCREENSHOTS=<dir> QT_QPA_PLATFORM=xcb xvfb-run -a <this test>).
inline void Picture(QWidget& window, const std::string& name) {
  const char* folder = std::getenv("VELDRANO_SCREENSHOTS");
  if (!folder) return;
  // One pass may post further layout and paint events; several passes let them settle before the
  // picture is taken.
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  window.grab().save(QString::fromStdString((std::filesystem::path(folder) / name).string()));
}

}  // namespace veldrano::setup
