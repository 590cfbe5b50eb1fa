// SUB ... END SUB: interrupt handlers, entered by the interrupt entry's call
// of "LABEL_" and the flag, closed by clearing the flag and a return.
#include <array>
#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/handler_flags.h"
#include "veldrano/compiler/core/port_change_names.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/statements/statement_emitters.h"

namespace veldrano::compiler {
namespace {

constexpr std::array<const char*, 5> kComparatorFlags = {"CMIF", "C1IF", "C2IF", "C3IF", "C4IF"};

// The comparator registers in the order they are read, with the line each gets.
struct ComparatorRead {
  const char* reg;
  const char* line;
};
constexpr std::array<ComparatorRead, 4> kComparatorReads = {{
    {"CMCON", "        MOVF    CMCON, 1"},
    {"CMCON0", "        MOVF    CMCON0, 1"},
    {"CM1CON0", "        movf    CM1CON0,1"},
    {"CM2CON0", "        movf    CM2CON0,1"},
}};

// Interrupt sources 3 to 16 of the device's list are peripheral interrupts.
constexpr int kFirstPeripheralSource = 3;
constexpr int kLastPeripheralSource = 16;

bool IsComparatorFlag(const std::string& upperName) {
  for (const char* flag : kComparatorFlags) {
    if (upperName == flag) return true;
  }
  return false;
}

}  // namespace

void EmitSubHeading(Compiler& c, const std::string& name) {
  const std::string flag = name;
  auto& table = c.records.InterruptTable;
  for (std::size_t slot = 0; slot < table.size(); ++slot) {
    if (!table[slot].empty() && SameHandlerFlag(c, table[slot], flag)) {
      c.records.OpenSubIndex = static_cast<int16_t>(slot);
      break;
    }
  }
  c.out.Line("LABEL_" + flag);
  if (vb::UCase(flag) == "TXIF") {
    // The transmit handler runs only while its interrupt is enabled.
    EmitBitOp(c, BitOp::SkipIfSet, "TXIE");
    c.out.Line("        RETURN");
  }
}

void EmitEndSub(Compiler& c) {
  const int16_t open = c.records.OpenSubIndex;
  if (c.checked.endsRefusedSub || open < 0 || open >= kNoOpenSub) return;
  const std::string& entry = c.records.InterruptTable[static_cast<std::size_t>(open)];
  const std::string flag = vb::UCase(entry);
  SymbolLookupContext lookup = c.Lookup();
  if (IsComparatorFlag(flag)) {
    // Reading the comparator ends the mismatch that raised the flag.
    for (const ComparatorRead& read : kComparatorReads) {
      if (FindRegisterSymbol(lookup, read.reg)) c.out.Line(read.line);
    }
  }
  // Reading the port ends the mismatch that raises a port-change flag: the
  // flag cannot be cleared before.
  // The COUNT routine (slot 0) read the port once at its start and cleared
  // its flag there: a read or a clear here would take a change since then as seen.
  const bool countRoutine = open == 0;
  const std::string port(PortOfChangeFlag(flag));
  if (!countRoutine && !port.empty() && FindRegisterSymbol(lookup, port)) c.out.Line(AsmInstruction("movf", port + ",0"));
  if (!countRoutine) EmitBitOp(c, BitOp::Clear, flag == "TXIF" ? std::string("TXIE") : entry);

  bool peripheral = false;
  for (int i = kFirstPeripheralSource; i <= kLastPeripheralSource; ++i) {
    const auto n = static_cast<std::size_t>(i);
    const bool known = FindBitSymbol(lookup, c.model.InterruptFlagBits[n], "");
    if (known && c.model.InterruptEnabled[n] != 0) peripheral = true;
  }
  // With priorities PEIE is the low-priority enable: set inside a handler it
  // would let a low-priority interrupt enter the low routine again from inside
  // it, over its saved context. Its RETFIE sets it.
  const bool priorities = c.model.AnyLowPriority && FindBitSymbol(lookup, "IPEN", "");
  if (peripheral && !priorities && FindBitSymbol(lookup, "PEIE", "")) EmitBitOp(c, BitOp::Set, "PEIE");
  c.records.OpenSubIndex = kNoOpenSub;
  c.out.Line("        return");
}

void EmitSub(Compiler& c) { EmitSubHeading(c, c.checked.subName); }

}  // namespace veldrano::compiler
