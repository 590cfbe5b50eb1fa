#include "veldrano/compiler/core/handler_flags.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/line_tokenizers.h"
#include "veldrano/compiler/core/port_change_names.h"
#include "veldrano/project/device/symbol_lookup.h"

namespace veldrano::compiler {

namespace {

bool IsNameCharacter(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; }

// Whether the token at `at` may set the enable bit: it holds one of the
// bit's names (T0IE = 1, INTCON.T0IE), or its register with the bit's
// number after it (INTCON.5; INTCON,5 in ASM), or with no bit after it
// (INTCON = 0xA0, movwf INTCON): a write of the whole register may set it.
bool NamesEnableBit(Compiler& c, const LineTokenList& tokens, std::size_t at, const std::string& enable,
                    const FoundRegister& bit) {
  const std::string& token = tokens[at];
  for (std::size_t k = 0; k < token.size();) {
    if (!IsNameCharacter(token[k])) {
      ++k;
      continue;
    }
    const std::size_t end = std::find_if_not(token.begin() + static_cast<long>(k), token.end(), IsNameCharacter) -
                            token.begin();
    const std::string name = token.substr(k, end - k);
    k = end;
    if (vb::UCase(name).back() == 'E' && SameHandlerFlag(c, name, enable)) return true;
    SymbolLookupContext lookup = c.Lookup();
    if (!FindRegisterSymbol(lookup, name)) continue;
    const FoundRegister& found = c.model.device.FoundRegister;
    if (found.Bank != bit.Bank || found.Address != bit.Address) continue;
    // The bit after the register: in its token after a dot, else the next token.
    std::string selector;
    if (end < token.size() && token[end] == '.') {
      const std::size_t stop = std::find_if_not(token.begin() + static_cast<long>(end) + 1, token.end(),
                                                IsNameCharacter) - token.begin();
      selector = token.substr(end + 1, stop - end - 1);
    } else if (k == name.size() && end == token.size() && at + 1 < tokens.size()) {
      selector = tokens[at + 1];
    }
    // A bit number is compared as written, leading zeros aside.
    const auto isDigit = [](char ch) { return ch >= '0' && ch <= '9'; };
    if (!selector.empty() && std::all_of(selector.begin(), selector.end(), isDigit)) {
      const std::size_t digits = std::min(selector.find_first_not_of('0'), selector.size() - 1);
      if (selector.substr(digits) == std::to_string(bit.Bit)) return true;
      continue;
    }
    // Another bit by its name is judged as a name of its own.
    if (!selector.empty() && FindBitSymbol(lookup, selector, name)) continue;
    return true;
  }
  return false;
}

}  // namespace

bool SameHandlerFlag(Compiler& c, const std::string& a, const std::string& b) {
  if (vb::UCase(a) == vb::UCase(b)) return true;
  SymbolLookupContext lookup = c.Lookup();
  if (!FindBitSymbol(lookup, a, "")) return false;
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
  for (std::size_t i = 0; i < m.InterruptFlagBits.size() && i < m.InterruptLowPriority.size(); ++i)
    if (m.InterruptLowPriority[i] == 1 && !m.InterruptFlagBits[i].empty() &&
        SameHandlerFlag(c, m.InterruptFlagBits[i], flag))
      return true;
  return false;
}

bool SubOfFlagRuns(Compiler& c, const std::string& flag) {
  if (FlagIsTicked(c, flag)) return true;
  const std::string enable = FlagEnableBit(vb::UCase(flag));
  if (enable.empty()) return false;
  SymbolLookupContext lookup = c.Lookup();
  if (!FindBitSymbol(lookup, enable, "")) return false;
  const FoundRegister bit = c.model.device.FoundRegister;
  for (long i = 0; i < c.EditorLineCount(); ++i) {
    std::string line = c.EditorLine(i);
    LineTokenList tokens;
    SplitLine(line, tokens);
    if (!tokens.empty() && tokens[0].starts_with('\'')) continue;  // a comment line
    for (std::size_t t = 0; t < tokens.size(); ++t)
      if (!tokens[t].starts_with('"') && NamesEnableBit(c, tokens, t, enable, bit)) return true;
  }
  return false;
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
