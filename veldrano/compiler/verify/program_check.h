#pragma once
// The check of the finished generated program: it follows the control flow
// of the instructions (skips, jumps, calls, returns, labels), tracks the bank
// and page bits each path sets, and reports a skip that guards a label or
// more than one instruction word, and a register access or jump that some
// path reaches with other bank or page bits than it needs.
#include <cstddef>
#include <string>
#include <vector>

#include "veldrano/compiler/core/program_target.h"

namespace veldrano::compiler {

struct ProgramFault {
  std::size_t programLine = 0;  // index into the checked lines
  std::string text;
};

std::vector<ProgramFault> CheckFinishedProgram(const std::vector<std::string>& lines, const ProgramTarget& target);

}  // namespace veldrano::compiler
