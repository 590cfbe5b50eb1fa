#pragma once
// The tables of the project include file whose entries never change: the
// seven-segment patterns and the half-step successors of a stepper motor.
#include <span>
#include <string_view>

namespace veldrano::compiler {

// The entry lines of the fixed table of that name; empty for any other name.
std::span<const char* const> FixedTableEntries(std::string_view name);

}  // namespace veldrano::compiler
