#pragma once
// The statement routines of the graphic LCD that a build writes once, at the
// first statement needing each; their flags are cleared before every build.
#include <cstddef>

#include "veldrano/compiler/core/compiler_state.h"

namespace veldrano::compiler {

enum class GlcdRoutine { Pset, Npset, Line, Circle, HLine, VLine };

// True the first time in a build, when the routine is to be written now.
inline bool FirstUseOf(Compiler& c, GlcdRoutine r) {
  bool& flag = c.records.GlcdRoutineEmitted.at(static_cast<std::size_t>(r));
  if (flag) return false;
  flag = true;
  return true;
}

}  // namespace veldrano::compiler
