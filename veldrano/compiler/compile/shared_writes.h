#pragma once
// What the interrupt routines' code and the main program's code both write,
// read from the written program: the lines an interrupt may run (the walk
// that measures the service, from the vectors) and the lines the program's
// own statements run (theirs and the routines they call), each with the
// registers its instructions write, a macro's by its definition.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "veldrano/compiler/core/cycle_count.h"
#include "veldrano/compiler/core/handler_context.h"
#include "veldrano/compiler/core/instruction_table.h"

namespace veldrano::compiler {

struct Compiler;

// Registers by their names as written, upper case; a bit written alone
// also as "NAME,bit".
struct ProgramWrites {
  std::set<std::string> high;  // the code the high-priority (or only) vector reaches
  std::set<std::string> low;   // the code the low-priority vector reaches
  std::set<std::string> main;  // the code of the statements outside them
};

// `statement` says whether a line was written by a statement of the
// program; `count` gives an instruction's cycles for the walk.
ProgramWrites WritesOf(const std::vector<std::string>& lines, CoreWidth core,
                       const std::function<bool(std::size_t)>& statement, const CycleCounter& count);

// The context the two share, on a device that has the registers `has` says:
// a group of registers is shared when each side writes one of it. The high
// routine keeps what it shares with the code it interrupts (the low routine
// and the main program); the low routine what it shares with the main
// program.
HandlerContext SharedContextOf(const ProgramWrites& writes, const std::function<bool(std::string_view)>& has);

// A bit of a library by its name, and the place of its register.
struct NamedBit {
  std::string name;
  int bank = 0;
  int address = 0;
  int bit = 0;
};

// The bank and address of a register by a name as written; nullopt for a
// name the device does not know.
using RegisterPlace = std::function<std::optional<std::pair<int, int>>(std::string_view)>;

// The result bits each routine gives back (HandlerContext::givenBack and
// givenBackLow): a bit of `results` that the routine's code and the code it
// interrupts both write alone, the register of a bit write found by its place.
void AddGivenBackBits(const ProgramWrites& writes, const std::vector<NamedBit>& results, const RegisterPlace& place,
                      HandlerContext& context);

// The shared context of the program the compile wrote.
HandlerContext FindHandlerContext(Compiler& c);

}  // namespace veldrano::compiler
