#include "veldrano/ui/main/programmer_runner.h"

#include <exception>

#include "veldrano/base/message_box.h"
#include "veldrano/project/device/device_include.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/ui/main/asm_editor_access.h"
#include "veldrano/toolchain/assembler_outputs.h"
#include "veldrano/toolchain/output_cleaner.h"
#include "veldrano/ui/main/output_window.h"

namespace veldrano::ui {

namespace {
constexpr int kAsmEditorWindow = 12;
}

ProgrammerRunner::ProgrammerRunner(ProjectModel& model, OutputWindow& output, AsmEditorAccess& editors,
                                   MessageBox& messages, std::filesystem::path programFolder)
    : model_(model),
      output_(output),
      editors_(editors),
      messages_(messages),
      programFolder_(std::move(programFolder)),
      dos_(messages) {
  dos_.ReceiveOutputs = [this](std::string& chunk) { ReceiveOutputs(chunk); };
}

std::string ProgrammerRunner::HexPath() const {
  if (!model_.ToolOpenFlags[kAsmEditorWindow]) return "";
  const std::filesystem::path asmPath = editors_.AsmPathLabel();
  if (GetShortPath(asmPath, asmPath.parent_path()).empty()) return "";
  return AssemblerOutputPath(asmPath, ".HEX").string();
}

ConsoleCommand ProgrammerRunner::BuildProgrammerCommand(int16_t mode) const {
  return ui::BuildProgrammerCommand(mode, choices, FindProgrammingTool(programFolder_), model_.DeviceName, HexPath());
}

void ProgrammerRunner::Run(int16_t mode) {
  if (Running()) return;
  // The image beside the .ASM, also when a build that did not complete took
  // the .ASM away.
  const std::filesystem::path asmPath = editors_.AsmPathLabel();
  const std::string hex =
      model_.ToolOpenFlags[kAsmEditorWindow] && !asmPath.empty() ? AssemblerOutputPath(asmPath, ".HEX").string() : "";
  if ((mode == kProgramDevice || mode == kVerifyDevice) && !hex.empty() && imageLeftOver_ && imageLeftOver_(hex)) {
    messages_.Show(hex + "\r\nThis HEX file is left from an earlier build: the last build did not complete. Build the "
                         "project again before the device is programmed or verified.",
                   "", MessageIcon::Exclamation, MessageButtons::Ok);
    return;
  }
  if (!LocateProgrammingTool(programFolder_)) {
    messages_.Show(ToolNotFoundText(programFolder_), "", MessageIcon::Critical, MessageButtons::Ok);
    return;
  }
  RunConsoleCommand(BuildProgrammerCommand(mode));
}

void ProgrammerRunner::RunConsoleCommand(const ConsoleCommand& command) {
  try {
    dos_.CommandLine = command;
    dos_.ExecuteCommand();
  } catch (const std::exception& error) {
    messages_.Show(std::string(error.what()) + " - " + LoadText(259) + " - 0", "", MessageIcon::None,
                   MessageButtons::Ok);
  }
}

void ProgrammerRunner::ReceiveOutputs(std::string& commandOutputs) {
  output_.OpenLogPanel();
  commandOutputs = CleanProgrammerOutput(commandOutputs);
  if (!commandOutputs.empty()) output_.Form().AppendLog(commandOutputs);
}

}  // namespace veldrano::ui
