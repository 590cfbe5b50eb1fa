#pragma once
// The assembler runner: saves the assembler editor's text as the project's
// .ASM, removes the outputs of the previous run and runs Halvoren on it in
// the project folder until it ends. The build summary reads the results.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace veldrano {
class MessageBox;
struct ProjectModel;
}  // namespace veldrano

namespace veldrano::ui {

class AsmEditorAccess;

class AssemblerRunner {
 public:
  // `report` takes the lines that tell of a run that failed to start or
  // ended abnormally, and what Halvoren wrote to standard error.
  AssemblerRunner(ProjectModel& model, AsmEditorAccess& editors, MessageBox& messages,
                  std::filesystem::path programFolder, std::function<void(const std::string&)> report);

  // Nothing happens without a BASIC source path or while a run is under way.
  void AssembleProject();
  bool Running() const { return running_; }

  // The assembler program in the program folder (its name matched case-blind).
  std::optional<std::filesystem::path> FindHalvoren() const;

 private:
  void RunHalvoren(const std::filesystem::path& program, const std::filesystem::path& asmPath);

  ProjectModel& model_;
  AsmEditorAccess& editors_;
  MessageBox& messages_;
  std::filesystem::path programFolder_;
  std::function<void(const std::string&)> report_;
  bool running_ = false;
};

}  // namespace veldrano::ui
