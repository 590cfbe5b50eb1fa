#pragma once
// Timer 1 counting instruction cycles: TMR1H:TMR1L through the prescaler of
// T1CON<5:4> (1, 2, 4, 8) while TMR1ON is set and TMR1CS selects the
// instruction clock; the overflow from 0xFFFF sets TMR1IF (PIR1<0>). A write
// to TMR1L or TMR1H clears the prescaler. With RD16 (T1CON<7>, 18-series)
// TMR1H is a buffer: a read of TMR1L loads it, a write of TMR1L writes it.
// External clock and gate are not simulated.
#include <cstdint>

#include "peripheral.h"

namespace qorsim {

class Timer1 : public Peripheral {
 public:
  struct Cells {
    int32_t control, low, high, flags;
  };
  Timer1(Simulator& sim, Cells cells, bool read16) : sim_(sim), cells_(cells), read16_(read16) {}

  void Install();
  void ResetState();
  // The setup in force for one instruction, then its cycles.
  void Begin() {
    if (*control_ != setup_) Setup(*control_);
  }
  void Count(int cycles) {
    if ((setup_ & 0x03) == 0x01) Advance(cycles);  // on, counting the instruction clock
  }

  uint8_t RegisterRead(Simulator& sim, uint32_t cell, uint8_t stored) override;
  void RegisterWritten(Simulator& sim, uint32_t cell, uint8_t value) override;

 private:
  bool Buffered() const;
  void Setup(uint8_t control);
  void Advance(int cycles);

  Simulator& sim_;
  Cells cells_;
  const uint8_t* control_ = nullptr;  // T1CON's cell (the cells never move)
  bool read16_;
  uint8_t setup_ = 0;
  unsigned prescale_ = 0;
  uint8_t high_ = 0;  // the counter's high byte while TMR1H is a buffer
};

}  // namespace qorsim
