// PWM and EPWM set-up and direction, and the duty cycle of PWMDUTY.
#include <string>

#include "veldrano/base/message_box.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/operand_values.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/literal_constants.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/peripherals/ccp_settings.h"
#include "veldrano/compiler/peripherals/ccp_statements.h"
#include "veldrano/compiler/peripherals/pwm_timer2.h"
#include "veldrano/compiler/core/register_init_values.h"
#include "veldrano/compiler/statements/pin_statements.h"
#include "veldrano/project/device/symbol_lookup.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

constexpr int kTenBitDuty = 8;      // above this resolution the duty has ten bits
constexpr int64_t kEightBitDutyLargest = 255;
constexpr int kOverflowText = 62;
constexpr const char* kDutyBitsClear = "0xCF";  // CCPnCON without the duty's two low bits (5..4)

void Op(Compiler& c, std::string_view mnemonic, const std::string& operands = "") {
  c.out.Line(AsmInstruction(mnemonic, operands));
}

// The T2CKPS code of a prescaler factor: 1, 4, 16 give 0, 1, 2.
int PrescalerCode(int16_t prescaler) { return prescaler == 16 ? 2 : prescaler == 4 ? 1 : 0; }

// The period and prescaler bits of the PWM timer `x`; its control register
// keeps the postscaler and ON bit the project configures.
void EmitTimerPrescaler(Compiler& c, int timer, int16_t prescaler) {
  const std::string x = std::to_string(timer);
  const int code = PrescalerCode(prescaler);
  SetBitValue(c, "t" + x + "ckps0", code & 1);
  SetBitValue(c, "t" + x + "ckps1", (code >> 1) & 1);
  const std::string control = "T" + x + "CON";
  Op(c, "movlw", AsmNumber(RegisterValueByName(c, control), AsmForm::Decimal));
  Op(c, "movwf", control);
}

void EmitDelayRegister(Compiler& c, const std::string& reg, uint8_t delay) {
  Op(c, "movlw", AsmNumber(delay, AsmForm::Hex));
  Op(c, "movwf", reg);
}

// The dead-band delay: ECCPnDEL (for PWM only where there is no ECCPnCON)
// and PWMnCON.
void EmitDeadBand(Compiler& c, const PwmSetup& s, uint8_t delay) {
  const std::string n = std::to_string(s.channel);
  const std::string del = "ECCP" + n + "DEL";
  if (HasRegister(c, del) && (s.enhanced || !HasRegister(c, "ECCP" + n + "CON"))) EmitDelayRegister(c, del, delay);
  if (HasRegister(c, "PWM" + n + "CON")) EmitDelayRegister(c, "PWM" + n + "CON", delay);
}

// A ten-bit literal duty, split here: CCPnCON<5:4> and CCPRnL.
void EmitTenBitLiteralDuty(Compiler& c, const std::string& control, const std::string& low, int value) {
  const int lowBits = value & 3;
  Op(c, "movlw", kDutyBitsClear);
  Op(c, "andwf", control + ",1");
  if (lowBits != 0) {
    Op(c, "movlw", AsmNumber(lowBits << 4, AsmForm::Hex));
    Op(c, "iorwf", control + ",1");
  }
  EmitMove(c, NamedOperand(c, low), ConstantOperand((value >> 2) & 0xFF), 0);
}

// A ten-bit duty in a variable: its two low bits into CCPnCON<5:4>, the
// value shifted right twice through WREG1 into CCPRnL.
void EmitTenBitVariableDuty(Compiler& c, const std::string& control, const std::string& low, const std::string& duty,
                            int byteIndex) {
  Op(c, "movlw", kDutyBitsClear);
  Op(c, "andwf", control + ",1");
  Op(c, "swapf", duty + ",0");
  Op(c, "andlw", "0x30");
  Op(c, "iorwf", control + ",1");
  // The whole duty into WREG1; a byte duty fills it with zeros above, so no
  // stale upper byte shifts into it.
  EmitMove(c, NamedOperand(c, "WREG1"), NamedOperand(c, duty));
  EmitRotate(c, "WREG1", 0);
  EmitRotate(c, "WREG1", 0);
  EmitMove(c, NamedOperand(c, low), NamedOperand(c, "WREG1"), byteIndex);
}

// The timer of a set-up and its plan; a timer that cannot serve it has
// shown the message box that says so.
struct PwmPlan {
  int timer = 0;
  PwmTimer2 timer2;
  bool Served() const { return timer != 0 && timer2.served && timer2.period >= 0; }
};
PwmPlan PlanPwm(Compiler& c, const PwmSetup& s) {
  PwmPlan plan;
  plan.timer = CcpTimer(c, s.channel, s.enhanced, CcpTimerUse::Pwm);
  if (plan.timer != 0) {
    plan.timer2 = ComputePwmTimer2(c.model.OscillatorHz, s.frequency, c.model.device.PwmMaxResolution, c.io.messages);
  } else {
    c.io.messages.Show(LoadText(PwmTimer2MessageText()), "", MessageIcon::Critical, MessageButtons::Ok);
  }
  return plan;
}

std::string UnservedText(const PwmSetup& s) { return LoadText(PwmTimer2MessageText()) + " " + std::to_string(s.frequency); }

// Eight bits of duty: a larger literal would be cut.
std::optional<std::string> DutyRefusal(int resolution, const ValueOperand& duty) {
  if (duty.literal && resolution <= kTenBitDuty && *duty.literal > kEightBitDutyLargest)
    return duty.written + LoadText(kOverflowText);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> PwmSetupRefusal(Compiler& c, const PwmSetup& s) {
  const PwmPlan plan = PlanPwm(c, s);
  if (!plan.Served()) return UnservedText(s);
  return DutyRefusal(plan.timer2.resolution, s.duty);
}

std::optional<std::string> PwmDutyRefusal(Compiler& c, const ValueOperand& duty) {
  return DutyRefusal(c.records.PwmResolution, duty);
}

void EmitPwmDirection(Compiler& c, int channel, bool enhanced, bool forward) {
  const std::string bit = (enhanced ? "EPWM" : "P") + std::to_string(channel) + "M1";
  EmitBitOp(c, forward ? BitOp::Set : BitOp::Clear, bit);
}

void EmitPwmSetup(Compiler& c, const PwmSetup& s) {
  const CcpChannelSettings settings = ReadCcpChannelSettings(c, s.channel, s.enhanced);
  const PwmPlan pwm = PlanPwm(c, s);
  const int timer = pwm.timer;
  const PwmTimer2& plan = pwm.timer2;
  c.records.PwmResolution = plan.resolution;
  if (!pwm.Served()) return AddErrorOrDefect(c, UnservedText(s));

  const std::string n = std::to_string(s.channel);
  const std::string control = (s.enhanced ? "ECCP" : "CCP") + n + "CON";
  Op(c, "CLRF", control);
  EmitMove(c, NamedOperand(c, PwmPeriodRegister(timer)), ConstantOperand(plan.period), 0);
  EmitPwmDuty(c, s.channel, s.duty, s.byteIndex);
  EmitTimerPrescaler(c, timer, plan.prescaler);
  EmitDeadBand(c, s, settings.pwmDelay);
  Op(c, "movlw", AsmNumber(PwmModeBits(settings), AsmForm::Hex));
  Op(c, "IORWF", control + ",1");
}

void EmitPwmDuty(Compiler& c, int channel, const ValueOperand& duty, int byteIndex) {
  const std::string n = std::to_string(channel);
  const std::string low = HasRegister(c, "ECCPR" + n + "L") ? "ECCPR" + n + "L" : "CCPR" + n + "L";
  const std::string control = CcpControlRegister(c, channel);
  if (const std::optional<std::string> refused = PwmDutyRefusal(c, duty)) return AddErrorOrDefect(c, *refused);
  Op(c, "clrwdt");
  if (c.records.PwmResolution > kTenBitDuty) {
    if (duty.literal) EmitTenBitLiteralDuty(c, control, low, static_cast<int>(*duty.literal));
    else EmitTenBitVariableDuty(c, control, low, duty.written, byteIndex);
    return;
  }
  EmitMove(c, NamedOperand(c, low), MoveOperandOf(c, duty), duty.literal ? 0 : byteIndex);
}

}  // namespace veldrano::compiler
