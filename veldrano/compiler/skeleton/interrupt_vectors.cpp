// The interrupt section of the generated program: the vector blocks at the
// high- and low-priority origins, then "High_Int" and "Low_Int".
#include <optional>
#include <string>

#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/bank_rules.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/skeleton/interrupt_section.h"
#include "veldrano/compiler/skeleton/skeleton_writer.h"

namespace veldrano::compiler {
namespace {

// The 14-bit save: W, STATUS (nibbles swapped, bank 0 selected), PCLATH
// (page 0 selected), IRP cleared, FSR. `fsr` rows only with the FSR copy.
struct SaveRow {
  const char* mnemonic;
  const char* operand;  // a context copy's name takes the priority's suffix
  bool copy;
  bool fsr;
};

constexpr SaveRow kQor16Save[] = {
    {"movwf", "w_temp", true, false},     {"swapf", "STATUS,W", false, false},
    {"clrf", "STATUS", false, false},     {"movwf", "status_temp", true, false},
    {"movf", "PCLATH,W", false, false},   {"movwf", "pclath_temp", true, false},
    {"clrf", "PCLATH", false, false},     {"bcf", "STATUS,IRP", false, false},
    {"movf", "FSR,W", false, true},       {"movwf", "fsr_temp", true, true},
};

// The bank selections the 14-bit save costs, for the entry cycle count.
constexpr const char* kQor16SaveBanks[] = {"w_temp", "status", "status", "status_temp", "PCLATH",
                                           "pclath_temp", "PCLATH", "status"};
constexpr const char* kQor16FsrBanks[] = {"fsr", "fsr_temp"};

void WriteSave(Compiler& c, const InterruptContext& plan, const std::string& suffix) {
  if (plan.qor18) {
    c.out.Line(AsmInstruction("movwf", "w_temp" + suffix));
    c.out.Line(AsmInstruction("movff", "BSR,BSR_temp" + suffix));
    c.out.Line(AsmInstruction("movff", "STATUS,status_temp" + suffix));
    c.out.Line(AsmInstruction("clrf", "STATUS"));
    return;
  }
  for (const SaveRow& row : kQor16Save) {
    if (row.fsr && !plan.fsr) continue;
    c.out.Line(AsmInstruction(row.mnemonic, row.copy ? row.operand + suffix : std::string(row.operand)));
  }
}

void CountHighSave(Compiler& c, const InterruptContext& plan) {
  int cycles = 0;
  if (plan.qor18) {
    cycles = BankSelectCost(c, "w_temp");
    cycles += BankSelectCost(c, "STATUS");
    AddEntryCycles(c, cycles + 6);
    return;
  }
  for (const char* name : kQor16SaveBanks) cycles += BankSelectCost(c, name);
  if (plan.fsr)
    for (const char* name : kQor16FsrBanks) cycles += BankSelectCost(c, name);
  AddEntryCycles(c, cycles + (plan.fsr ? 10 : 8));
}

bool HasRegister(Compiler& c, const char* name) {
  SymbolLookupContext lookup = c.Lookup();
  return FindRegisterSymbol(lookup, name);
}

bool HasBit(Compiler& c, const char* name) {
  SymbolLookupContext lookup = c.Lookup();
  return FindBitSymbol(lookup, name, "");
}

}  // namespace

void AddEntryCycles(Compiler& c, int cycles) {
  int16_t& iec = c.records.InterruptEntryCycles;
  iec = static_cast<int16_t>(static_cast<uint16_t>(iec) + static_cast<uint16_t>(cycles));
}

void WriteVectorBlock(Compiler& c, const InterruptContext& plan, bool low, bool save) {
  const VectorOrigins& origins = c.model.device.VectorOrigins;
  c.out.Line(low ? kLowVectorMarker : kHighVectorMarker);
  // The origin's hexadecimal digits, judged by the project's checks.
  const std::optional<long> origin = HexDigitsNumber(low ? origins.OrgLow : origins.OrgHigh);
  c.out.Line(AsmInstruction("ORG", AsmNumber(origin.value_or(0), AsmForm::Origin)));
  if (!save) {
    c.out.Line(AsmInstruction("retfie", ""));
    return;
  }
  WriteSave(c, plan, low ? kLowSuffix : kHighSuffix);
  if (!low) CountHighSave(c, plan);
  c.out.Line(AsmInstruction("goto", low ? "Low_Int" : "High_Int"));
}

void WriteInterruptSection(Compiler& c) {
  const InterruptContext plan = PlanInterruptContext(c);
  // All three look-ups are made, in this order.
  const bool intcon = HasRegister(c, "intcon");
  const bool intcon1 = HasRegister(c, "intcon1");
  const bool intcon2 = HasRegister(c, "intcon2");
  if (intcon || intcon1 || intcon2) {
    WriteVectorBlock(c, plan, false, plan.high);
    AddEntryCycles(c, 2);
    if (HasBit(c, "IPEN")) WriteVectorBlock(c, plan, true, plan.low);
  }
  if (plan.high) WriteHighPriorityRoutine(c, plan);
  if (plan.low) WriteLowPriorityRoutine(c, plan);
}

}  // namespace veldrano::compiler
