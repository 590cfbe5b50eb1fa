/*
 * Decides which interrupt handlers of InterruptTable the interrupt routine calls or tests, and at
 * which priority. Flags are compared as device bits, so two names of one bit count as one flag.
 * For unticked flags EnableBitsTheProgramSets searches the written program for lines that may set
 * the enable bit; SubOfFlagRuns and UnplacedEnableOf answer from programEnables and
 * programEnableUnplaced, which must hold such results beforehand. The symbol lookups leave their
 * hit in the model's FoundRegister, and nothing here puts the former value back.
 */
#include "veldrano/compiler/core/handler_flags.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/bank_rules.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/instruction_table.h"
#include "veldrano/compiler/core/line_tokenizers.h"
#include "veldrano/compiler/core/read_written_program.h"
#include "veldrano/compiler/core/port_change_names.h"
#include "veldrano/project/device/device_family.h"
#include "veldrano/project/device/symbol_lookup.h"

namespace veldrano::compiler {

namespace {

// The place of a flag's enable bit; nullopt when the device has none.
std::optional<DataPlace> EnablePlace(const RegisterMapView& map, const std::string& flag) {
  // A flag TMR1IF asks the map for TMR1IE; without a name to ask for, or a bitOf function to ask,
  // there is no place.
  const std::string enable = FlagEnableBit(vb::UCase(flag));
  if (enable.empty() || !map.bitOf) return std::nullopt;
  return map.bitOf(enable);
}

// Whether a source line names a file pointer or an indirect register (FSR
// = ch, INDF0 = .1): its writes through the pointer are the user's own.
bool NamesFilePointer(Compiler& c, long line, CoreWidth core) {
  std::string text = c.SourceLine(line);
  c.DropSourceLines();
  LineTokenList tokens(kLineTokenCount);
  SplitLine(text, tokens);
  return std::any_of(tokens.begin(), tokens.end(),
                     [core](const std::string& t) { return IsFilePointerName(core, vb::UCase(t)); });
}

}  // namespace

// Equal names match without a lookup, so they match even when the device has no such bit;
// different names need both to be found.
bool SameHandlerFlag(Compiler& c, const std::string& a, const std::string& b) {
  if (vb::UCase(a) == vb::UCase(b)) return true;
  SymbolLookupContext lookup = c.Lookup();
  if (!FindBitSymbol(lookup, a, "")) return false;
  // Copied, not referenced: the second FindBitSymbol writes its hit into the same FoundRegister,
  // and a reference would compare that hit with itself.
  const FoundRegister first = c.model.device.FoundRegister;
  if (!FindBitSymbol(lookup, b, "")) return false;
  const FoundRegister& second = c.model.device.FoundRegister;
  return first.Bank == second.Bank && first.Address == second.Address && first.Bit == second.Bit;
}

bool IsUsbFlagHandler(const std::string& name) { return vb::UCase(name) == "USBIF"; }

bool HandlerIsCalled(Compiler& c, std::size_t slot) {
  const std::string& name = c.records.InterruptTable.at(slot);
  // Slot 0 is the COUNT counters' only.
  if (slot == 0 || name == "USB_Service" || IsUsbFlagHandler(name)) return true;
  // The sign is checked before the cast, since -1 as size_t would be a huge slot number.
  if (c.onTimerSlot >= 0 && static_cast<std::size_t>(c.onTimerSlot) == slot) return true;
  return FlagIsTicked(c, name);
}

bool FlagIsTicked(Compiler& c, const std::string& flag) {
  const ProjectModel& m = c.model;
  for (std::size_t i = 0; i < m.InterruptFlagBits.size() && i < m.InterruptEnabled.size(); ++i)
    if (m.InterruptEnabled[i] == 1 && !m.InterruptFlagBits[i].empty() &&
        SameHandlerFlag(c, RaisedFlag(c, m.InterruptFlagBits[i]), flag))
      return true;
  return false;
}

bool FlagIsLowPriority(Compiler& c, const std::string& flag) {
  const ProjectModel& m = c.model;
  // The priority bit's name is derived from the flag's spelling, so its lookup can fail for one
  // name of a flag and succeed for the other; the loop below therefore tries both spellings.
  const auto hasPriorityBit = [&c](const std::string& name) {
    SymbolLookupContext lookup = c.Lookup();
    return !name.empty() && FindBitSymbol(lookup, FlagPriorityBit(vb::UCase(name)), "");
  };
  for (std::size_t i = 0; i < m.InterruptFlagBits.size() && i < m.InterruptLowPriority.size(); ++i)
    if (m.InterruptLowPriority[i] == 1 && !m.InterruptFlagBits[i].empty() &&
        SameHandlerFlag(c, m.InterruptFlagBits[i], flag) &&
        (hasPriorityBit(m.InterruptFlagBits[i]) || hasPriorityBit(flag)))
      return true;
  return false;
}

std::string FlagPriorityBit(const std::string& flag) {
  if (flag.empty()) return flag;
  return flag.substr(0, flag.size() - 1) + 'P';
}

bool SubOfFlagRuns(Compiler& c, const std::string& flag) {
  if (FlagIsTicked(c, flag)) return true;
  const std::optional<DataPlace> place = EnablePlace(DeviceRegisterMap(c), flag);
  // An unplaced write counts for each flag that has an enable bit, so the answer leans towards
  // running the SUB; a flag without such a bit runs only when ticked.
  return place && (c.programEnables.contains({place->address, place->bit}) || c.programEnableUnplaced >= 0);
}

std::optional<long> UnplacedEnableOf(Compiler& c, const std::string& flag) {
  if (c.programEnableUnplaced < 0 || FlagIsTicked(c, flag)) return std::nullopt;
  const std::optional<DataPlace> place = EnablePlace(DeviceRegisterMap(c), flag);
  if (!place || c.programEnables.contains({place->address, place->bit})) return std::nullopt;
  return c.programEnableUnplaced;
}

std::set<std::pair<long, int>> EnableBitsTheProgramSets(Compiler& c, long* unplaced) {
  if (unplaced) *unplaced = -1;
  std::set<std::pair<long, int>> set;
  const std::vector<std::string>& table = c.records.InterruptTable;
  const RegisterMapView map = DeviceRegisterMap(c);
  std::vector<DataPlace> wanted;
  for (const std::string& handler : table) {
    if (handler.empty() || FlagIsTicked(c, handler)) continue;
    if (const std::optional<DataPlace> place = EnablePlace(map, handler)) wanted.push_back(*place);
  }
  // When no unticked handler has an enable bit there is nothing to look for, and the program is
  // not read.
  if (wanted.empty()) return set;
  const std::shared_ptr<const WrittenProgram> reading = ReadWrittenProgram(c);
  const WrittenProgram& program = *reading;
  const CoreWidth core = program.Core();
  std::map<long, bool> pointerLines;  // the source lines that name a file pointer
  const auto namesPointer = [&](long origin) {
    // emplace adds an entry only for a line not met before, so NamesFilePointer splits a source
    // line once, however many generated lines came from it.
    const auto [known, added] = pointerLines.emplace(origin, false);
    if (added) known->second = NamesFilePointer(c, origin, core);
    return known->second;
  };
  for (std::size_t line = 0; line < program.Size(); ++line) {
    const long origin = c.asmOrigins.At(line);
    if (origin < 0) continue;
    // A write the reader cannot place, that may set a bit, on a line of the
    // user's own text (an ASM line, the macros it uses, a BASIC line that
    // names a file pointer) may set each; the compiler's code writes
    // through its pointers into its own variables.
    const bool user = c.asmOrigins.UserText(line) || namesPointer(origin);
    // A placed write goes into the set; an unplaced one on the user's text records its source line
    // once, the first in program order, and adds no bit. A caller that passes no pointer learns
    // nothing of such writes.
    for (const DataPlace& place : wanted) {
      if (program.MaySetWherePlaced(line, place)) set.insert({place.address, place.bit});
      else if (user && unplaced && *unplaced < 0 && program.MaySet(line, place)) *unplaced = origin;
    }
  }
  return set;
}

std::string FlagEnableBit(const std::string& flag) {
  if (flag.empty()) return flag;
  return flag.substr(0, flag.size() - 1) + 'E';
}

std::string ServedEnableBit(Compiler& c, std::size_t slot) {
  const std::string& name = c.records.InterruptTable.at(slot);
  // The handlers whose interrupts the compiler enables itself (the counters,
  // the USB firmware, ON TIMER) keep their timing: no test beside the flag.
  if (slot == 0 || name == "USB_Service" || (c.onTimerSlot >= 0 && static_cast<std::size_t>(c.onTimerSlot) == slot))
    return {};
  const std::string flag = vb::UCase(name);
  // The flag must end in F, and both it and its E bit must be known to the device; TMR1IF then
  // gives TMR1IE, and a name that fails a step gives an empty text.
  if (flag.empty() || flag.back() != 'F') return {};
  SymbolLookupContext lookup = c.Lookup();
  if (!FindBitSymbol(lookup, flag, "")) return {};
  const std::string enable = FlagEnableBit(flag);
  return FindBitSymbol(lookup, enable, "") ? enable : std::string();
}

bool HandlerIsServed(Compiler& c, std::size_t slot) {
  return HandlerIsCalled(c, slot) || !ServedEnableBit(c, slot).empty();
}

bool HasCalledHandler(Compiler& c, const std::string& flag) {
  const std::vector<std::string>& table = c.records.InterruptTable;
  for (std::size_t slot = 0; slot < table.size(); ++slot)
    if (!table[slot].empty() && SameHandlerFlag(c, table[slot], flag) && HandlerIsCalled(c, slot)) return true;
  return false;
}

}  // namespace veldrano::compiler
