#pragma once
// The routines of LINE and CIRCLE, written as BASIC lines: the compile of the
// statement writes the routine's head, compiles its lines in place (each
// through source line 0, CIRCLE's echoed as comments), then writes its tail,
// once per build, before the statement's own code.
#include <span>
#include <string_view>

#include "veldrano/compiler/glcd/glcd_routines.h"

namespace veldrano::compiler {

struct Compiler;

struct GlcdBasicRoutine {
  std::string_view subCommand;  // upper case
  GlcdRoutine flag;
  void (*head)(Compiler&);
  std::span<const char* const> lines;
  bool echo;  // each line written as a comment before its code
  void (*tail)(Compiler&);
};

// The routine of a GLCD sub-command (upper case); nullptr for one without.
const GlcdBasicRoutine* GlcdBasicRoutineOf(std::string_view subCommand);

}  // namespace veldrano::compiler
