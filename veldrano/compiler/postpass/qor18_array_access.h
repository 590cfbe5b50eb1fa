#pragma once
// Array elements with a variable index on 18-series devices: straight-line
// code that points FSR0 (FSR1, FSR2 for nested and MOVFF operands) at the
// element and runs the instruction on INDF0 (INDF1, INDF2).
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace veldrano::compiler {

struct Compiler;

// The lines that take the place of the array line whose tokens (entries
// 0..2: mnemonic and operands) are given; nullopt for a mnemonic without an
// expansion. Indices nested too deeply post message 90 at the BASIC line of
// program line `programLine`; their lines are still given.
std::optional<std::vector<std::string>> ExpandQor18ArrayAccess(Compiler& c, const std::vector<std::string>& tokens,
                                                               std::size_t programLine);

}  // namespace veldrano::compiler
