#include "veldrano/compiler/compile/shared_writes.h"

#include <array>
#include <cstddef>
#include <optional>
#include <set>
#include <utility>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/compile/interrupt_service.h"
#include "veldrano/compiler/core/read_written_program.h"
#include "veldrano/compiler/compile/statement_table.h"
#include "veldrano/compiler/core/bank_rules.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/device_family.h"
#include "veldrano/compiler/expr/timed_code.h"
#include "veldrano/compiler/skeleton/interrupt_section.h"

namespace veldrano::compiler {
namespace {

enum class ContextPart { TablePointer, Product, Eeprom, Adc, Transfers, Rc5Frame, SerialLine, ProgramLatch };

// The registers whose value code carries from one instruction to a later
// one, by the part of the chip that uses them. The interrupt routines save
// and restore the registers of a shared group that the device has; an A/D
// conversion or an I2C or SPI transfer cannot be given back once a handler
// has started its own, so shared ones hold interrupts instead.
// The 14-bit core's routine saves PCLATH with W and STATUS whatever the
// program writes; the 18 series' saves neither latch of the program counter.
struct ContextGroup {
  ContextPart part;
  std::array<std::string_view, 6> registers;
  bool qor18Only = false;
};

constexpr std::array<ContextGroup, 8> kGroups = {{
    {ContextPart::TablePointer, {"TBLPTRL", "TBLPTRH", "TBLPTRU", "TABLAT"}},
    {ContextPart::Product, {"PRODL", "PRODH"}},
    {ContextPart::Eeprom, {"EEADR", "EEADRL", "EEADRH", "EEDATA", "EEDATL", "EEDATH"}},
    {ContextPart::Adc, {"ADCON0"}},
    {ContextPart::Transfers, {"SSPBUF", "SSPCON2", "WREG_I2C_ADDR", "WREG_I2C_DATA"}},
    {ContextPart::Rc5Frame, {"RC5_CODE", "RC5_ADDR"}},
    // The software USART's byte, loaded before its routine holds interrupts.
    {ContextPart::SerialLine, {"REG232"}},
    {ContextPart::ProgramLatch, {"PCLATH", "PCLATU"}, true},
}};

}  // namespace

ProgramWrites WritesOf(const WrittenProgram& program, const std::function<bool(std::size_t)>& statement,
                       const CycleCounter& count, const std::function<bool(std::size_t)>& placesOwn) {
  ProgramWrites writes;
  const auto unknown = [&](std::size_t line) {
    return program.WritesUnknown(line) && (!placesOwn || !placesOwn(line));
  };
  std::set<std::size_t> interrupt;
  const struct {
    std::string_view marker;
    std::set<std::string>* names;
    std::set<DataPlace>* bits;
    bool* unknown;
  } vectors[] = {{kHighVectorMarker, &writes.high, &writes.highBits, &writes.highUnknown},
                 {kLowVectorMarker, &writes.low, &writes.lowBits, &writes.lowUnknown}};
  for (const auto& side : vectors) {
    const InterruptService service = LongestInterruptService(program, side.marker, count);
    interrupt.insert(service.reached.begin(), service.reached.end());
    for (const std::size_t line : service.reached) {
      if (line >= program.Size()) continue;
      program.AddWrittenNames(line, *side.names);
      program.AddWrittenBits(line, *side.bits);
      *side.unknown = *side.unknown || unknown(line);
    }
  }
  // The statements' own lines, not the skeleton's start-up: their jumps stay
  // among them, their calls (and those of the macros they use) go into
  // routines.
  std::set<std::size_t> routines;
  for (std::size_t line = 0; line < program.Size(); ++line) {
    if (!statement(line) || interrupt.contains(line)) continue;
    program.AddWrittenNames(line, writes.main);
    program.AddWrittenBits(line, writes.mainBits);
    writes.mainUnknown = writes.mainUnknown || unknown(line);
    for (const std::size_t called : program.CallsInMacro(line)) program.AddReached(called, routines);
    for (const std::size_t to : program.JumpsOutOfMacro(line)) program.AddReached(to, routines);
    if (program.FlowOf(line) != Flow::Call) continue;
    if (const std::optional<std::size_t> target = program.Target(line)) program.AddReached(*target, routines);
  }
  for (const std::size_t line : routines) {
    program.AddWrittenNames(line, writes.main);
    program.AddWrittenBits(line, writes.mainBits);
    writes.mainUnknown = writes.mainUnknown || unknown(line);
  }
  return writes;
}

HandlerContext SharedContextOf(const ProgramWrites& writes, CoreWidth core,
                               const std::function<bool(std::string_view)>& has) {
  HandlerContext context;
  std::set<std::string> interrupted = writes.low;
  interrupted.insert(writes.main.begin(), writes.main.end());
  // Each routine beside the code it can interrupt, and whether each side
  // writes where the reader cannot place it.
  const std::pair<const std::set<std::string>*, const std::set<std::string>*> pairs[] = {
      {&writes.high, &interrupted}, {&writes.low, &writes.main}};
  const std::pair<bool, bool> unknown[] = {{writes.highUnknown, writes.lowUnknown || writes.mainUnknown},
                                           {writes.lowUnknown, writes.mainUnknown}};
  std::vector<std::string>* savedBy[] = {&context.saved, &context.savedLow};
  for (std::size_t routine = 0; routine < std::size(pairs); ++routine)
    for (const ContextGroup& group : kGroups) {
      if (group.qor18Only && core != CoreWidth::Bits16) continue;
      const auto writtenBy = [&group](const std::set<std::string>& side, bool anywhere) {
        if (anywhere) return true;
        for (const std::string_view name : group.registers)
          if (!name.empty() && side.contains(std::string(name))) return true;
        return false;
      };
      if (!writtenBy(*pairs[routine].first, unknown[routine].first) ||
          !writtenBy(*pairs[routine].second, unknown[routine].second))
        continue;
      if (group.part == ContextPart::Adc) {
        context.adc = true;
        continue;
      }
      if (group.part == ContextPart::Transfers) {
        context.transfers = true;
        continue;
      }
      if (group.part == ContextPart::Rc5Frame) {
        context.rc5Sends = true;
        continue;
      }
      for (const std::string_view name : group.registers)
        if (!name.empty() && has(name)) savedBy[routine]->emplace_back(name);
      if (group.part == ContextPart::Eeprom) context.eeprom = true;
    }
  return context;
}

void AddGivenBackBits(const ProgramWrites& writes, const std::vector<NamedBit>& results, HandlerContext& context) {
  for (const NamedBit& bit : results) {
    const bool main = writes.mainUnknown || writes.mainBits.contains(bit.place);
    const bool low = writes.lowUnknown || writes.lowBits.contains(bit.place);
    const bool high = writes.highUnknown || writes.highBits.contains(bit.place);
    if (high && (low || main)) context.givenBack.push_back(bit.name);
    if (low && main) context.givenBackLow.push_back(bit.name);
  }
}

HandlerContext FindHandlerContext(Compiler& c) {
  const CoreWidth core = IsQor18Device(c.model.DeviceName) ? CoreWidth::Bits16 : CoreWidth::Bits14;
  const std::shared_ptr<const WrittenProgram> reading = ReadWrittenProgram(c);
  const WrittenProgram& program = *reading;
  const ProgramWrites writes = WritesOf(
      program, [&c](std::size_t line) { return c.asmOrigins.At(line) >= 0; }, CyclesOf(c, program),
      [&c](std::size_t line) { return !c.asmOrigins.UserText(line); });
  HandlerContext context = SharedContextOf(writes, core, [&c](std::string_view name) {
    SymbolLookupContext lookup = c.Lookup();
    return FindRegisterSymbol(lookup, std::string(name));
  });
  std::vector<NamedBit> results;
  for (const std::string& name : DeclaredResultBits())
    if (const std::optional<DataPlace> place = program.BitOf(name)) results.push_back({name, *place});
  AddGivenBackBits(writes, results, context);
  return context;
}

}  // namespace veldrano::compiler
