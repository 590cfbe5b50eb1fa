#pragma once
// Which timer serves a CCP channel: capture and compare count on timer 1 or
// 3, PWM on timer 2 or 4. The choice follows the device (one with CCP5 and
// timers 3 and 4, one with timer 3, any other) and the project's timer-3
// CCP selection (the T3CCP bits, 0..3).
#include <cstdint>
#include <string>

namespace veldrano::compiler {

struct Compiler;

enum class CcpDeviceClass { Other, Timer3, FiveModules };
enum class CcpTimerUse { Capture, Compare, CaptureClear, Pwm };

// Worked out afresh from the register map and the device's timers.
CcpDeviceClass ClassifyCcpDevice(Compiler& c);

// The timer (1, 2, 3 or 4) that serves channel `channel` of the standard or
// enhanced module for `use`; 0 when the combination has none.
int CcpTimerFor(CcpDeviceClass device, int selection, int channel, bool enhanced, CcpTimerUse use);
// The same for the project and device of the compile.
int CcpTimer(Compiler& c, int channel, bool enhanced, CcpTimerUse use);

// CAPTUREON, COMPAREON: the timer's ON bit marked in the register map, then
// its control register loaded with its configured value. Nothing without a timer.
void EmitCcpTimerStart(Compiler& c, int channel, bool enhanced, CcpTimerUse use);
// CAPTURE with its reset option: the capture timer's count cleared, high byte first.
void EmitCaptureTimerClear(Compiler& c, int channel, bool enhanced);
// PWMON: the PWM timer's ON bit set; false (nothing emitted) without a timer.
bool EmitPwmTimerOn(Compiler& c, int channel, bool enhanced);
// "PR2" or "PR4"; empty without a timer.
std::string PwmPeriodRegister(int timer);

}  // namespace veldrano::compiler
