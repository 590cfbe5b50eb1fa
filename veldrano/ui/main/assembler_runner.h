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

class AssemblerRunner {
 public:
  // `report` takes the lines that tell of a run that failed to start or
  // ended abnormally, and what Halvoren wrote to standard error.
  AssemblerRunner(ProjectModel& model, AsmEditorAccess& editors, MessageBox& messages,
                  std::filesystem::path programFolder, std::function<void(const std::string&)> report);

  // True when Halvoren ran to its end, with its results in its outputs.
  // Nothing happens without a BASIC source path or while a run is under way;
  // a run that cannot be made, does not end by itself, or fails without an
  // error line (exit status not 0) removes the outputs.
  bool AssembleProject();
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
