#include "veldrano/compiler/compile/shared_writes.h"

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <utility>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/compile/interrupt_service.h"
#include "veldrano/compiler/compile/statement_table.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/device_family.h"
#include "veldrano/compiler/expr/timed_code.h"
#include "veldrano/compiler/skeleton/interrupt_section.h"

namespace veldrano::compiler {
namespace {

enum class ContextPart { TablePointer, Product, Eeprom, Adc };

// The registers whose value code carries from one instruction to a later
// one, by the part of the chip that uses them. The interrupt routines save
// and restore the registers of a shared group that the device has; an A/D
// conversion cannot be given back once a handler has started its own, so
// shared conversions hold interrupts instead.
struct ContextGroup {
  ContextPart part;
  std::array<std::string_view, 6> registers;
};

constexpr std::array<ContextGroup, 4> kGroups = {{
    {ContextPart::TablePointer, {"TBLPTRL", "TBLPTRH", "TBLPTRU", "TABLAT"}},
    {ContextPart::Product, {"PRODL", "PRODH"}},
    {ContextPart::Eeprom, {"EEADR", "EEADRL", "EEADRH", "EEDATA", "EEDATL", "EEDATH"}},
    {ContextPart::Adc, {"ADCON0"}},
}};

// A macro's definition nests no deeper than this.
constexpr int kMacroDepth = 8;

// The written program read once: each line's parts, the labels and the
// macros' bodies.
class ProgramText {
 public:
  ProgramText(const std::vector<std::string>& lines, CoreWidth core) : core_(core) {
    std::optional<std::string> macro;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      statements_.push_back(ParseAsmStatement(lines[i]));
      const AsmStatement& s = statements_.back();
      if (macro) {
        if (s.mnemonic == "ENDM") macro.reset();
        else macros_[*macro].push_back(i);
        continue;
      }
      if (s.label.empty()) continue;
      if (s.mnemonic == "MACRO") macro = vb::UCase(s.label);
      else labels_.emplace(vb::UCase(s.label), i);
    }
  }

  std::size_t Size() const { return statements_.size(); }
  const AsmStatement& At(std::size_t line) const { return statements_[line]; }

  Flow FlowOf(std::size_t line) const {
    const std::optional<InstructionKind> kind = KindOf(core_, statements_[line].mnemonic);
    return kind ? kind->flow : Flow::Next;
  }

  // The line of a jump's or call's target label; nullopt for another operand.
  std::optional<std::size_t> Target(std::size_t line) const {
    const AsmStatement& s = statements_[line];
    if (s.operands.empty()) return std::nullopt;
    const auto found = labels_.find(vb::UCase(s.operands.front()));
    if (found == labels_.end()) return std::nullopt;
    return found->second;
  }

  // The registers a line writes: its instruction's, or the lines of the
  // macro it invokes.
  void AddWrites(std::size_t line, std::set<std::string>& out, int depth = 0) const {
    const AsmStatement& s = statements_[line];
    if (s.mnemonic.empty()) return;
    if (const auto macro = macros_.find(s.mnemonic); macro != macros_.end()) {
      if (depth < kMacroDepth)
        for (const std::size_t body : macro->second) AddWrites(body, out, depth + 1);
      return;
    }
    const RegisterWrite written = WrittenRegister(core_, s.mnemonic, s.operands);
    if (written.kind != WriteKind::None && !written.name.empty()) out.insert(written.name);
    if (written.bit >= 0 && !written.name.empty()) out.insert(written.name + "," + std::to_string(written.bit));
    for (std::string& name : ImpliedWrites(core_, s.mnemonic, s.operands)) out.insert(std::move(name));
  }

 private:
  CoreWidth core_;
  std::vector<AsmStatement> statements_;
  std::map<std::string, std::size_t> labels_;
  std::map<std::string, std::vector<std::size_t>> macros_;
};

// The writes of a routine the program calls: every line a run from its
// label may reach before it returns.
void AddRoutineWrites(const ProgramText& text, std::size_t label, std::set<std::size_t>& seen,
                      std::set<std::string>& out) {
  std::vector<std::size_t> todo = {label};
  while (!todo.empty()) {
    const std::size_t line = todo.back();
    todo.pop_back();
    if (line >= text.Size() || !seen.insert(line).second) continue;
    text.AddWrites(line, out);
    if (text.At(line).mnemonic == "END") continue;
    const Flow flow = text.FlowOf(line);
    const std::optional<std::size_t> target = text.Target(line);
    if (flow != Flow::Return && (flow != Flow::Jump || !target)) todo.push_back(line + 1);
    if ((flow == Flow::Jump || flow == Flow::Branch || flow == Flow::Call) && target) todo.push_back(*target);
    // A skip also goes on past the instruction it skips.
    if (flow == Flow::Skip) {
      std::size_t skipped = line + 1;
      while (skipped < text.Size() && text.At(skipped).mnemonic.empty()) ++skipped;
      todo.push_back(skipped + 1);
    }
  }
}

}  // namespace

ProgramWrites WritesOf(const std::vector<std::string>& lines, CoreWidth core,
                       const std::function<bool(std::size_t)>& statement, const CycleCounter& count) {
  const ProgramText text(lines, core);
  ProgramWrites writes;
  std::set<std::size_t> interrupt;
  for (const auto& [marker, side] : {std::pair{kHighVectorMarker, &writes.high}, std::pair{kLowVectorMarker, &writes.low}}) {
    const InterruptService service = LongestInterruptService(lines, marker, count);
    interrupt.insert(service.reached.begin(), service.reached.end());
    for (const std::size_t line : service.reached)
      if (line < text.Size()) text.AddWrites(line, *side);
  }
  // The statements' own lines, not the skeleton's start-up: their jumps stay
  // among them, their calls go into routines.
  std::set<std::size_t> routines;
  for (std::size_t line = 0; line < text.Size(); ++line) {
    if (!statement(line) || interrupt.contains(line)) continue;
    text.AddWrites(line, writes.main);
    if (text.FlowOf(line) != Flow::Call) continue;
    if (const std::optional<std::size_t> target = text.Target(line))
      AddRoutineWrites(text, *target, routines, writes.main);
  }
  return writes;
}

HandlerContext SharedContextOf(const ProgramWrites& writes, const std::function<bool(std::string_view)>& has) {
  HandlerContext context;
  std::set<std::string> interrupted = writes.low;
  interrupted.insert(writes.main.begin(), writes.main.end());
  // Each routine beside the code it can interrupt.
  const std::pair<const std::set<std::string>*, const std::set<std::string>*> pairs[] = {
      {&writes.high, &interrupted}, {&writes.low, &writes.main}};
  std::vector<std::string>* savedBy[] = {&context.saved, &context.savedLow};
  for (std::size_t routine = 0; routine < std::size(pairs); ++routine)
    for (const ContextGroup& group : kGroups) {
      const auto writtenBy = [&group](const std::set<std::string>& side) {
        for (const std::string_view name : group.registers)
          if (!name.empty() && side.contains(std::string(name))) return true;
        return false;
      };
      if (!writtenBy(*pairs[routine].first) || !writtenBy(*pairs[routine].second)) continue;
      if (group.part == ContextPart::Adc) {
        context.adc = true;
        continue;
      }
      for (const std::string_view name : group.registers)
        if (!name.empty() && has(name)) savedBy[routine]->emplace_back(name);
      if (group.part == ContextPart::Eeprom) context.eeprom = true;
    }
  return context;
}

void AddGivenBackBits(const ProgramWrites& writes, const std::vector<NamedBit>& results, const RegisterPlace& place,
                      HandlerContext& context) {
  const auto writesBit = [&place](const std::set<std::string>& side, const NamedBit& wanted) {
    for (const std::string& written : side) {
      const std::size_t comma = written.rfind(',');
      if (comma == std::string::npos || written.substr(comma + 1) != std::to_string(wanted.bit)) continue;
      const std::optional<std::pair<int, int>> at = place(std::string_view(written).substr(0, comma));
      if (at && at->first == wanted.bank && at->second == wanted.address) return true;
    }
    return false;
  };
  for (const NamedBit& bit : results) {
    const bool main = writesBit(writes.main, bit);
    const bool low = writesBit(writes.low, bit);
    if (writesBit(writes.high, bit) && (low || main)) context.givenBack.push_back(bit.name);
    if (low && main) context.givenBackLow.push_back(bit.name);
  }
}

HandlerContext FindHandlerContext(Compiler& c) {
  const std::vector<std::string> lines = c.io.asmText.CopyAll();
  const CoreWidth core = IsQor18Device(c.model.DeviceName) ? CoreWidth::Bits16 : CoreWidth::Bits14;
  const ProgramWrites writes = WritesOf(
      lines, core, [&c](std::size_t line) { return c.asmOrigins.At(line) >= 0; }, CyclesOf(c, lines));
  HandlerContext context = SharedContextOf(writes, [&c](std::string_view name) {
    SymbolLookupContext lookup = c.Lookup();
    return FindRegisterSymbol(lookup, std::string(name));
  });
  std::vector<NamedBit> results;
  for (const std::string& name : DeclaredResultBits()) {
    SymbolLookupContext lookup = c.Lookup();
    if (!FindBitSymbol(lookup, name, "")) continue;
    const FoundRegister& found = c.model.device.FoundRegister;
    results.push_back({name, found.Bank, found.Address, found.Bit});
  }
  AddGivenBackBits(
      writes, results,
      [&c](std::string_view name) -> std::optional<std::pair<int, int>> {
        SymbolLookupContext lookup = c.Lookup();
        if (!FindRegisterSymbol(lookup, std::string(name))) return std::nullopt;
        const FoundRegister& found = c.model.device.FoundRegister;
        return std::pair{static_cast<int>(found.Bank), static_cast<int>(found.Address)};
      },
      context);
  return context;
}

}  // namespace veldrano::compiler
