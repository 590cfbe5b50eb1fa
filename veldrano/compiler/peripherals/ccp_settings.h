#pragma once
// One CCP module's settings as the statements read them: the standard set
// or its enhanced twin of PwmSettings.
#include <cstdint>

namespace veldrano::compiler {

struct Compiler;

struct CcpChannelSettings {
  uint8_t pwmMode = 0;     // CCPnCON<1:0> in PWM mode
  uint8_t pwmOut = 0;      // CCPnCON<7:6>
  uint8_t pwmDelay = 0;    // dead band
  int16_t captureChoice = 0;  // + 4: the capture mode
  int16_t compareChoice = 0;  // + 8: the compare mode
  int16_t resetTimer = 0;     // 1: clear the timer after each CAPTURE
};

// Throws StatementFailure for a channel the settings do not hold (beyond 0..6).
CcpChannelSettings ReadCcpChannelSettings(Compiler& c, int channel, bool enhanced);

// The PWM mode value of CCPnCON: mode bits, 1100 and the output bits.
int PwmModeBits(const CcpChannelSettings& s);

}  // namespace veldrano::compiler
