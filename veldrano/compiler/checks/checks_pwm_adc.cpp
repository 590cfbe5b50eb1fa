// Checks of the CCP family (PWM, CAPTURE, COMPARE), READ, VOUT, the MM53200
// codec, GP2IN and the stepper motors.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/checks/operand_kinds.h"
#include "veldrano/compiler/expr/cycle_time.h"
#include "veldrano/compiler/checks/statement_checkers.h"
#include "veldrano/compiler/peripherals/ccp_timers.h"
#include "veldrano/compiler/peripherals/peripheral_emitters.h"
#include "veldrano/compiler/plans/adc_plan.h"
#include "veldrano/compiler/plans/gp2_plan.h"
#include "veldrano/project/model/setting_conversions.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

constexpr const char* kGp2RightJustified = "GP2IN needs right-justified A/D results (Left/Right justified = 1)";

// A module number a CCP statement takes, in any number form.
bool IsModuleNumber(StatementCheck& k) {
  const std::optional<int64_t> module = k.Number(1);
  return module && *module >= 1 && *module <= CcpModuleLargest(k);
}

std::size_t ModuleIndex(StatementCheck& k) {
  const std::optional<int64_t> module = k.Number(1);
  if (!module) throw CheckFailure("no module number: " + k.Tok(1));
  return StatementCheck::TableIndex(static_cast<double>(*module), kCcpModules);
}

}  // namespace

int64_t CcpModuleCount(StatementCheck& k) {
  int64_t n = 0;
  while (n + 1 < kCcpModules && (k.IsDeviceReg("CCPR" + std::to_string(n + 1) + "L") ||
                                 k.IsDeviceReg("ECCPR" + std::to_string(n + 1) + "L")))
    ++n;
  return n;
}

int64_t CcpModuleLargest(StatementCheck& k) {
  const int64_t count = CcpModuleCount(k);
  return count > 0 ? count : kCcpModules - 1;
}

namespace {

void CheckHardwarePwm(StatementCheck& k) {
  const PwmSettings& pwm = k.model().PwmSettings;
  if (!IsModuleNumber(k)) {
    k.TokenFirst(k.Tok(1), 7);
    return;
  }
  const std::size_t n = ModuleIndex(k);
  const std::string word = k.Upper(0);
  if (word == "PWM" || word == "EPWM") {
    const std::string direction = k.Lower(2);
    if (direction == "fwd" || direction == "rw") {
      const bool bridgeBit = k.IsBit("p" + k.Tok(1) + "m1") || k.IsBit("epwm" + k.Tok(1) + "m1");
      if (pwm.EPwmOut[n] == 0 || pwm.EPwmOut[n] == 2 || !bridgeBit) k.TokenFirst(k.Tok(2), 19);
      return;
    }
    // EPWM with a frequency sets up the enhanced module of that number.
    if (word == "EPWM" && !k.IsDeviceReg("ECCP" + std::to_string(*k.Number(1)) + "CON")) k.TokenFirst(k.Tok(1), 7);
  }
}

void CheckSoftwarePwm(StatementCheck& k) {
  // Only PWM itself drives a pin; the rest need a CCP module.
  if (k.Upper(0) != "PWM") {
    k.TokenFirst(k.Tok(0), 19);
    return;
  }
  // A bit that is no pin of a port is 39, anything else 45.
  if (!k.IsPin(k.Tok(1))) k.TokenFirst(k.Tok(1), k.IsBit(k.Tok(1)) ? 39 : 45);
  if (!k.IsRegister(k.Tok(3))) k.TokenFirst(k.Tok(3), 6);
  const int16_t steps = k.model().PwmSettings.PWMresa;
  if (steps == 0 || steps > 255) k.TextOnly(19);
  if (k.compiler().StatementErrorFlag) return;
  if (const std::optional<int> text = SoftPwmRefusal(k.compiler(), k.Number(2))) k.TokenFirst(k.Tok(0), *text);
}

// The analog inputs (bit n: ANn) that each code of PCFG3:PCFG0 leaves, from
// the data sheets. Parts with the justification bit in ADCON1 mix analog pins,
// references and digital pins; parts with VCFG bits count the analog pins
// down from AN12.
constexpr std::array<uint16_t, 16> kPcfgAnalogMixed = {0xFF, 0xF7, 0x1F, 0x17, 0x0B, 0x03, 0x00, 0x00,
                                                        0xF3, 0x3F, 0x37, 0x33, 0x13, 0x03, 0x01, 0x01};
constexpr std::array<uint16_t, 16> kPcfgAnalogCounted = {0x1FFF, 0x1FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF,
                                                          0x01FF, 0x00FF, 0x007F, 0x003F, 0x001F, 0x000F,
                                                          0x0007, 0x0003, 0x0001, 0x0000};

// Whether the port configuration the program loads into ADCON1 (the sheet's
// PCFG code) makes the channel an analog input. Devices without PCFG bits
// have nothing to say here.
bool PortConfigurationAnalog(StatementCheck& k, int64_t channel) {
  if (!k.IsBit("pcfg0")) return true;
  if (channel > 15) return false;
  const bool counted = k.IsBit("vcfg0");
  const auto code = static_cast<std::size_t>(k.model().PinoutSettings.IndOLDopt & 0x0F);
  const uint16_t analog = (counted ? kPcfgAnalogCounted : kPcfgAnalogMixed)[code];
  return ((analog >> static_cast<int>(channel)) & 1) != 0;
}

// The pin of an A/D channel: the port bit that carries AN<n> among its names
// (AN3 is GP4 on the 12F675), as its place in PinDirection, where GPIO is
// the first port; nullopt when no port bit does.
struct PinPlace {
  std::size_t port;
  std::size_t bit;
};
std::optional<PinPlace> ChannelPin(StatementCheck& k, const std::string& channel) {
  if (!k.IsPin("AN" + channel)) return std::nullopt;
  const std::string holder = vb::UCase(k.FoundBitHolder());
  const double port = holder == "GPIO" ? 0.0 : static_cast<double>(holder.back() - 'A');
  return PinPlace{StatementCheck::TableIndex(port, kPortLimit),
                  StatementCheck::TableIndex(k.device().FoundRegister.Bit, kBitLimit)};
}

// Whether the chip names the channel (ANS<n> or AN<n>).
bool ChannelOnChip(StatementCheck& k, int64_t value) {
  const std::string channel = std::to_string(value);
  return k.IsBit("ANS" + channel) || k.IsBit("AN" + channel);
}

// The channel's pin must be set up as an analog input: its analog select bit
// (ANSEL) or the port configuration analog, and its pin an input.
bool AnalogInput(StatementCheck& k, int64_t value) {
  const std::string channel = std::to_string(value);
  if (!ChannelOnChip(k, value)) return true;
  const FoundRegister select = k.device().FoundRegister;
  const RegisterMap& map = k.device().RegisterMap;
  if (k.IsBit("pcfg4")) {
    const FoundRegister& f = k.device().FoundRegister;
    return map(f.Bank, f.Address, f.Bit).BitValue != 1;
  }
  const bool ansel = k.IsRegister("ansel");
  FoundRegister anselAt = k.device().FoundRegister;
  const bool ansel0 = k.IsRegister("ansel0");
  if (ansel0) anselAt = k.device().FoundRegister;
  const bool analog = ansel || ansel0 ? map(anselAt.Bank, anselAt.Address, select.Bit).BitValue != 0
                                      : PortConfigurationAnalog(k, value);
  const std::optional<PinPlace> pin = ChannelPin(k, channel);
  const bool input = !pin || k.model().PinDirection[pin->port][pin->bit] != 0;
  return analog && input;
}

// A channel that is no number is the operand reader's to refuse.
void CheckAnalogChannel(StatementCheck& k) {
  const std::optional<int64_t> value = k.Number(1);
  if (value && !AnalogInput(k, *value)) k.TextOnly(86);
}

}  // namespace

void CheckPwm(StatementCheck& k) {
  const bool hardware = k.IsRegister("eccp" + k.Tok(1) + "con") || k.device().Features.HasCcp1;
  if (hardware) {
    CheckHardwarePwm(k);
  } else {
    CheckSoftwarePwm(k);
  }
}

void CheckCaptureCompare(StatementCheck& k) {
  // CAPTURE and COMPARE: the rows read the module and the value; a
  // capture goes into a variable.
  const std::string word = k.Upper(0);
  if (word.ends_with("CAPTURE") && k.Literal(2).IsConstant()) k.TokenFirst(k.Tok(2), 21);
  if (word.ends_with("CAPTURE") || word.ends_with("COMPARE")) return;
  if (!IsModuleNumber(k)) k.TokenFirst(k.Tok(1), 7);
}

// The chip has an A/D converter with a start bit to set.
bool ReadsAnalog(StatementCheck& k) {
  if (!k.device().Features.HasAdc) return false;
  for (const char* start : kAdcStartBits)
    if (k.IsBit(start)) return true;
  return false;
}

void CheckRead(StatementCheck& k) {
  if (!ReadsAnalog(k)) {
    k.TokenFirst(k.Tok(0), 19);
    return;
  }
  CheckAnalogChannel(k);
}

void CheckVout(StatementCheck& k) {
  if (k.IsWord(k.Tok(1)) && k.Number(2).value_or(2) > 1) k.TextOnly(9);
}

void CheckGp2In(StatementCheck& k) {
  const Gp2Settings& gp2 = k.model().GP2;
  if (gp2.Enable == 0) {
    k.TextOnly(99);
    return;
  }
  const std::optional<int64_t> sensor = k.Number(1);
  if (!sensor) throw CheckFailure("no sensor number: " + k.Tok(1));
  const std::size_t channel = StatementCheck::TableIndex(static_cast<double>(*sensor), gp2.MMpin.size());
  if (gp2.MMpin[channel].empty()) {
    k.TextOnly(79);
    return;
  }
  if (!ReadsAnalog(k)) {
    k.TokenFirst(k.Tok(0), 19);
    return;
  }
  // The sensor's pin is the page's setting: one error that names it.
  const std::string& pin = gp2.MMpin[channel];
  const std::optional<int> an = Gp2Channel(pin);
  if (!an || !ChannelOnChip(k, *an)) {
    k.Post("GP2 sensor " + std::to_string(*sensor) + " pin " + pin + LoadText(19));
    return;
  }
  if (!AnalogInput(k, *an)) {
    k.Post("GP2 sensor " + std::to_string(*sensor) + " pin " + pin + " " + vb::Trim(LoadText(86)));
    return;
  }
  // The distance formula reads the 10-bit result right-justified.
  if (gp2.Enable != 0 && k.IsBit("adfm") && k.model().PinoutSettings.Adfm != 1) {
    k.Post(kGp2RightJustified);
    return;
  }
  // The distance goes to the variable as the assignment of the reading.
  k.CheckInner({k.Tok(2), "=", kGp2Reading, k.Tok(3)}, CheckAssignment);
}

void CheckMotor(StatementCheck& k) {
  // The motor's number, 1 to 3.
  const int64_t number = k.Number(1).value_or(0);
  if (number < 1 || number > 3) {
    k.TokenFirst(k.Tok(1), 7);
    return;
  }
  const MotorSettings& motor =
      k.model().Mot[StatementCheck::TableIndex(static_cast<double>(number - 1), k.model().Mot.size())];
  if (k.Upper(0) != "MOTORSTEP") return;
  if (!k.IsShiftDirection(2)) k.TokenFirst(k.Tok(2), 8);
  const std::string mode = k.Upper(3);
  if (mode != "FULL" && mode != "HALF" && k.Number(3).value_or(2) > 1) k.TokenFirst(k.Tok(3), 8);
  if (!k.Empty(4) && !(LeadingReal(motor.Freq) > 0)) k.TextOnly(19);
  // A counted step waits its period in the oscillator's cycles.
  if (!k.Empty(4) && !WholeHertz(std::string_view(k.model().OscillatorHz))) k.TokenFirst(k.Upper(0), 35);
}

}  // namespace veldrano::compiler
