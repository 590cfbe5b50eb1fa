#pragma once
// The extents of the program's own variables: every operand name+k of an
// instruction must stay within the bytes that the register definitions
// (the CBLOCK lines "name:.count") give the name.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "veldrano/compiler/verify/program_check.h"

namespace veldrano::compiler {

// Faults for operands past their variable's bytes on the lines for which
// `checked` holds (all when it is empty).
std::vector<ProgramFault> CheckDeclaredExtents(const std::vector<std::string>& lines, const ProgramTarget& target,
                                               const std::function<bool(std::size_t line)>& checked = {});

}  // namespace veldrano::compiler
