// Times Build all in the real main window against Build all from the shell on
// the same generated error-free program (not a test):
//   ide_build_benchmark [lines] [device]
// The main window (offscreen unless QT_QPA_PLATFORM says otherwise) picks the
// processor, takes the program as a new source, saves it and runs Build all as
// its button does; the shell side runs compile_project and halvoren on a copy
// of the same project. Prints both times, the peak memory of the process and
// whether the two HEX images are the same.
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QProcess>
#include <QSettings>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>

#include "common/profile_file.h"
#include "veldrano/base/message_box.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/ui/editors/editor_child_windows.h"
#include "veldrano/ui/main/editor_bridge.h"
#include "veldrano/ui/main/main_window.h"
#include "veldrano/ui/main/panel_links.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs a program to its end; false when it could not start or crashed.
bool Run(const fs::path& program, const QStringList& arguments, const fs::path& folder) {
  QProcess process;
  process.setWorkingDirectory(QString::fromStdString(folder.string()));
  process.start(QString::fromStdString(program.string()), arguments);
  return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit;
}

long PeakMemoryKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const long lineCount = argc > 1 ? std::stol(argv[1]) : 5000;
  const std::string device = argc > 2 ? argv[2] : "18F452";
  const fs::path build = VELDRANO_BINARY_DIR;
  const fs::path programFolder = build / "veldrano";  // the data and the assembler beside the program

  const fs::path work = fs::temp_directory_path() / ("veldrano_ide_bench_" + std::to_string(::getpid()));
  fs::remove_all(work);
  fs::create_directories(work / "ide");
  fs::create_directories(work / "shell");
  fs::create_directories(work / "settings");
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString((work / "settings").string()));
  const fs::path program = work / "program.txt";
  if (!Run(build / "tests/tools/compile_benchmark", {"--write", QString::fromStdString(program.string()),
                                                      QString::number(lineCount)}, work)) {
    std::cerr << "compile_benchmark --write failed\n";
    return 1;
  }

  veldrano::ProjectModel model;
  veldrano::MemoryMessageBox messages;
  veldrano::editors::EditorChildWindows editors(model);
  veldrano::ui::EditorBridge bridge(model, editors, programFolder);
  const fs::path project = work / "ide" / "bench.MPT";
  veldrano::ui::MainWindowServices services;
  services.programFolder = programFolder;
  services.messages = &messages;
  services.children = &editors;
  services.editors = &bridge;
  services.fileDialog = [&project](const std::string&, const std::string&) { return project.string(); };
  veldrano::ui::MainWindow window(model, services);
  bridge.Attach(window);
  window.Load();
  window.resize(1024, 740);
  window.show();
  window.ProcessorList()->setEditText(QString::fromStdString(device));
  window.ChooseProcessor();
  window.LoadNewDoc();
  QApplication::processEvents();
  veldrano::editors::BasicEditorWindow* basic = editors.OpenBasicEditorWindow();
  if (!basic || model.DeviceName != device) {
    std::cerr << "no source editor or no processor " << device << "\n";
    return 1;
  }
  basic->editor->SetText(common::ReadFileBytes(program).value_or(std::string()));
  model.OscillatorHz = "20000000";
  model.DocumentSaved = false;
  if (window.SaveDocument() != veldrano::SaveResult::Saved) {
    std::cerr << "the project could not be saved\n";
    return 1;
  }
  QApplication::processEvents();

  // The shell: the same project and settings, compiled and assembled.
  for (const char* file : {"bench.MPT", "bench.MPT.vdk"}) fs::copy_file(work / "ide" / file, work / "shell" / file);
  auto start = Clock::now();
  const bool compiled = Run(build / "tests/tools/compile_project",
                            {"--data", QString::fromStdString(programFolder.string()), "bench.MPT"}, work / "shell");
  const double compileMs = MillisecondsSince(start);
  start = Clock::now();
  const bool assembled = Run(build / "halvoren/halvoren", {"/q", "bench.ASM"}, work / "shell");
  const double assembleMs = MillisecondsSince(start);

  // The main window: Build all as its button runs it.
  const long memoryBefore = PeakMemoryKb();
  start = Clock::now();
  window.ToolbarClick(veldrano::ui::kBuildAllButton);
  QApplication::processEvents();  // the window drawn with the results: the user's wait ends here
  const double ideMs = MillisecondsSince(start);

  const auto ideHex = common::ReadFileBytes(work / "ide" / "bench.HEX");
  const auto shellHex = common::ReadFileBytes(work / "shell" / "bench.HEX");
  std::cout << lineCount << " lines on " << device << ", " << editors.AsmLineCount() << " generated lines\n"
            << "  shell: compile " << compileMs << " ms, assemble " << assembleMs << " ms, build all "
            << compileMs + assembleMs << " ms" << (compiled && assembled ? "" : " (a step failed)") << "\n"
            << "  window: build all " << ideMs << " ms, " << ideMs / (compileMs + assembleMs) << " times the shell\n"
            << "  HEX: " << (ideHex ? "written" : "none") << ", "
            << (ideHex && shellHex && *ideHex == *shellHex ? "the same as the shell's" : "differs from the shell's")
            << "\n  peak memory: " << memoryBefore / 1024 << " MB before Build all, " << PeakMemoryKb() / 1024
            << " MB after\n";
  for (const auto& box : messages.shown) std::cout << "  message: " << box.text << "\n";
  fs::remove_all(work);
  return 0;
}
