#pragma once
// The programming tool runner: turns the programmer menu's choices into the
// tool's command line, runs it through the command runner and writes the
// cleaned output into the output window's programmer log.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "veldrano/ui/main/dos_outputs.h"
#include "veldrano/toolchain/programmer_command.h"

namespace veldrano {
class MessageBox;
struct ProjectModel;
}  // namespace veldrano

namespace veldrano::ui {

class AsmEditorAccess;
class OutputWindow;

class ProgrammerRunner {
 public:
  ProgrammerRunner(ProjectModel& model, OutputWindow& output, AsmEditorAccess& editors, MessageBox& messages,
                   std::filesystem::path programFolder);

  ProgrammerChoices choices;

  // The command of a menu command: 0 program, 1 blank check, 2 erase, 3 verify.
  ConsoleCommand BuildProgrammerCommand(int16_t mode) const;
  // Builds the command of `mode` and runs it; nothing while a tool runs.
  // Programming and verifying refuse a HEX that a build left over.
  void Run(int16_t mode);
  // Tells whether a HEX is one that a build could not remove.
  void SetImageCheck(std::function<bool(const std::filesystem::path&)> leftOver) { imageLeftOver_ = std::move(leftOver); }
  void RunConsoleCommand(const ConsoleCommand& command);
  // The handler of each chunk of output: shows the log and appends the
  // cleaned chunk (the argument receives the cleaned text).
  void ReceiveOutputs(std::string& commandOutputs);

  DOSOutputs& objDOS() { return dos_; }
  bool Running() const { return dos_.Running(); }

 private:
  // The .HEX of the assembler editor's file; empty while that editor is not loaded.
  std::string HexPath() const;

  ProjectModel& model_;
  OutputWindow& output_;
  AsmEditorAccess& editors_;
  MessageBox& messages_;
  std::filesystem::path programFolder_;
  DOSOutputs dos_;
  std::function<bool(const std::filesystem::path&)> imageLeftOver_;
};

}  // namespace veldrano::ui
