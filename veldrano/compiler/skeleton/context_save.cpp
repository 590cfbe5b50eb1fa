// The routines "High_Int" and "Low_Int": context save, one flag test and
// handler call per interrupt handler, context restore, return.
#include <algorithm>
#include <optional>
#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/bank_rules.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/handler_flags.h"
#include "veldrano/compiler/core/symbol_places.h"
#include "veldrano/compiler/core/timer0_names.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/skeleton/interrupt_section.h"

namespace veldrano::compiler {
namespace {

constexpr const char* kFsrPairs[3][2] = {{"fsr0l", "fsr0h"}, {"fsr1l", "fsr1h"}, {"fsr2l", "fsr2h"}};

// One priority's view: its copies' suffix and its cycle rules.
struct Priority {
  std::string suffix;
  bool low;
};

std::string ByteOf(const std::string& name, int byte) { return byte == 0 ? name : AsmPlus(name, byte); }

std::string Work(int n, int byte) { return ByteOf("WREG" + std::to_string(n), byte); }

std::string WorkCopy(int n, int byte, const Priority& p) {
  return ByteOf("WREG" + std::to_string(n) + "_temp" + p.suffix, byte);
}

// The bytes of WREG1..WREG4 that are saved: 0 always, 1 from two bytes on
// (so a 24-bit work register keeps its middle byte too), 2 with three.
bool SavesByte(const InterruptContext& plan, int byte) { return byte < plan.workBytes; }

int BankCosts(Compiler& c, std::initializer_list<std::string> names) {
  int cycles = 0;
  for (const std::string& name : names) cycles += BankSelectCost(c, name);
  return cycles;
}

// The 14-bit core's bank-cost names of one group of saved bytes.
int Qor16WorkBankCosts(Compiler& c, const Priority& p, int byte) {
  if (p.low)
    return BankCosts(c, {"WREG1", "WREG1_temp_Low", "WREG2", "WREG2_temp_Low", "WREG3", "WREG3_temp_Low", "WREG4",
                         "WREG4_temp_Low"});
  if (byte == 1)
    return BankCosts(c, {"WREG1", "WREG1_temp", "WREG2+1", "WREG2_temp", "WREG3+1", "WREG3_temp", "WREG4+1",
                         "WREG4_temp"});
  return BankCosts(c, {"WREG1", "WREG1_temp", "WREG2", "WREG2_temp", "WREG3", "WREG3_temp", "WREG4", "WREG4_temp"});
}

void SaveFsrPairs(Compiler& c, const InterruptContext& plan, const Priority& p) {
  if (!SavesWork(plan, p.suffix)) return;
  for (std::size_t n = 0; n < plan.fsrPairs.size(); ++n) {
    if (!plan.fsrPairs[n]) continue;
    for (const char* reg : kFsrPairs[n]) EmitByteMove(c, std::string(reg) + "_temp" + p.suffix, reg);
    if (!p.low) AddEntryCycles(c, 4);
  }
}

void RestoreFsrPairs(Compiler& c, const InterruptContext& plan, const Priority& p) {
  if (!SavesWork(plan, p.suffix)) return;
  for (std::size_t n = 0; n < plan.fsrPairs.size(); ++n) {
    if (!plan.fsrPairs[n]) continue;
    for (const char* reg : kFsrPairs[n]) EmitByteMove(c, reg, std::string(reg) + "_temp" + p.suffix);
  }
}

// Work-register bytes `byte` of WREG1..WREG4 (and TABREG with byte 0), in or out.
void MoveWorkBytes(Compiler& c, const InterruptContext& plan, const Priority& p, int byte, bool save) {
  for (int n = 1; n <= 4; ++n) {
    const std::string reg = Work(n, byte);
    const std::string copy = WorkCopy(n, byte, p);
    if (plan.qor18) {
      c.out.Line(AsmInstruction("movff", save ? reg + "," + copy : copy + "," + reg));
    } else {
      c.out.Line(AsmInstruction("movf", (save ? reg : copy) + ",w"));
      c.out.Line(AsmInstruction("movwf", save ? copy : reg));
    }
  }
  if (byte != 0) return;
  const std::string copy = "TABREG_temp" + p.suffix;
  if (plan.qor18) {
    c.out.Line(AsmInstruction("movff", save ? "TABREG," + copy : copy + ",TABREG"));
  } else {
    c.out.Line(AsmInstruction("movf", (save ? std::string("TABREG") : copy) + ",w"));
    c.out.Line(AsmInstruction("movwf", save ? copy : std::string("TABREG")));
  }
}

void CountWorkSave(Compiler& c, const InterruptContext& plan, const Priority& p, int byte) {
  if (plan.qor18) {
    if (byte == 0 && p.low) {
      AddEntryCycles(c, BankCosts(c, {"w_temp_Low", "BSR_temp_Low", "WREG1", "WREG2", "WREG3", "WREG4"}) + 16);
    } else {
      AddEntryCycles(c, byte == 0 ? 10 : 8);
    }
    return;
  }
  if (byte == 0 && p.low) {
    AddEntryCycles(c, BankCosts(c, {"w_temp_Low", "status_temp_Low", "pclath_temp_Low", "fsr_temp_Low", "WREG1",
                                    "WREG1_temp_Low", "WREG2", "WREG2_temp_Low", "WREG3", "WREG3_temp_Low", "WREG4",
                                    "WREG4_temp_Low"}) +
                             18);
    return;
  }
  const int banks = Qor16WorkBankCosts(c, p, byte);
  AddEntryCycles(c, banks + (p.low ? 0 : byte == 0 ? 10 : 8));
}

void SaveWorkRegisters(Compiler& c, const InterruptContext& plan, const Priority& p) {
  if (!SavesWork(plan, p.suffix)) return;
  for (int byte = 0; byte < 3; ++byte) {
    if (!SavesByte(plan, byte)) continue;
    MoveWorkBytes(c, plan, p, byte, true);
    CountWorkSave(c, plan, p, byte);
  }
}

void RestoreWorkRegisters(Compiler& c, const InterruptContext& plan, const Priority& p) {
  if (!SavesWork(plan, p.suffix)) return;
  for (int byte = 0; byte < 3; ++byte)
    if (SavesByte(plan, byte)) MoveWorkBytes(c, plan, p, byte, false);
}

// The shared run-time registers, in or out; each save counts like a work
// register's byte.
void MoveSharedRegisters(Compiler& c, const InterruptContext& plan, const Priority& p, bool save) {
  for (const std::string& reg : SharedOf(plan, p.suffix)) {
    const std::string copy = reg + "_temp" + p.suffix;
    if (plan.qor18) {
      c.out.Line(AsmInstruction("movff", save ? reg + "," + copy : copy + "," + reg));
    } else {
      c.out.Line(AsmInstruction("movf", (save ? reg : copy) + ",w"));
      c.out.Line(AsmInstruction("movwf", save ? copy : reg));
    }
    if (save) AddEntryCycles(c, 2 + (plan.qor18 ? 0 : BankCosts(c, {reg, copy})));
  }
}

// The byte that holds a given-back bit, and the bit's mask there; nullopt
// for a bit whose byte has no name.
struct HeldBit {
  std::string holder;
  int mask;
};

std::optional<HeldBit> HolderOf(Compiler& c, const std::string& bit) {
  const std::optional<FoundRegister> place = FindBitPlace(c, bit);
  if (!place || !RegisterMap::InRange(place->Bank, place->Address)) return std::nullopt;
  const std::string& holder = c.model.device.RegisterMap(place->Bank, place->Address, 0).RegisterName;
  if (holder.empty()) return std::nullopt;
  return HeldBit{holder, 1 << place->Bit};
}

// The given-back bits, in or out: each one's byte is copied whole on entry;
// on exit the bit alone takes its copy's value back, the other bits of the
// byte staying as the handlers left them. Each save counts like a shared
// register's.
void MoveGivenBackBits(Compiler& c, const InterruptContext& plan, const Priority& p, bool save) {
  for (const std::string& bit : GivenBackOf(plan, p.suffix)) {
    const std::optional<HeldBit> held = HolderOf(c, bit);
    if (!held) continue;
    const std::string copy = GivenBackCopy(bit, p.suffix);
    if (save) {
      if (plan.qor18) {
        c.out.Line(AsmInstruction("movff", held->holder + "," + copy));
      } else {
        c.out.Line(AsmInstruction("movf", held->holder + ",W"));
        c.out.Line(AsmInstruction("movwf", copy));
      }
      AddEntryCycles(c, 2 + (plan.qor18 ? 0 : BankCosts(c, {held->holder, copy})));
      continue;
    }
    c.out.Line(AsmInstruction("movf", held->holder + ",W"));
    c.out.Line(AsmInstruction("xorwf", copy + ",W"));
    c.out.Line(AsmInstruction("andlw", AsmNumber(held->mask, AsmForm::Hex)));
    c.out.Line(AsmInstruction("xorwf", held->holder + ",F"));
  }
}

void FlagTest(Compiler& c, const std::string& bit) { EmitBitOp(c, BitOp::SkipIfClear, bit); }

// One handler: flag and enable tests, call, and for an RCIF handler that
// reads nothing the read of the received byte. A SUB names its flag in any
// case. A handler whose interrupt is disabled is passed over, its flag left
// for the program: a disabled receive handler's byte too, so its read is
// passed over with the call.
void Dispatch(Compiler& c, std::size_t slot) {
  CompilerRecords& r = c.records;
  const DeviceRecords& d = c.model.device;
  const std::string name = r.InterruptTable[slot];
  const std::string flag = vb::UCase(name);
  const std::string enable = ServedEnableBit(c, slot);
  std::string skip;
  int tests = 2;
  if (enable.empty()) {
    FlagTest(c, HandledFlag(name));
  } else {
    // The flag first, so that a handler whose flag is clear costs little;
    // a bank selection never stands between a skip and what it skips.
    skip = "LABEL_" + std::to_string(r.LabelCounter++);
    EmitBitOp(c, BitOp::SkipIfSet, HandledFlag(name));
    c.out.Line(AsmInstruction("goto", skip));
    if (flag == "RCIF") {
      EmitBitOp(c, BitOp::SkipIfSet, enable);
      c.out.Line(AsmInstruction("goto", skip));
      tests = 4;
    } else {
      EmitBitOp(c, BitOp::SkipIfClear, enable);
      tests = 3;
    }
  }
  if (std::find(kTimer0FlagNames.begin(), kTimer0FlagNames.end(), flag) != kTimer0FlagNames.end()) {
    r.HandlerLatencyCycles =
        static_cast<int16_t>(r.InterruptEntryCycles + 4 + tests + d.PageSelectInstructions + d.BankSelectInstructions);
  } else {
    AddEntryCycles(c, tests + d.PageSelectInstructions);
  }
  const bool marked = flag == "RCIF" && c.ReceiveReadMarked();
  if (marked) EmitBitOp(c, BitOp::Set, kUnreadMark);
  c.out.Line(AsmInstruction("call", "LABEL_" + name));
  // A handler that reads the received byte is entered again while another
  // waits; one that reads none has the byte read here, or the interrupt
  // would come back at once for ever. A run of one whose USART RECEIVE lines
  // left the byte unread (a branch not taken) has it read too.
  if (flag == "RCIF" && (!c.receiveHandlerReads || marked)) {
    if (marked) EmitBitOp(c, BitOp::SkipIfClear, kUnreadMark);
    else FlagTest(c, "RCIF");
    SymbolLookupContext lookup = c.Lookup();
    if (FindRegisterSymbol(lookup, "RCREG")) {
      c.out.Line(AsmInstruction("movf", "RCREG,0"));
    } else if (FindRegisterSymbol(lookup, "RCREG1")) {
      c.out.Line(AsmInstruction("movf", "RCREG1,0"));
    }
  }
  if (flag == "RCIF") r.HandlerLatencyCycles = static_cast<int16_t>(r.InterruptEntryCycles + 2);
  if (!skip.empty()) c.out.Line(skip);
}

// Every table entry in index order; SUB routines that name no flag bit, and
// handlers of interrupts that are not enabled, drop out. The USB service
// routine is called only while the USB firmware is written: a device without
// USB had it switched off for this compile.
void DispatchHandlers(Compiler& c, const Priority& p) {
  const std::size_t slots = c.records.InterruptTable.size();
  for (std::size_t slot = 0; slot < slots; ++slot)
    if (RoutineServes(c, slot, p.low)) Dispatch(c, slot);
}

// RETFIE sets GIE (GIEH or GIEL) itself, in the same cycle as it returns: set
// earlier, a pending interrupt would enter the handler again from inside it,
// one stack level deeper.
void ReturnFromInterrupt(Compiler& c, const InterruptContext& plan) {
  c.out.Line(plan.qor18 ? AsmInstruction("retfie", "0X00") : AsmInstruction("retfie", ""));
}

void ExitQor18(Compiler& c, const InterruptContext& plan, const Priority& p) {
  RestoreWorkRegisters(c, plan, p);
  MoveSharedRegisters(c, plan, p, false);
  MoveGivenBackBits(c, plan, p, false);
  // W is read back before BSR is restored: the bank selection that the
  // bank-select pass may put in front of that read cannot change the
  // interrupted code's BSR then. The movff lines after it leave W alone.
  c.out.Line(AsmInstruction("movf", "w_temp" + p.suffix + ",W"));
  // The low exit restores the FSR pairs before BSR, the high exit after it.
  if (p.low) RestoreFsrPairs(c, plan, p);
  c.out.Line(AsmInstruction("movff", "BSR_temp" + p.suffix + ",BSR"));
  if (!p.low) RestoreFsrPairs(c, plan, p);
  c.out.Line(AsmInstruction("movff", "status_temp" + p.suffix + ",STATUS"));
  ReturnFromInterrupt(c, plan);
}

void ExitQor16(Compiler& c, const InterruptContext& plan, const Priority& p) {
  c.out.Line(";");
  RestoreWorkRegisters(c, plan, p);
  MoveSharedRegisters(c, plan, p, false);
  MoveGivenBackBits(c, plan, p, false);
  RestoreFsrPairs(c, plan, p);
  if (plan.fsr) {
    c.out.Line(AsmInstruction("movf", "fsr_temp" + p.suffix + ",W"));
    c.out.Line(AsmInstruction("movwf", "FSR"));
  }
  c.out.Line(AsmInstruction("movf", "pclath_temp" + p.suffix + ",W"));
  c.out.Line(AsmInstruction("movwf", "PCLATH"));
  c.out.Line(AsmInstruction("swapf", "status_temp" + p.suffix + ",W"));
  c.out.Line(AsmInstruction("movwf", "STATUS"));
  c.out.Line(AsmInstruction("swapf", "w_temp" + p.suffix + ",F"));
  c.out.Line(AsmInstruction("swapf", "w_temp" + p.suffix + ",W"));
  ReturnFromInterrupt(c, plan);
}

void WriteRoutine(Compiler& c, const InterruptContext& plan, const Priority& p) {
  c.out.Line(p.low ? "Low_Int" : "High_Int");
  SaveFsrPairs(c, plan, p);
  SaveWorkRegisters(c, plan, p);
  MoveSharedRegisters(c, plan, p, true);
  MoveGivenBackBits(c, plan, p, true);
  DispatchHandlers(c, p);
  if (plan.qor18) ExitQor18(c, plan, p);
  else ExitQor16(c, plan, p);
}

}  // namespace

std::string HandledFlag(const std::string& handler) { return handler == "USB_Service" ? "USBIF" : handler; }

void WriteHighPriorityRoutine(Compiler& c, const InterruptContext& plan) {
  WriteRoutine(c, plan, Priority{kHighSuffix, false});
}

void WriteLowPriorityRoutine(Compiler& c, const InterruptContext& plan) {
  WriteRoutine(c, plan, Priority{kLowSuffix, true});
}

}  // namespace veldrano::compiler
