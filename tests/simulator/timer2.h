#pragma once
// Timer 2 counting instruction cycles: TMR2 through the prescaler of
// T2CON<1:0> (1, 4, 16) while TMR2ON (T2CON<2>) is set. The tick after TMR2
// equals PR2 resets it to 0 and starts a PWM period; the postscaler
// (T2CON<6:3>, 1 to 16) counts those resets and sets TMR2IF (PIR1<1>). A
// write to TMR2 or T2CON clears prescaler and postscaler. Registers of the
// 14-bit and 18-series devices by name; counted from the Step before each
// instruction with the set-up that instruction found.
#include <cstdint>
#include <vector>

#include "peripheral.h"

namespace qorsim {

class Timer2 : public Peripheral {
 public:
  // Told of every period start: the cycle it happened at and the prescaler in force.
  class PeriodListener {
   public:
    virtual ~PeriodListener() = default;
    virtual void PeriodStarted(Simulator& sim, uint64_t cycle, int prescaler) = 0;
  };

  void Attached(Simulator& sim) override;
  void Reset(Simulator& sim) override;
  void Step(Simulator& sim) override;
  void RegisterWritten(Simulator& sim, uint32_t cell, uint8_t value) override;

  void Listen(PeriodListener& listener) { listeners_.push_back(&listener); }
  // The cycles of every period start so far.
  const std::vector<uint64_t>& PeriodStarts() const { return starts_; }
  int Prescaler() const { return prescaler_; }
  uint32_t PeriodAddress() const { return period_; }

 private:
  void Advance(Simulator& sim, uint64_t upTo);
  void Tick(Simulator& sim, uint64_t cycle);

  uint32_t control_ = 0, counter_ = 0, period_ = 0, flags_ = 0;
  uint8_t setup_ = 0;     // T2CON as the current instruction found it
  int prescaler_ = 1;
  unsigned prescaleCount_ = 0;
  unsigned postscaleCount_ = 0;
  uint64_t counted_ = 0;  // cycles counted so far
  std::vector<uint64_t> starts_;
  std::vector<PeriodListener*> listeners_;
};

}  // namespace qorsim
