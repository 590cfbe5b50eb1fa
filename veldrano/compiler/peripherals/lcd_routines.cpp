// The character LCD's driver routines: reset, its delay and the longer wait
// after Clear and Return Home, command and character writers (with their
// second-nibble entries on a 4-bit bus, and the command's entry without a
// wait on every bus), the busy-flag wait, locate. W carries the byte in;
// LCDREG holds it.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/port_pin.h"
#include "veldrano/compiler/core/setting_numbers.h"
#include "veldrano/compiler/expr/delay_generator.h"
#include "veldrano/compiler/peripherals/lcd_library.h"
#include "veldrano/compiler/core/register_init_values.h"
#include "veldrano/project/model/setting_conversions.h"

namespace veldrano::compiler {
namespace {

// What the controller needs, in microseconds: after power-on before it takes
// a byte, after the three 8-bit function sets of the wake-up (4.1 ms after the
// first, 100 us after the second), after Clear and Return Home, and after any
// other byte.
constexpr double kPowerOnMicroseconds = 15000;
constexpr double kClearHomeMicroseconds = 1520;
constexpr double kByteMicroseconds = 37;
// The wake-up: three 8-bit function sets, then on a 4-bit bus the switch to
// four bits, each sent as one byte or one nibble.
constexpr const char* kWakeUpEightBit = "0x30";
constexpr const char* kWakeUpFourBit = "0x20";
constexpr int kWakeUpRepeats = 3;
constexpr double kWakeUpMicroseconds[kWakeUpRepeats + 1] = {4100, 100, kByteMicroseconds, kByteMicroseconds};
// The rest of the wait after Clear and Return Home, without the busy flag.
constexpr const char* kLongWait = "LABEL_LCDlong";

bool BusyFlagUsed(const Compiler& c) { return c.model.LcdSettings.BusyTest; }
bool FourBit(const Compiler& c) { return c.lcd.bus != LcdBus::Eight; }

void Line(Compiler& c, const char* mnemonic, const std::string& operands = {}) {
  c.out.Line(AsmInstruction(mnemonic, operands));
}

std::string DirectionRegister(Compiler& c) { return DirectionRegisterOf(c.lcd.dataPort); }

// The data lines as inputs or outputs: the whole port on the 8-bit bus, the
// data half on a 4-bit bus (OR or AND with the mask).
void EmitDataDirection(Compiler& c, const std::string& tris, bool input) {
  const bool low = c.lcd.bus == LcdBus::LowNibble;
  if (c.lcd.bus == LcdBus::Eight) {
    Line(c, "movlw", input ? "b'11111111'" : "b'00000000'");
    Line(c, "movwf", tris);
    return;
  }
  Line(c, "movlw", input == low ? "0x00F" : "0x0F0");
  Line(c, input ? "iorwf" : "andwf", tris + ",1");
}

// The wait before every byte.
void EmitWait(Compiler& c) { Line(c, "call", BusyFlagUsed(c) ? "LABEL_LCDbusy" : "LABEL_LCDdelay"); }

// A whole command from W.
void EmitSend(Compiler& c) {
  Line(c, "call", "LABEL_LCDCom");
  EmitLcdNibbleTail(c, "LABEL_LCDCom1");
}

// RW low, RS as given, E high: the start of a write.
void EmitWriteStart(Compiler& c, bool data) {
  EmitLcdPinClear(c, "RW");
  if (data)
    EmitLcdPinSet(c, "RS");
  else
    EmitLcdPinClear(c, "RS");
  EmitLcdPinSet(c, "E");
}

// The other half of the port kept, LCDREG's high nibble merged through
// WREG1 into the half that `keep` does not select.
void EmitNibbleMerge(Compiler& c, const char* dataMask, const char* keep) {
  Line(c, "movlw", dataMask);
  Line(c, "andwf", "LCDREG,0");
  Line(c, "movwf", "WREG1");
  Line(c, "movf", c.lcd.dataPort + ",0");
  Line(c, "andlw", keep);
  Line(c, "iorwf", "WREG1,0");
  Line(c, "movwf", c.lcd.dataPort);
}

// LABEL_LCDCom (a command, RS low) or LABEL_LCDprint (a character, RS high):
// the wait, then the byte, or its first nibble falling through into the
// second-nibble entry. The command writer changes a high-nibble port in place.
void EmitWriter(Compiler& c, bool data) {
  const std::string& port = c.lcd.dataPort;
  const std::string name = data ? "LABEL_LCDprint" : "LABEL_LCDCom";
  c.out.Line(name);
  Line(c, "movwf", "LCDREG");
  EmitWait(c);
  // The second-nibble entry; the command writer has it on every bus, for the
  // wake-up's bytes written without a wait.
  if (FourBit(c) || !data) {
    c.out.Line(name + "1");
    if (!data) Line(c, "clrwdt");
  }
  EmitWriteStart(c, data);
  switch (c.lcd.bus) {
    case LcdBus::Eight:
      Line(c, "movf", "LCDREG,0");
      Line(c, "movwf", port);
      break;
    case LcdBus::LowNibble:
      Line(c, "swapf", "LCDREG,1");
      EmitNibbleMerge(c, "00FH", "0F0h");
      break;
    case LcdBus::HighNibble:
      if (data) {
        EmitNibbleMerge(c, "0F0H", "00Fh");
        break;
      }
      Line(c, "movlw", "0x0F");
      Line(c, "andwf", port + ",f");
      Line(c, "movf", "LCDREG,0");
      Line(c, "andlw", "0xF0");
      Line(c, "iorwf", port + ",f");
      break;
  }
  EmitLcdPinClear(c, "E");
  Line(c, "return");
}

// The oscillator's frequency in hertz; 0 where the project gives none above 0.
double OscillatorHertz(const ProjectModel& m) {
  const double fosc = LeadingReal(m.OscillatorHz);
  return fosc > 0 ? fosc : 0;
}

// Instruction cycles of the reset time: R microseconds at F hertz.
int32_t ResetCycles(const ProjectModel& m) {
  const double fosc = OscillatorHertz(m);
  if (fosc == 0) return 0;
  const double cycles = vb::RoundHalfEven(SettingNumber(m.LcdLineAddress[4]) / ((1 / (fosc / 4)) * 1000000));
  if (!(cycles < std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return cycles > 0 ? static_cast<int32_t>(cycles) : 0;
}

// Instruction cycles of at least `microseconds`.
int32_t CyclesAtLeast(const ProjectModel& m, double microseconds) {
  const double fosc = OscillatorHertz(m);
  if (fosc == 0) return 0;
  return static_cast<int32_t>(std::ceil(microseconds * fosc / 4 / 1000000));
}

// LABEL_LCDdelay, the wait before each byte without the busy flag: the reset
// time, or what the controller needs after a byte where that is longer.
int32_t ByteWaitCycles(const ProjectModel& m) {
  return std::max(ResetCycles(m), CyclesAtLeast(m, kByteMicroseconds));
}

// What Clear and Return Home need beyond the wait before the next byte; 0
// with the busy flag, which waits for them.
int32_t LongWaitCycles(const Compiler& c) {
  if (BusyFlagUsed(c)) return 0;
  return std::max(0, CyclesAtLeast(c.model, kClearHomeMicroseconds) - ByteWaitCycles(c.model));
}

// A wait of at least `microseconds`, and of LABEL_LCDdelay where that is
// longer. The routines are written only when every wait fits (LcdDelaysFit).
void EmitWaitAtLeast(Compiler& c, double microseconds) {
  const int32_t needed = CyclesAtLeast(c.model, microseconds);
  if (needed > ByteWaitCycles(c.model))
    EmitDelay(c, SureDelay(c, needed), false);
  else
    Line(c, "call", "LABEL_LCDdelay");
}

// After power-on the controller takes bytes: three 8-bit function sets, then
// on a 4-bit bus the switch to four bits, each one byte or nibble written
// without asking the busy flag, which is not valid yet, and each followed by
// what the controller needs or the reset time where that is longer. From any
// earlier state this brings the controller to 8 bits and the nibbles in step.
void EmitWakeUp(Compiler& c) {
  const int last = FourBit(c) ? kWakeUpRepeats : kWakeUpRepeats - 1;
  for (int k = 0; k <= last; ++k) {
    Line(c, "movlw", k < kWakeUpRepeats ? kWakeUpEightBit : kWakeUpFourBit);
    Line(c, "movwf", "LCDREG");
    Line(c, "call", "LABEL_LCDCom1");
    EmitWaitAtLeast(c, kWakeUpMicroseconds[k]);
  }
}

}  // namespace

void EmitLcdNibbleTail(Compiler& c, const std::string& second) {
  if (!FourBit(c)) return;
  if (c.lcd.bus == LcdBus::HighNibble) Line(c, "swapf", "LCDREG,1");
  Line(c, "call", second);
}

void EmitLcdLongCommandWait(Compiler& c) {
  if (LongWaitCycles(c) > 0) Line(c, "call", kLongWait);
}

bool LcdDelaysFit(const Compiler& c) {
  std::vector<int32_t> waits = {ByteWaitCycles(c.model), LongWaitCycles(c),
                                CyclesAtLeast(c.model, kPowerOnMicroseconds)};
  for (double microseconds : kWakeUpMicroseconds) waits.push_back(CyclesAtLeast(c.model, microseconds));
  return std::all_of(waits.begin(), waits.end(), [&](int32_t cycles) { return cycles <= 0 || DelayFits(c, cycles); });
}

void EmitLcdResetRoutine(Compiler& c) {
  const LcdCommands& t = c.lcd.commands;
  c.out.Line("LABEL_LCDreset");
  for (const char* role : {"RS", "RW", "E"}) EmitLcdPinClear(c, role);
  EmitWaitAtLeast(c, kPowerOnMicroseconds);
  EmitWakeUp(c);
  Line(c, "movlw", AsmNumber(t.FunctionSet, AsmForm::Bits));
  EmitSend(c);
  Line(c, "movlw", AsmNumber(t.DisplayOn, AsmForm::Decimal));
  EmitSend(c);
  Line(c, "movlw", AsmNumber(kLcdEntryMode, AsmForm::Bits));
  EmitSend(c);
  Line(c, "movlw", AsmNumber(kLcdHome, AsmForm::Bits));
  Line(c, "call", "LABEL_LCDComm");
  EmitLcdLongCommandWait(c);
  Line(c, "return");
  c.out.Line("LABEL_LCDdelay");
  EmitDelay(c, SureDelay(c, ByteWaitCycles(c.model)), true);
  if (LongWaitCycles(c) == 0) return;
  c.out.Line(kLongWait);
  EmitDelay(c, SureDelay(c, LongWaitCycles(c)), true);
}

void EmitLcdComRoutine(Compiler& c) { EmitWriter(c, false); }

void EmitLcdCommRoutine(Compiler& c) {
  c.out.Line("LABEL_LCDComm");
  EmitSend(c);
  Line(c, "return");
}

void EmitLcdBusyRoutine(Compiler& c) {
  if (!BusyFlagUsed(c)) return;
  const std::string tris = DirectionRegister(c);
  const std::string& port = c.lcd.dataPort;
  const LcdBus bus = c.lcd.bus;
  c.out.Line("LABEL_LCDbusy");
  EmitDataDirection(c, tris, true);
  EmitLcdPinClear(c, "RS");
  EmitLcdPinSet(c, "RW");
  c.out.Line("LABEL_LCDbusy1");
  Line(c, "clrwdt");
  EmitLcdPinSet(c, "E");
  Line(c, "movf", port + ",0");
  EmitLcdPinClear(c, "E");
  if (bus != LcdBus::Eight) {
    // The low nibble of the status is clocked out and dropped.
    EmitLcdPinSet(c, "E");
    EmitLcdPinClear(c, "E");
  }
  Line(c, "andlw", bus == LcdBus::LowNibble ? "0x008" : "0x080");
  Line(c, "btfss", "STATUS,Z");
  Line(c, "goto", "LABEL_LCDbusy1");
  EmitLcdPinClear(c, "RW");
  EmitDataDirection(c, tris, false);
  Line(c, "return");
}

void EmitLcdLocRoutine(Compiler& c) {
  c.out.Line("LABEL_LCDloc");
  Line(c, "iorlw", "0x080");
  EmitSend(c);
  Line(c, "return");
}

void EmitLcdPrintRoutine(Compiler& c) { EmitWriter(c, true); }

}  // namespace veldrano::compiler
