#pragma once
// The programming tool's console output as the programmer log shows it.
#include <string>

namespace veldrano::ui {

// One chunk without backspaces and the progress characters | / \ -, then
// without blanks at either end (line breaks and tabs stay).
std::string CleanProgrammerOutput(const std::string& chunk);

}  // namespace veldrano::ui
