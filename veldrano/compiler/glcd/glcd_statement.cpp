// GLCD statements: ON GLCD and OFF GLCD, bare PSET and NPSET, and the GLCD
// sub-commands through their table.
#include <algorithm>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/glcd/glcd_emitters.h"
#include "veldrano/compiler/glcd/glcd_subcommands.h"
#include "veldrano/compiler/statements/operand_arguments.h"

namespace veldrano::compiler {

void EmitGlcdStatement(Compiler& c) {
  const std::string keyword = vb::LCase(OperandName(c, 0));
  if (keyword == "on") {
    c.out.Line(AsmInstruction("call", "LABEL_Glcd_On"));
  } else if (keyword == "off") {
    c.out.Line(AsmInstruction("call", "LABEL_Glcd_Off"));
  } else if (keyword == "pset") {
    EmitGlcdPset(c, MoveOperandOf(c, ValueArgument(c, 1)), MoveOperandOf(c, ValueArgument(c, 2)));
  } else if (keyword == "npset") {
    EmitGlcdNpset(c, MoveOperandOf(c, ValueArgument(c, 1)), MoveOperandOf(c, ValueArgument(c, 2)));
  }
  // Only a GLCD statement names a sub-command: a bare PSET's first
  // coordinate may be a variable spelled like one.
  if (keyword != "glcd") return;
  const std::string sub = vb::UCase(OperandName(c, 1));
  const auto commands = GlcdSubCommands();
  const auto row = std::find_if(commands.begin(), commands.end(),
                                [&](const GlcdSubCommand& k) { return k.name == sub; });
  if (row != commands.end()) row->emit(c);
}

}  // namespace veldrano::compiler
