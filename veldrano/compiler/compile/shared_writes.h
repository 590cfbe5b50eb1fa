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

// Registers by their names as written, upper case; and the bits each side
// sets, clears or toggles alone, by address and bit.
struct ProgramWrites {
  std::set<std::string> high;  // the code the high-priority (or only) vector reaches
  std::set<std::string> low;   // the code the low-priority vector reaches
  std::set<std::string> main;  // the code of the statements outside them
  std::set<DataPlace> highBits = {};
  std::set<DataPlace> lowBits = {};
  std::set<DataPlace> mainBits = {};
  // Whether a side writes where the reader cannot place it: it may write
  // any register and any bit.
  bool highUnknown = false;
  bool lowUnknown = false;
  bool mainUnknown = false;
};

// `statement` says whether a line was written by a statement of the
// program; `count` gives an instruction's cycles for the walk. `placesOwn`,
// when given, says which lines are the compiler's own code, whose writes
// through a pointer land in its own variables and buffers: a write the
// reader cannot place counts on the other lines only (the user's ASM lines
// and the macros they use).
ProgramWrites WritesOf(const WrittenProgram& program, const std::function<bool(std::size_t)>& statement,
                       const CycleCounter& count, const std::function<bool(std::size_t)>& placesOwn = {});

// The context the two share, on a device that has the registers `has` says:
// a group of registers is shared when each side writes one of it; a side
// that writes where the reader cannot place it writes every group. The high
// routine keeps what it shares with the code it interrupts (the low routine
// and the main program); the low routine what it shares with the main
// program.
HandlerContext SharedContextOf(const ProgramWrites& writes, CoreWidth core,
                               const std::function<bool(std::string_view)>& has);

// A bit of a library by its name, and its place.
struct NamedBit {
  std::string name;
  DataPlace place;
};

// The result bits each routine gives back (HandlerContext::givenBack and
// givenBackLow): a bit of `results` that the routine's code and the code it
// interrupts both write alone, a side that writes where the reader cannot
// place it writing each.
void AddGivenBackBits(const ProgramWrites& writes, const std::vector<NamedBit>& results, HandlerContext& context);

// The shared context of the program the compile wrote.
HandlerContext FindHandlerContext(Compiler& c);

}  // namespace veldrano::compiler
