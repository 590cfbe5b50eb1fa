#pragma once
// One CCP module (CCPxCON, CCPRxL, CCPRxH, its flag and its pin) in the
// modes its mode bits CCPxM3:0 choose:
// - capture (0100 every falling edge, 0101 every rising, 0110 every 4th
//   rising, 0111 every 16th rising) of the pin's level, as PinChanged
//   reports it: TMR1H:TMR1L into CCPRxH:CCPRxL and CCPxIF set;
// - compare (1000 output high, 1001 low, 1010 flag only, 1011 special event,
//   which also clears timer 1): TMR1 reaching CCPRxH:CCPRxL between two
//   instructions sets CCPxIF;
// - PWM (11xx): at each period start of timer 2 the duty CCPRxL:CCPxCON<5:4>
//   is latched (into CCPRxH as well); the output goes high (stays low for a
//   duty of 0) and goes low duty x prescaler oscillator periods later,
//   unless the duty reaches the period.
// The output is recorded (Output()), not driven onto the pin. Module 1:
// pin RC2, flag PIR1<2>; module 2: pin RC1, flag PIR2<0> (16F87xA, 18F452).
// Timer 1 is read from TMR1H:TMR1L as stored (not through RD16's buffer).
#include <cstdint>
#include <string>
#include <vector>

#include "peripheral.h"
#include "timer2.h"

namespace qorsim {

class CcpModule : public Peripheral, public Timer2::PeriodListener {
 public:
  // A change of the module's output, in oscillator periods (a quarter cycle).
  struct Edge {
    uint64_t quarter = 0;
    bool level = false;
    bool operator==(const Edge&) const = default;
  };

  CcpModule(int module, Timer2& timer);

  void Attached(Simulator& sim) override;
  void Reset(Simulator& sim) override;
  void Step(Simulator& sim) override;
  void PinChanged(Simulator& sim, PinId pin, bool level) override;
  void PeriodStarted(Simulator& sim, uint64_t cycle, int prescaler) override;

  const std::vector<Edge>& Output() const { return output_; }
  // Captures and compare matches so far.
  int Captures() const { return captures_; }
  int Matches() const { return matches_; }

 private:
  uint8_t Mode(Simulator& sim) const;
  uint16_t Timer1(Simulator& sim) const;
  void SetFlag(Simulator& sim);
  void Drive(uint64_t quarter, bool level);

  int module_;
  Timer2& timer_;
  uint32_t control_ = 0, low_ = 0, high_ = 0, flags_ = 0, timerLow_ = 0, timerHigh_ = 0;
  uint8_t flagBit_ = 0;
  PinId pin_;
  std::string pinName_;
  int risingEdges_ = 0;
  uint16_t lastTimer_ = 0;
  bool level_ = false;
  int captures_ = 0, matches_ = 0;
  std::vector<Edge> output_;
};

}  // namespace qorsim
