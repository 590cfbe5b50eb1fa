#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

void PostError(Compiler& c, const std::string& text) {
  AddError(c, text);
}

bool LcdPinsIncomplete(const ProjectModel& m) {
  const auto& pins = m.PinAssignment;
  return pins[0].empty() || pins[2].empty() || pins[3].empty() || (pins[1].empty() && m.LcdSettings.BusyTest);
}

}  // namespace

void CheckProjectBeforeCompile(Compiler& c) {
  ProjectModel& m = c.model;
  if (vb::Val(m.OscillatorHz) == 0) PostError(c, LoadText(1));
  if (m.LcdSettings.Cek5[4] == 1 && LcdPinsIncomplete(m)) PostError(c, LoadText(4));
  SymbolLookupContext lookup = c.Lookup();
  if (!FindRegisterSymbol(lookup, "SSPCON2") && m.SSp.IC2Enable == 1 &&
      (m.SSp.IC2sda.empty() || m.SSp.IC2scl.empty())) {
    PostError(c, LoadText(56));
    // Off for this compile; CompileProject puts the setting back at its end.
    m.SSp.IC2Enable = 0;
  }
  if (m.device.Features.HasUsart && m.Rs232Settings.Cek232 && m.Rs232Settings.Cob3.empty())
    PostError(c, std::to_string(c.CurrentLine) + " - " + LoadText(56));
}

}  // namespace veldrano::compiler
