// The program's start: creates the main window with the editor windows,
// runs its start-up and shows it.
#include <QApplication>
#include <QSettings>
#include <memory>

#include "common/program_folder.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/ui/editors/editor_child_windows.h"
#include "veldrano/ui/main/drawn_pictures.h"
#include "veldrano/ui/main/editor_bridge.h"
#include "veldrano/ui/main/main_window.h"
#include "veldrano/sheet/pages/sheet_pages.h"
#include "veldrano/ui/setup/device_view_host.h"
#include "veldrano/ui/setup/setup_windows.h"
#include "veldrano/ui/sheet/sheet_windows.h"

namespace {

// Everything after the program's name, as one path.
std::string CommandLine(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Veldrano");
  QApplication::setWindowIcon(veldrano::ui::ProgramIcon());
  // The settings store (window placement, terminal slots) lives with the
  // other settings files: $XDG_CONFIG_HOME/veldrano/<title>.conf.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     QString::fromStdString(common::UserConfigFolder("veldrano").string()));
  auto model = std::make_unique<veldrano::ProjectModel>();
  veldrano::ui::MainWindowServices services;
  services.programFolder = common::ProgramFolder("VELDRANO_HOME");
  services.commandLine = CommandLine(argc, argv);
  veldrano::editors::EditorChildWindows editors(*model);
  veldrano::ui::EditorBridge bridge(*model, editors, services.programFolder);
  services.children = &editors;
  services.editors = &bridge;
  veldrano::ui::SheetWindows sheets(*model, services.programFolder, veldrano::sheet::SheetPages());
  services.sheet = &sheets;
  veldrano::setup::SetupWindows setup(*model);
  services.interrupts = &setup;
  services.pins = &setup;
  veldrano::setup::DeviceViewHost deviceView(*model);
  services.deviceView = &deviceView;
  veldrano::ui::MainWindow window(*model, services);
  bridge.Attach(window);
  sheets.Attach(window);
  setup.Attach(window, editors, sheets);
  deviceView.Attach(window);
  window.Load();
  window.show();
  return QApplication::exec();
}
