/*
 * Picks the symbol name for a timer 0 bit or register by asking the device's lookup for candidates
 * in order. The string returned is the spelling held here, not the device's own. Without a match
 * the flag is empty, while the other two functions fall back to a default.
 */
#include "veldrano/compiler/core/timer0_names.h"

#include <initializer_list>

#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/project/device/symbol_lookup.h"

namespace veldrano::compiler {
namespace {

// The first name the device knows as a bit, in order of preference.
std::string FirstBit(Compiler& c, std::initializer_list<const char*> names) {
  SymbolLookupContext lookup = c.Lookup();
  for (const char* name : names)
    if (FindBitSymbol(lookup, name, "")) return name;
  return {};
}

}  // namespace

std::string Timer0FlagName(Compiler& c) { return FirstBit(c, {"TMR0IF", "T0IF", "TMRIF"}); }

std::string Timer0EnableName(Compiler& c) {
  const std::string name = FirstBit(c, {"TMR0IE", "T0IE", "TMRIE"});
  return name.empty() ? "T0IE" : name;
}

std::string Timer0Register(Compiler& c) {
  SymbolLookupContext lookup = c.Lookup();
  return FindRegisterSymbol(lookup, "tmr0L") ? "TMR0L" : "TMR0";
}

}  // namespace veldrano::compiler
