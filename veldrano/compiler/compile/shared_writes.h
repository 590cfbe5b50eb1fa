#pragma once
// What the interrupt routines' code and the main program's code both write,
// read from the written program: the lines an interrupt may run (the walk
// that measures the service, from the vectors) and the lines the program's
// own statements run (theirs and the routines they call), each with the
// registers its instructions write, a macro's by its definition.
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "veldrano/compiler/core/cycle_count.h"
#include "veldrano/compiler/core/handler_context.h"
#include "veldrano/compiler/core/instruction_table.h"
#include "veldrano/compiler/core/written_program.h"

namespace veldrano::compiler {

struct Compiler;

// Registers by their names as written, upper case.
struct ProgramWrites {
  std::set<std::string> high;  // the code the high-priority (or only) vector reaches
  std::set<std::string> low;   // the code the low-priority vector reaches
  std::set<std::string> main;  // the code of the statements outside them
};

// `statement` says whether a line was written by a statement of the
// program; `count` gives an instruction's cycles for the walk.
ProgramWrites WritesOf(const WrittenProgram& program, const std::function<bool(std::size_t)>& statement,
                       const CycleCounter& count);

// The context the two share, on a device that has the registers `has` says:
// a group of registers is shared when each side writes one of it. The high
// routine keeps what it shares with the code it interrupts (the low routine
// and the main program); the low routine what it shares with the main
// program.
HandlerContext SharedContextOf(const ProgramWrites& writes, CoreWidth core,
                               const std::function<bool(std::string_view)>& has);

// The shared context of the program the compile wrote.
HandlerContext FindHandlerContext(Compiler& c);

}  // namespace veldrano::compiler
