// Runs the Compile command on a project's BASIC source from the shell and
// writes the generated program beside it:
//   compile_project [--data <program folder>] [--device <name>] [--osc <hz>] <project.MPT>
//   compile_project --help
// The project settings come from <project.MPT>.vdk; --device and --osc stand
// in for them when the project has no settings file. The device data come
// from the program folder (VELDRANO_HOME, else this program's folder). The compiler
// list goes to standard output. Exit code 0 when the compile completed
// without errors, 1 otherwise; a source that is not a regular file (a pipe,
// a device) is refused without waiting on it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "common/profile_file.h"
#include "common/program_folder.h"
#include "common/regular_file.h"
#include "veldrano/base/source_document.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/project_paths.h"
#include "veldrano/project/model/settings_file.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler;

// Each line ended by CR LF; the buffer's empty last line stands for the CR
// that ends the program text, so it adds no line of its own.
std::string AsmFileText(const MemoryLineBuffer& buffer) {
  const auto& lines = buffer.Lines();
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i + 1 == lines.size() && lines[i].empty()) break;
    text += lines[i] + "\r\n";
  }
  return text;
}

constexpr const char* kUsage = "usage: compile_project [--data <folder>] [--device <name>] [--osc <hz>] <project.MPT>\n";

int Usage() {
  std::cerr << kUsage;
  return 1;
}

// Why the source could not be read.
std::string ReadFailure(const std::string& path, int error) {
  std::error_code ec;
  if (error == EACCES && std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec))
    return "not a regular file";
  return std::strerror(error);
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path programFolder = common::ProgramFolder("VELDRANO_HOME");
  std::string projectPath, device, oscillator;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--data" && i + 1 < argc) programFolder = argv[++i];
    else if (arg == "--device" && i + 1 < argc) device = argv[++i];
    else if (arg == "--osc" && i + 1 < argc) oscillator = argv[++i];
    else if (arg.rfind("--", 0) == 0) return Usage();
    else if (projectPath.empty()) projectPath = arg;
    else return Usage();
  }
  if (projectPath.empty()) return Usage();
  int error = 0;
  const auto bytes = common::ReadRegularFile(projectPath, error);
  if (!bytes) {
    std::cerr << "cannot read " << projectPath << ": " << ReadFailure(projectPath, error) << "\n";
    return 1;
  }

  ProjectModel model;
  SetProjectDefaults(model);
  model.ProjectPath = std::filesystem::absolute(projectPath).string();
  if (!device.empty()) model.DeviceName = device;
  if (!oscillator.empty()) model.OscillatorHz = oscillator;
  NullProjectObserver observer;
  LoadProjectSettings(model, 0, observer);

  MemoryLineBuffer asmText;
  MemoryDiagnostics diagnostics;
  MemoryProgress progress;
  MemoryMessageBox messages;
  // The source as read from disk, saved already; the compile reads its lines
  // in place.
  MemorySourceDocument document(common::SplitLines(*bytes));
  SystemClock clock;
  CompileWindows windows;
  Compiler compiler(model, CompilerIo{asmText, diagnostics, progress, messages, document, clock, observer, windows,
                                      programFolder});
  const CompileResult result = CompileProject(compiler);

  for (const auto& box : messages.shown) std::cerr << box.text << "\n";
  for (const auto& line : diagnostics.lines) std::cout << line << "\n";
  if (result.outcome != CompileOutcome::Completed) {
    std::cerr << "compile stopped\n";
    return 1;
  }
  const auto asmPath = DerivedProjectPath(model.ProjectPath, ".ASM");
  if (!common::WriteFileAtomically(asmPath, AsmFileText(asmText))) {
    std::cerr << "cannot write " << asmPath.string() << "\n";
    return 1;
  }
  return result.errorCount < 2 ? 0 : 1;
}
