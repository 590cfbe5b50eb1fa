#pragma once
// The CCP statements: PWM and EPWM set-up and direction, PWMDUTY, the
// capture and compare modes and their data moves, PWMON and the OFF forms.
// A channel is the module number 1..6; a number the project's settings do
// not hold fails the statement (StatementFailure).
#include <optional>
#include <cstdint>
#include <string>

#include "veldrano/compiler/peripherals/ccp_timers.h"
#include "veldrano/compiler/statements/operand_arguments.h"

namespace veldrano::compiler {

struct Compiler;

// The module's control register: ECCPnCON where the device has one, else CCPnCON.
std::string CcpControlRegister(Compiler& c, int channel);
// The prefix of its data pair: "ECCPR" where the device has ECCPRnL, else "CCPR".
std::string CcpDataPrefix(Compiler& c, int channel);

// PWM / EPWM n FWD or RW: the full-bridge direction bit set or cleared.
void EmitPwmDirection(Compiler& c, int channel, bool enhanced, bool forward);

// PWM / EPWM n f duty [k]: module cleared, period, duty, timer prescaler,
// dead band and PWM mode. A frequency the period calculator cannot serve,
// or a channel without a PWM timer, shows the calculator's message, posts
// it as an error and writes nothing.
struct PwmSetup {
  int channel = 1;
  bool enhanced = false;
  int64_t frequency = 0;
  ValueOperand duty;
  int byteIndex = 0;
};
// What refuses a PWM set-up, as shown after its line number: a frequency
// its timer cannot serve (after the message box that says so), a literal
// duty past the resolution it gives; nullopt when it can be built.
std::optional<std::string> PwmSetupRefusal(Compiler& c, const PwmSetup& s);
void EmitPwmSetup(Compiler& c, const PwmSetup& s);
// A literal duty past the resolution of the last set-up.
std::optional<std::string> PwmDutyRefusal(Compiler& c, const ValueOperand& duty);

// PWMDUTY / EPWMDUTY n duty [k]: the duty in the resolution of the last PWM
// set-up of this compile (eight bits before any). With more than eight bits
// the two low bits replace CCPnCON<5:4> and the upper eight go to CCPRnL.
void EmitPwmDuty(Compiler& c, int channel, const ValueOperand& duty, int byteIndex);

// CAPTUREON / COMPAREON (use Capture or Compare): the mode set, the timer
// started. `enhanced` is the keyword's E form.
void EmitCcpModeOn(Compiler& c, int channel, bool enhanced, CcpTimerUse use);
// PWMON: the PWM mode bits OR-ed in, an auto-shutdown restarted, the timer on.
void EmitPwmOn(Compiler& c, int channel);
// Every OFF form: the mode bits cleared.
void EmitCcpOff(Compiler& c, int channel);
// COMPARE n value: the compare pair loaded (the high byte from a word, a
// long or a literal).
void EmitCcpCompare(Compiler& c, int channel, const ValueOperand& value);
// CAPTURE n variable: the captured pair read, high byte first; the timer
// cleared when the module's reset option is set.
void EmitCcpCapture(Compiler& c, int channel, const std::string& target);

}  // namespace veldrano::compiler
