/*
 * Works out whether a project timer lasts long enough to time out an RC5 reception, and writes the
 * assembler lines that reset or test that timer. The check compares overflow time with frame time,
 * both in microseconds; the emitter asks the device which flag and count register names it has.
 * Both refuse an oscillator that is not above 0 before they look at timeOut, so even 0 gives false
 * then. The check may also change the project, through the timer's Hz.
 */
#include "veldrano/compiler/expr/rc5_timer.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/setting_numbers.h"
#include "veldrano/project/model/device_project_load.h"
#include "veldrano/project/model/project_model.h"

namespace veldrano::compiler {
namespace {

constexpr int kFramesToLast = 3;

bool HasBitNamed(ProjectModel& m, const std::string& name) {
  SymbolLookupContext lookup = MakeLookupContext(m);
  return FindBitSymbol(lookup, name, "");
}

// The overflow time of timer n in microseconds; nullopt for a timer number
// beyond 4.
std::optional<double> OverflowMicroseconds(ProjectModel& m, int n, const TimerConfig& t, double tick) {
  switch (n) {
    case 0: {
      // Pre 0 already divides by 2, hence the + 1. Where the device has T08BIT, LBit 0 gives 65535
      // steps and LBit 1 gives 65535 / 256, about 256; without that bit the count is 255.
      const double steps = HasBitNamed(m, "T08BIT") ? 65535.0 / (t.LBit * 255 + 1) : 255.0;
      return std::pow(2.0, t.Pre + 1) * tick * steps;
    }
    case 1:
    case 3:
      return std::pow(2.0, t.Pre) * tick * 65535;
    case 2:
    case 4: {
      // A Pre of 2 or more counts as 16.
      const double factor = t.Pre == 0 ? 1 : t.Pre == 1 ? 4 : 16;
      return tick * factor * 255;
    }
    default:
      return std::nullopt;
  }
}

// The overflow flag's bit operands, one for each of its names the device
// has: "TMRnIF", then "TnIF".
std::vector<std::string> FlagOperands(Compiler& c, int n) {
  std::vector<std::string> operands;
  for (const std::string& name : {"TMR" + std::to_string(n) + "IF", "T" + std::to_string(n) + "IF"}) {
    SymbolLookupContext lookup = c.Lookup();
    if (!FindBitSymbol(lookup, name, "")) continue;
    // The lookup leaves its hit in the device's FoundRegister, so the operand text is built before
    // the next lookup can replace it.
    const FoundRegister& f = c.model.device.FoundRegister;
    const std::string& reg = c.model.device.RegisterMap(f.Bank, f.Address, 0).RegisterName;
    operands.push_back(reg + "," + std::to_string(f.Bit));
  }
  return operands;
}

bool HasRegisterNamed(Compiler& c, const std::string& name) {
  SymbolLookupContext lookup = c.Lookup();
  return FindRegisterSymbol(lookup, name);
}

}  // namespace

std::string InstructionClockHz(std::string_view oscillatorHz) { return SettingText(SettingNumber(oscillatorHz) / 4); }

bool CheckRc5Timer(ProjectModel& m, uint8_t timeOut) {
  if (!(SettingNumber(m.OscillatorHz) > 0)) return false;
  if (timeOut == 0) return true;
  const int n = timeOut - 1;
  if (static_cast<std::size_t>(n) >= m.TimerSettings.size()) return false;
  TimerConfig& t = m.TimerSettings[static_cast<std::size_t>(n)];
  // This must come before Hz is read below, or the tick would be worked out from the old setting.
  if (t.Source == 0) t.Hz = InstructionClockHz(m.OscillatorHz);
  const double hz = SettingNumber(t.Hz);
  const double rate = SettingNumber(m.Rc5.Freq);
  // A timer clock or a bit rate of 0 gives no time: such a timer cannot serve.
  if (!(hz > 0) || !(rate > 0)) return false;
  const std::optional<double> d = OverflowMicroseconds(m, n, t, 1000000 / hz);
  if (!d) return false;
  // At 500 bits a second, 5 address and 6 code bits need 2000 * 11 * 3 = 66000 microseconds. Timer
  // 1 with a tick of 1 lasts 65535 at Pre 0, too short, and 131070 at Pre 1, enough.
  const double need = (1000000 / rate) * (m.Rc5.Addr_len + m.Rc5.Code_len) * kFramesToLast;
  return need <= *d && !(t.Enable == 0 && HasBitNamed(m, "tmr" + std::to_string(n) + "on"));
}

bool EmitRc5TimerLines(Compiler& c, uint8_t timeOut, Rc5TimerLines lines) {
  if (!(SettingNumber(c.model.OscillatorHz) > 0)) return false;
  if (timeOut == 0) return true;
  const int n = timeOut - 1;
  const std::string number = std::to_string(n);
  if (lines == Rc5TimerLines::Test) {
    // One test: where the chip names the flag twice, a second skip would
    // take a clear flag's skip for itself.
    const std::vector<std::string> flag = FlagOperands(c, n);
    if (!flag.empty()) c.out.Line(AsmInstruction("BTFSC", flag.front()));
    return false;
  }
  for (const std::string& operand : FlagOperands(c, n)) c.out.Line(AsmInstruction("Bcf", operand));
  if (HasRegisterNamed(c, "tmr" + number)) c.out.Line(AsmInstruction("CLRF", "TMR" + number));
  if (HasRegisterNamed(c, "tmr" + number + "L")) {
    // The high byte goes first: on 18-series timers with a buffered high byte, the write to the
    // low byte is what carries it into the counter.
    c.out.Line(AsmInstruction("CLRF", "TMR" + number + "H"));
    c.out.Line(AsmInstruction("CLRF", "TMR" + number + "L"));
  }
  return false;
}

}  // namespace veldrano::compiler
