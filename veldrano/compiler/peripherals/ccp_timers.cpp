#include "veldrano/compiler/peripherals/ccp_timers.h"

#include <span>

#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/core/register_init_values.h"

namespace veldrano::compiler {
namespace {

constexpr int kAny = -1;
constexpr int kTimer3Record = 3;

// One line of a timer table: device class, selection and channel range
// (kAny: any), then the timer for the standard and the enhanced module.
struct TimerRule {
  CcpDeviceClass device;
  int selection;
  int firstChannel, lastChannel;
  int standard, enhanced;
};

using D = CcpDeviceClass;

constexpr TimerRule kPwmRules[] = {
    {D::Other, kAny, kAny, kAny, 2, 2},  {D::Timer3, kAny, kAny, kAny, 2, 2}, {D::FiveModules, 0, kAny, kAny, 2, 2},
    {D::FiveModules, 1, 1, 1, 2, 4},     {D::FiveModules, 1, 2, 5, 4, 4},     {D::FiveModules, 2, 1, 2, 2, 2},
    {D::FiveModules, 2, 3, 5, 4, 4},     {D::FiveModules, 3, kAny, kAny, 4, 4},
};

// Capture and compare differ only for channel 1 of a five-module device with selection 1.
constexpr TimerRule kCaptureRules[] = {
    {D::Other, kAny, kAny, kAny, 1, 1},  {D::Timer3, 0, kAny, kAny, 1, 1},    {D::Timer3, 1, 1, 1, 1, 3},
    {D::Timer3, 1, 2, 2, 3, 3},          {D::Timer3, 1, kAny, kAny, 0, 3},    {D::Timer3, 2, kAny, kAny, 3, 3},
    {D::Timer3, 3, kAny, kAny, 3, 3},    {D::FiveModules, 0, kAny, kAny, 1, 1}, {D::FiveModules, 1, 1, 1, 1, 3},
    {D::FiveModules, 1, 2, 5, 3, 3},     {D::FiveModules, 2, 1, 2, 1, 1},     {D::FiveModules, 2, 3, 5, 3, 3},
    {D::FiveModules, 3, kAny, kAny, 3, 3},
};

constexpr TimerRule kCompareRules[] = {
    {D::Other, kAny, kAny, kAny, 1, 1},  {D::Timer3, 0, kAny, kAny, 1, 1},    {D::Timer3, 1, 1, 1, 1, 3},
    {D::Timer3, 1, 2, 2, 3, 3},          {D::Timer3, 1, kAny, kAny, 0, 3},    {D::Timer3, 2, kAny, kAny, 3, 3},
    {D::Timer3, 3, kAny, kAny, 3, 3},    {D::FiveModules, 0, kAny, kAny, 1, 1}, {D::FiveModules, 1, 1, 1, 1, 1},
    {D::FiveModules, 1, 2, 5, 3, 3},     {D::FiveModules, 2, 1, 2, 1, 1},     {D::FiveModules, 2, 3, 5, 3, 3},
    {D::FiveModules, 3, kAny, kAny, 3, 3},
};

// The clear has no timer for channels above 2 of a timer-3 device with selection 1.
constexpr TimerRule kClearRules[] = {
    {D::Other, kAny, kAny, kAny, 1, 1},  {D::Timer3, 0, kAny, kAny, 1, 1},    {D::Timer3, 1, 1, 1, 1, 3},
    {D::Timer3, 1, 2, 2, 3, 3},          {D::Timer3, 2, kAny, kAny, 3, 3},    {D::Timer3, 3, kAny, kAny, 3, 3},
    {D::FiveModules, 0, kAny, kAny, 1, 1}, {D::FiveModules, 1, 1, 1, 1, 3},  {D::FiveModules, 1, 2, 5, 3, 3},
    {D::FiveModules, 2, 1, 2, 1, 1},     {D::FiveModules, 2, 3, 5, 3, 3},     {D::FiveModules, 3, kAny, kAny, 3, 3},
};

std::span<const TimerRule> RulesFor(CcpTimerUse use) {
  switch (use) {
    case CcpTimerUse::Capture: return kCaptureRules;
    case CcpTimerUse::Compare: return kCompareRules;
    case CcpTimerUse::CaptureClear: return kClearRules;
    case CcpTimerUse::Pwm: return kPwmRules;
  }
  return {};
}

bool Matches(const TimerRule& r, CcpDeviceClass device, int selection, int channel) {
  if (r.device != device) return false;
  if (r.selection != kAny && r.selection != selection) return false;
  return r.firstChannel == kAny || (channel >= r.firstChannel && channel <= r.lastChannel);
}

}  // namespace

CcpDeviceClass ClassifyCcpDevice(Compiler& c) {
  const DeviceFeatureFlags& f = c.model.device.Features;
  const bool fiveModules = HasRegister(c, "ccp5con") || HasRegister(c, "eccp5con");
  if (fiveModules && f.HasTimer3 && f.HasTimer4) return CcpDeviceClass::FiveModules;
  if (f.HasTimer3) return CcpDeviceClass::Timer3;
  return CcpDeviceClass::Other;
}

int CcpTimerFor(CcpDeviceClass device, int selection, int channel, bool enhanced, CcpTimerUse use) {
  for (const TimerRule& r : RulesFor(use))
    if (Matches(r, device, selection, channel)) return enhanced ? r.enhanced : r.standard;
  return 0;
}

int CcpTimer(Compiler& c, int channel, bool enhanced, CcpTimerUse use) {
  const int selection = c.model.TimerSettings[kTimer3Record].CCPxEnable;
  return CcpTimerFor(ClassifyCcpDevice(c), selection, channel, enhanced, use);
}

void EmitCcpTimerStart(Compiler& c, int channel, bool enhanced, CcpTimerUse use) {
  const int timer = CcpTimer(c, channel, enhanced, use);
  if (timer == 0) return;
  const std::string x = std::to_string(timer);
  SetBitValue(c, "tmr" + x + "on", 1);
  const std::string control = "T" + x + "CON";
  c.out.Line(AsmInstruction("movlw", AsmNumber(RegisterValueByName(c, control), AsmForm::Decimal)));
  c.out.Line(AsmInstruction("movwf", control));
}

void EmitCaptureTimerClear(Compiler& c, int channel, bool enhanced) {
  const int timer = CcpTimer(c, channel, enhanced, CcpTimerUse::CaptureClear);
  if (timer == 0) return;
  const std::string x = std::to_string(timer);
  c.out.Line(AsmInstruction("CLRF", "TMR" + x + "H"));
  c.out.Line(AsmInstruction("CLRF", "TMR" + x + "L"));
}

bool EmitPwmTimerOn(Compiler& c, int channel, bool enhanced) {
  const int timer = CcpTimer(c, channel, enhanced, CcpTimerUse::Pwm);
  if (timer == 0) return false;
  EmitBitOp(c, BitOp::Set, "TMR" + std::to_string(timer) + "ON");
  return true;
}

std::string PwmPeriodRegister(int timer) {
  return timer == 2 || timer == 4 ? "PR" + std::to_string(timer) : std::string();
}

}  // namespace veldrano::compiler
