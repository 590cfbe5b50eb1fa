#pragma once
// The assembler runner: saves the assembler editor's text as the project's
// .ASM, removes the outputs of the previous run and runs Halvoren on it in
// the project folder until it ends. The build summary reads the results.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "veldrano/toolchain/assembler_outputs.h"

namespace veldrano {
class MessageBox;
struct ProjectModel;
}  // namespace veldrano

namespace veldrano::ui {

class AsmEditorAccess;
class ProgressWindow;

// How an assembly ended: Halvoren ran to its end; nothing was done (the
// project's files and outputs as they were); or the run was made and
// stopped or failed (its outputs removed).
enum class AssemblyRun { Finished, Refused, Stopped };

class AssemblerRunner {
 public:
  // `report` takes the lines that tell of a run that failed to start or
  // ended abnormally, and what Halvoren wrote to standard error.
  AssemblerRunner(ProjectModel& model, AsmEditorAccess& editors, MessageBox& messages,
                  std::filesystem::path programFolder, std::function<void(const std::string&)> report);

  // Finished when Halvoren ran to its end, with its results in its outputs.
  // The assembler editor's program is written as the project's .ASM first;
  // while the editor holds none, the .ASM on disk is assembled as it is.
  // Refused without a source path, while a run is under way, or when there is
  // no program to assemble; a run that cannot be made, does not end by
  // itself, or fails without an error line (exit status not 0) removes the
  // outputs.
  AssemblyRun AssembleProject();
  bool Running() const { return running_; }

  // The assembler program in the program folder (its name matched case-blind).
  std::optional<std::filesystem::path> FindHalvoren() const;

  // The window that offers Abort while Halvoren runs; none when null (the
  // run then takes no input until it ends).
  void SetProgressWindow(ProgressWindow* progress) { progress_ = progress; }
  // Removes the outputs of an earlier run beside `asmPath`: a build that does
  // not complete leaves no image that a programming tool could take. Files
  // the sources include stay; a HEX that stays is remembered as left over.
  void RemoveOutputs(const std::filesystem::path& asmPath);
  // `hexPath` is an image that a build could not remove, unchanged since.
  bool ImageLeftOver(const std::filesystem::path& hexPath) const { return IsLeftOver(leftOver_, hexPath); }

 private:
  bool RunHalvoren(const std::filesystem::path& program, const std::filesystem::path& asmPath);
  // The .ASM and the BASIC source: what they include is never removed.
  std::vector<std::filesystem::path> Sources(const std::filesystem::path& asmPath);

  ProjectModel& model_;
  AsmEditorAccess& editors_;
  MessageBox& messages_;
  std::filesystem::path programFolder_;
  std::function<void(const std::string&)> report_;
  ProgressWindow* progress_ = nullptr;
  bool running_ = false;
  std::optional<LeftOverImage> leftOver_;
};

}  // namespace veldrano::ui
