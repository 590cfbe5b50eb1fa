#pragma once
// The relative-jump, bank- and page-select passes run quietly over a stretch
// of code entered at a label (the bank is unknown at its first line): timed
// code counts by them the selections the passes will put into it.
#include "veldrano/compiler/postpass/pass_frame.h"

namespace veldrano::compiler {

struct Compiler;

ProgramLines WithRelativeJumpsResolved(Compiler& c, const ProgramLines& stretch);
ProgramLines WithBankSelects(Compiler& c, const ProgramLines& stretch);
ProgramLines WithPageSelects(Compiler& c, const ProgramLines& stretch);

}  // namespace veldrano::compiler
