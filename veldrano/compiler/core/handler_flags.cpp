#include "veldrano/compiler/core/handler_flags.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/base/token_literal.h"
#include "veldrano/compiler/core/asm_lines.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/asm_words.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/instruction_table.h"
#include "veldrano/compiler/core/label_lines.h"
#include "veldrano/compiler/core/line_tokenizers.h"
#include "veldrano/compiler/core/port_change_names.h"
#include "veldrano/project/device/device_family.h"
#include "veldrano/project/device/symbol_lookup.h"

namespace veldrano::compiler {

namespace {

bool IsNameCharacter(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; }

// An interrupt's enable bit: its name and where the device keeps it.
struct EnableBit {
  std::string name;
  FoundRegister place;
};

// What a text names of the enable bit: the bit, by one of its names or by
// its register with the bit after a dot (INTCON.5, INTCON.T0IE), or the
// whole register (INTCON).
enum class Reach { None, Bit, Register };

Reach ReachOf(Compiler& c, std::string_view text, const EnableBit& e) {
  for (std::size_t k = 0; k < text.size();) {
    if (!IsNameCharacter(text[k])) {
      ++k;
      continue;
    }
    const std::size_t end = std::find_if_not(text.begin() + static_cast<long>(k), text.end(), IsNameCharacter) -
                            text.begin();
    const std::string name(text.substr(k, end - k));
    k = end;
    if (vb::UCase(name).back() == 'E' && SameHandlerFlag(c, name, e.name)) return Reach::Bit;
    SymbolLookupContext lookup = c.Lookup();
    if (!FindRegisterSymbol(lookup, name)) continue;
    const FoundRegister& found = c.model.device.FoundRegister;
    if (found.Bank != e.place.Bank || found.Address != e.place.Address) continue;
    if (end >= text.size() || text[end] != '.') return Reach::Register;
    const std::size_t stop = std::find_if_not(text.begin() + static_cast<long>(end) + 1, text.end(),
                                              IsNameCharacter) - text.begin();
    const std::string selector(text.substr(end + 1, stop - end - 1));
    // A bit number is compared as written, leading zeros aside; another bit
    // by its name is judged as a name of its own.
    const auto isDigit = [](char ch) { return ch >= '0' && ch <= '9'; };
    if (!selector.empty() && std::all_of(selector.begin(), selector.end(), isDigit)) {
      const std::size_t digits = std::min(selector.find_first_not_of('0'), selector.size() - 1);
      if (selector.substr(digits) == std::to_string(e.place.Bit)) return Reach::Bit;
    }
  }
  return Reach::None;
}

// The words that begin a condition, which reads what it names.
constexpr std::string_view kConditionWords[] = {"IF", "ELSEIF", "WHILE", "UNTIL", "DO", "LOOP", "SELECT", "CASE"};

// The words whose operand is a label: a label named as a register or a bit
// names neither.
constexpr std::string_view kJumpWords[] = {"GOTO", "CALL"};

// Whether `word`, in any case, is one of `words`.
bool WordAmong(const std::string& word, std::span<const std::string_view> words) {
  const std::string upper = vb::UCase(word);
  return std::find(words.begin(), words.end(), upper) != words.end();
}

// Whether a statement of a BASIC line, its words from `first` to `last`, may
// set the enable bit: the target of an assignment that names it, unless the
// value is a number that leaves it clear, or an operand of another
// statement, OFF (which clears) and a jump's label aside. A condition and
// the value of an assignment only read it.
bool StatementMaySet(Compiler& c, const LineTokenList& tokens, std::size_t first, std::size_t last,
                     const EnableBit& e) {
  const std::string& word = tokens[first];
  if (WordAmong(word, kConditionWords) || WordAmong(word, kJumpWords) || vb::UCase(word) == "OFF") return false;
  std::string text;
  for (std::size_t t = first; t < last; ++t)
    if (!tokens[t].starts_with('"')) text += tokens[t] + ' ';
  const std::size_t equals = text.find('=');
  const Reach reach = ReachOf(c, std::string_view(text).substr(0, equals), e);
  if (reach == Reach::None) return false;
  if (equals == std::string::npos) return true;
  const std::optional<int64_t> value = ReadLiteral(vb::Trim(text.substr(equals + 1))).Number();
  if (!value) return true;
  return reach == Reach::Bit ? *value != 0 : ((*value >> e.place.Bit) & 1) != 0;
}

// The instruction of an ASM line as the assembler reads it: a label before
// it (lbl:, lbl:bsf, or a word that is no instruction) is passed over.
AsmStatement AsmInstruction(CoreWidth core, std::string_view text) {
  LineTokenList words(kLineTokenCount);
  SplitAsmStatement(std::string(text), words);
  if (const std::size_t colon = words[0].find(':'); colon < words[0].find_first_of(" \t")) {
    SplitAsmStatement(words[0].substr(colon + 1), words);
  } else if (!words[1].empty() && !KindOf(core, words[1])) {
    SplitAsmStatement(std::string(words[2]), words);
  }
  if (words[1].empty()) {  // a word alone: an instruction without operands
    words[1] = words[2];
    words[2].clear();
  }
  return ParseAsmStatement("\t" + words[1] + "\t" + words[2]);
}

// Whether an ASM line may set the enable bit: it sets the bit, toggles it,
// or writes its register whole (clrf aside), the register named or given by
// its address, which the bank bits complete; or it takes the register's
// name as a literal (movlw INTCON, lfsr 0,INTCON), for a pointer to reach it.
bool AsmLineMaySet(Compiler& c, std::string_view text, const EnableBit& e) {
  const bool qor18 = IsQor18Device(c.model.DeviceName);
  const CoreWidth core = qor18 ? CoreWidth::Bits16 : CoreWidth::Bits14;
  const AsmStatement statement = AsmInstruction(core, text);
  const std::optional<InstructionKind> kind = KindOf(core, statement.mnemonic);
  if (!kind) return false;
  if (kind->layout == OperandLayout::Literal || kind->layout == OperandLayout::FsrLiteral)
    return ReachOf(c, statement.operands.empty() ? std::string_view() : statement.operands.back(), e) ==
           Reach::Register;
  const RegisterWrite w = WrittenRegister(core, statement.mnemonic, statement.operands);
  if (w.kind == WriteKind::None || w.kind == WriteKind::BitClear || statement.mnemonic == "CLRF") return false;
  SymbolLookupContext lookup = c.Lookup();
  if (const std::optional<long> address = AssemblerNumber(w.file)) {
    if ((*address & (qor18 ? 0xFF : 0x7F)) != e.place.Address) return false;
  } else if (ReachOf(c, w.file, e) == Reach::None) {
    return false;
  }
  if (w.kind == WriteKind::Whole) return true;
  // A bit set or toggled: the bit by its number, or by its name.
  if (w.bit >= 0) return w.bit == e.place.Bit;
  if (statement.operands.size() < 2) return false;  // no bit: the assembler refuses the line
  if (!FindBitSymbol(lookup, std::string(TrimBlanks(statement.operands[1])), "")) return true;
  return c.model.device.FoundRegister.Bit == e.place.Bit;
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

namespace {

// Whether a line of the source may set the enable bit of the flag.
bool FlagEnabledBySource(Compiler& c, const std::string& flag) {
  EnableBit e{FlagEnableBit(vb::UCase(flag)), {}};
  if (e.name.empty()) return false;
  SymbolLookupContext lookup = c.Lookup();
  if (!FindBitSymbol(lookup, e.name, "")) return false;
  e.place = c.model.device.FoundRegister;
  for (long i = 0; i < c.EditorLineCount(); ++i) {
    std::string line = c.EditorLine(i);
    if (IsAsmLine(line)) {
      if (AsmLineMaySet(c, AsmLineText(line), e)) return true;
      continue;
    }
    LineTokenList tokens;
    SplitLine(line, tokens);
    if (!tokens.empty() && tokens[0].starts_with('\'')) continue;  // a comment line
    // A label line: only the statement the compile keeps after the label.
    if (!tokens.empty() && tokens[0].ends_with(':')) {
      line = StatementAfterLabel(line);
      if (line.empty()) continue;
      tokens.clear();
      SplitLine(line, tokens);
    }
    // Statements follow one another after THEN and ELSE; an ASM statement
    // there takes the rest of the line.
    for (std::size_t first = 0; first < tokens.size();) {
      if (first > 0 && IsAsmLine(tokens[first])) {
        if (const std::optional<std::string_view> text = AsmStatementText(line); text && AsmLineMaySet(c, *text, e))
          return true;
        break;
      }
      std::size_t last = first;
      while (last < tokens.size() && !tokens[last].empty() && vb::UCase(tokens[last]) != "THEN" &&
             vb::UCase(tokens[last]) != "ELSE")
        ++last;
      if (last > first && StatementMaySet(c, tokens, first, last, e)) return true;
      first = last + 1;
    }
  }
  return false;
}

}  // namespace

bool SubOfFlagRuns(Compiler& c, const std::string& flag) {
  if (FlagIsTicked(c, flag)) return true;
  const auto [known, added] = c.subOfFlagRuns.try_emplace(vb::UCase(flag), false);
  if (added) known->second = FlagEnabledBySource(c, flag);
  return known->second;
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
