/*
 * Links the program checks to the state of a compile. It fills a target with callbacks that look
 * up registers, spot the user's ASM lines and watch for a stop, then runs two checks over one copy
 * of the generated lines and posts what they find.
 */
#include "veldrano/compiler/verify/verify_compiled_program.h"

#include <string>
#include <vector>

#include "veldrano/compiler/core/bank_rules.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/program_items.h"
#include "veldrano/compiler/core/stop_check.h"
#include "veldrano/compiler/postpass/pass_frame.h"
#include "veldrano/compiler/verify/declared_extents.h"
#include "veldrano/compiler/verify/program_check.h"
#include "veldrano/project/device/device_family.h"

namespace veldrano::compiler {

void VerifyFinishedProgram(Compiler& c) {
  RegisterPlaces places(c);
  ProgramTarget target = AssemblerTarget(c);
  // An unknown name gives no answer rather than bank 0, so the check can tell the two apart. The
  // callback refers to places, which therefore has to live as long as target.
  target.bankOf = [&places](const std::string& name) -> std::optional<int> {
    const std::optional<RegisterPlaces::Place> place = places.Find(name);
    if (!place) return std::nullopt;
    return place->bank;
  };
  target.reachedFrom = [&places](int bank, const std::string& name) -> std::optional<bool> {
    if (!places.Find(name)) return std::nullopt;
    return !places.NeedsBankSwitch(bank, name);
  };
  target.lastBank = c.model.device.BankCount;
  target.userLine = [&c](std::size_t line) { return FromAsmStatement(c, line); };
  target.tick = [&c] { LookAtStop(c); };
  const std::vector<std::string> lines = c.io.asmText.CopyAll();
  for (const ProgramFault& fault : CheckFinishedProgram(lines, target)) {
    AddProgramLineError(c, fault.programLine, fault.text);
  }
  // The user's own ASM lines may reach past a variable on purpose.
  const auto generated = [&target](std::size_t line) { return !target.userLine(line); };
  for (const ProgramFault& fault : CheckDeclaredExtents(lines, target, generated)) {
    AddProgramLineError(c, fault.programLine, fault.text);
  }
}

}  // namespace veldrano::compiler
