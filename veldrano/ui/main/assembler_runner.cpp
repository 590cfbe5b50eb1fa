#include "veldrano/ui/main/assembler_runner.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>

#include "common/profile_file.h"
#include "common/program_folder.h"
#include "veldrano/base/message_box.h"
#include "veldrano/project/device/device_include.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/ui/main/asm_editor_access.h"
#include "veldrano/toolchain/assembler_outputs.h"
#include "veldrano/toolchain/error_file_reader.h"
#include "veldrano/ui/main/cp1252.h"
#include "veldrano/ui/main/progress_window.h"
#include "veldrano/ui/main/tool_wait.h"

namespace veldrano::ui {
namespace {

// How long an aborted Halvoren may take to end before it is killed, in ms.
constexpr int kHalvorenEndWaitMs = 3000;

}  // namespace

AssemblerRunner::AssemblerRunner(ProjectModel& model, AsmEditorAccess& editors, MessageBox& messages,
                                 std::filesystem::path programFolder, std::function<void(const std::string&)> report)
    : model_(model),
      editors_(editors),
      messages_(messages),
      programFolder_(std::move(programFolder)),
      report_(std::move(report)) {}

std::optional<std::filesystem::path> AssemblerRunner::FindHalvoren() const {
  const auto found = common::FindDataFile(programFolder_, "halvoren");
  std::error_code error;
  if (!found || !std::filesystem::is_regular_file(*found, error)) return std::nullopt;
  return found;
}

AssemblyRun AssemblerRunner::AssembleProject() {
  if (running_) return AssemblyRun::Refused;
  const std::string source = editors_.BasicPathLabel();
  if (source.empty()) return AssemblyRun::Refused;
  // The generated text never goes over the BASIC source.
  const auto asmPath = AsmPathOfSource(source);
  if (!asmPath) {
    messages_.Show(source + "\r\nThe assembler file would replace this source; nothing was assembled.", "",
                   MessageIcon::Critical, MessageButtons::Ok);
    return AssemblyRun::Refused;
  }
  // An editor without a program writes nothing: the program on disk is assembled.
  const bool written = editors_.HasAsmText();
  if (!written) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(*asmPath, error)) {
      messages_.Show(asmPath->string() + "\r\nThe file does not exist; nothing was assembled.", "",
                     MessageIcon::Critical, MessageButtons::Ok);
      return AssemblyRun::Refused;
    }
    if (!editors_.OpenAsmFile(*asmPath)) return AssemblyRun::Refused;
  } else if (editors_.AsmTextOfFailedBuild()) {
    messages_.Show(asmPath->string() + "\r\nThe program is what a failed build left; nothing was assembled.", "",
                   MessageIcon::Critical, MessageButtons::Ok);
    return AssemblyRun::Refused;
  } else if (!editors_.SaveAsmText(*asmPath)) {
    RemoveOutputs(*asmPath);
    messages_.Show(asmPath->string() + "\r\nThe file could not be written; nothing was assembled.", "",
                   MessageIcon::Critical, MessageButtons::Ok);
    return AssemblyRun::Stopped;
  }
  editors_.SetAsmPathLabel(asmPath->string());
  editors_.ReloadAsmIncludes();

  const auto halvoren = FindHalvoren();
  if (!halvoren || NoProcessorChosen(model_)) {
    // Outputs of an earlier text are no results of the one just written.
    if (written) RemoveOutputs(*asmPath);
    messages_.Show(LoadTextPlus100(39), "", MessageIcon::Critical, MessageButtons::Ok);
    return written ? AssemblyRun::Stopped : AssemblyRun::Refused;
  }
  return RunHalvoren(*halvoren, *asmPath) ? AssemblyRun::Finished : AssemblyRun::Stopped;
}

std::vector<std::filesystem::path> AssemblerRunner::Sources(const std::filesystem::path& asmPath) {
  return {asmPath, editors_.BasicPathLabel()};
}

void AssemblerRunner::RemoveOutputs(const std::filesystem::path& asmPath) {
  if (auto left = RemoveAssemblerOutputs(asmPath, Sources(asmPath))) {
    leftOver_ = std::move(left);
  } else if (leftOver_ && leftOver_->hex == AssemblerOutputPath(asmPath, ".HEX")) {
    leftOver_.reset();
  }
}

bool AssemblerRunner::RunHalvoren(const std::filesystem::path& program, const std::filesystem::path& asmPath) {
  // The summary and the programmer must never take the results of an earlier run.
  RemoveOutputs(asmPath);
  const std::string sourceName = GetShortPath(asmPath, asmPath.parent_path());
  QStringList arguments;
  for (const std::string& argument : AssemblerArguments(model_.DeviceName, sourceName)) {
    arguments << QString::fromLocal8Bit(argument);
  }
  QProcess process;
  process.setWorkingDirectory(QFile::decodeName(asmPath.parent_path().c_str()));
  process.setStandardInputFile(QProcess::nullDevice());
  // Standard error carries Halvoren's own diagnostics only: the warnings of
  // its window library (a missing runtime folder and the like) stay out.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_LOGGING_RULES", "*=false");
  process.setProcessEnvironment(environment);
  running_ = true;
  struct Done {
    bool& running;
    ~Done() { running = false; }
  } done{running_};
  process.start(QFile::decodeName(program.c_str()), arguments);
  if (!process.waitForStarted(-1)) {
    report_("HALVOREN could not be started: " + ToCp1252(process.errorString()));
    return false;
  }
  if (progress_) progress_->ShowWaiting(LoadText(134));
  bool aborted = false;
  while (process.state() != QProcess::NotRunning) {
    process.waitForFinished(kToolPollMs);
    if (!progress_) {
      LetWindowsRepaint();
      continue;
    }
    // Only the progress window's Abort takes input here.
    progress_->ProcessEvents();
    if (progress_->Aborted() && process.state() != QProcess::NotRunning) {
      // Asked to end, Halvoren removes its temporary files first; killed, it
      // would leave them. It is killed only when it does not end in time.
      process.terminate();
      if (!process.waitForFinished(kHalvorenEndWaitMs)) {
        process.kill();
        process.waitForFinished(-1);
      }
      aborted = true;
    }
  }
  // A Stop that landed as Halvoren ended stops the build all the same.
  if (progress_ && progress_->Aborted()) aborted = true;
  if (progress_) progress_->Close();
  if (aborted) {
    RemoveOutputs(asmPath);
    report_("HALVOREN was stopped: the build was aborted.");
    return false;
  }
  // What Halvoren printed: on standard error its diagnostics; a run that
  // failed may give its reason on standard output as well. Each line once.
  std::vector<std::string> printed;
  const auto print = [&](const QByteArray& bytes) {
    for (const std::string& line : common::SplitLines(bytes.toStdString())) {
      if (line.empty() || std::find(printed.begin(), printed.end(), line) != printed.end()) continue;
      printed.push_back(line);
      report_(line);
    }
  };
  print(process.readAllStandardError());
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) print(process.readAllStandardOutput());
  if (process.exitStatus() == QProcess::CrashExit) {
    // What a run cut short wrote is no result.
    RemoveOutputs(asmPath);
    report_("HALVOREN ended abnormally: " + ToCp1252(process.errorString()));
    return false;
  }
  // An error file the source reads is the user's, not what this run wrote.
  const std::filesystem::path errorFile = AssemblerOutputPath(asmPath, ".ERR");
  const auto errors = ReadBySources(errorFile, asmPath, Sources(asmPath)) ? std::nullopt : ReadErrorFile(errorFile);
  if (process.exitCode() != 0 && !(errors && errors->errorCount > 0)) {
    // A failure of the run itself (an output not written, a limit) leaves
    // no error line for the summary to count.
    if (errors) {
      for (const std::string& line : errors->lines) {
        if (std::find(printed.begin(), printed.end(), line) == printed.end()) report_(line);
      }
    }
    RemoveOutputs(asmPath);
    report_("HALVOREN failed (exit code " + std::to_string(process.exitCode()) +
            ") and listed no error: nothing was built.");
    return false;
  }
  return true;
}

}  // namespace veldrano::ui
