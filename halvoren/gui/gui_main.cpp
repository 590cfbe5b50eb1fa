#include "gui_main.h"

#include <string>
#include <vector>

#include <QApplication>
#include <QFont>

#include "dialog_settings.h"
#include "logo_picture.h"
#include "halvoren/output/temporaries.h"
#include "halvoren/run/program_start.h"
#include "product_texts.h"
#include "program_shell.h"
#include "qt_message_boxes.h"

namespace halvoren::gui {

int RunHalvorenWithWindows(int argc, char** argv) {
  // First: an ending signal from here on removes the run's temporaries, and
  // the spools of runs that were killed go.
  StartSignalCleanup();
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (!WindowsWanted(arguments)) return RunWithoutWindows(arguments);

  // Qt sees only the program name, so no assembler argument reads as a Qt option.
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  QCoreApplication::setApplicationName(QString::fromLatin1(ApplicationTitle().c_str()));
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setWindowIcon(ProgramIcon());
  QApplication::setFont(QFont("DejaVu Sans", 8));

  QtMessageBoxes boxes;
  ProgramShell shell({SettingsPathForRead, SettingsPathForWrite, &boxes, [](int code) { QCoreApplication::exit(code); }});
  if (arguments.empty())
    shell.StartDialogMode();
  else
    shell.StartCommandLineMode(ProcessCommandLine(arguments));
  return shell.Finished() ? shell.ExitCode() : app.exec();
}

}  // namespace halvoren::gui
