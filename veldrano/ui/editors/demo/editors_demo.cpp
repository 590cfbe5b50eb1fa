// Opens a sample project "blink" in the main window, so that both editors
// show; with a PNG path as argument it saves a picture of the window and ends.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "common/profile_file.h"
#include "veldrano/base/message_box.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/model/settings_file.h"
#include "veldrano/ui/editors/editor_child_windows.h"
#include "veldrano/ui/main/main_window.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kDevice = "16F628A";

std::string MakeProject() {
  const fs::path folder = fs::temp_directory_path() / "veldrano_editors_demo";
  fs::create_directories(folder);
  const std::string source = (folder / "blink.MPT").string();
  veldrano::ProjectModel saved;
  veldrano::ClearProjectSettings(saved);
  saved.ProjectPath = source;
  saved.DeviceName = kDevice;
  saved.OscillatorHz = "4000000";
  veldrano::MemoryMessageBox quiet;
  (void)veldrano::SaveProjectSettings(saved, quiet);
  common::WriteFileAtomically(source,
                              "' blink a LED on PORTB.0\r\nDIM n AS BYTE\r\nmain:\r\n  TOGGLE PORTB.0\r\n"
                              "  PAUSE 500\r\n  n = n + 1\r\n  GOTO main\r\nEND\r\n");
  common::WriteFileAtomically(folder / "blink.ASM",
                              "; blink\r\n        list    p=16F628A\r\n        #include \"P16F628A.inc\"\r\n"
                              "LABELmain\r\n; TOGGLE PORTB.0\r\n        movlw   1\r\n        xorwf   PORTB,F\r\n"
                              "        goto    LABELmain\r\n        #include \"blink.inc\"\r\n        end\r\n");
  common::WriteFileAtomically(folder / "blink.inc", "; data tables of blink\r\n");
  common::WriteFileAtomically(folder / "blink_macro.inc", "; array macros of blink\r\n");
  if (auto inc = common::ReadFileBytes(fs::path(VELDRANO_DATA_DIR) / "Inc" / (std::string("P") + kDevice + ".inc"))) {
    common::WriteFileAtomically(folder / (std::string("P") + kDevice + ".inc"), *inc);
  }
  return source;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("VeldranoEditorsDemo");
  const std::string project = MakeProject();
  auto model = std::make_unique<veldrano::ProjectModel>();
  veldrano::MemoryMessageBox messages;
  veldrano::editors::EditorChildWindows children(*model);
  veldrano::ui::MainWindowServices services;
  services.programFolder = VELDRANO_DATA_DIR;
  services.commandLine = project;
  services.messages = &messages;
  services.children = &children;
  veldrano::ui::MainWindow window(*model, services);
  children.Attach(window.MdiArea(), &messages);
  window.Load();
  window.resize(1280, 860);
  window.show();
  if (auto* basic = children.OpenBasicEditorWindow()) {
    basic->parentWidget()->setGeometry(0, 0, 560, 520);
    basic->editor->EditorSetCaret(3, 2);
  }
  if (auto* asmWindow = children.OpenAsmEditorWindow()) asmWindow->parentWidget()->setGeometry(565, 0, 560, 640);
  std::fprintf(stderr, "basic %p asm %p device %s\n", static_cast<void*>(children.OpenBasicEditorWindow()),
               static_cast<void*>(children.OpenAsmEditorWindow()), model->DeviceName.c_str());
  for (const auto& shown : messages.shown) std::fprintf(stderr, "message: %s\n", shown.text.c_str());
  if (argc > 1) {
    const QString out = QString::fromLocal8Bit(argv[1]);
    QTimer::singleShot(1500, [&window, out, argv] {
      const QPixmap picture = window.grab();
      if (!picture.save(out, "PNG")) {
        std::fprintf(stderr, "cannot write %s (%dx%d)\n", argv[1], picture.width(), picture.height());
      }
      window.close();
      QApplication::quit();
    });
  }
  return QApplication::exec();
}
