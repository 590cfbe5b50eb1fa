#pragma once
// The hardware USART seen from its registers (TXREG/RCREG, or TXREG1/RCREG1).
// Transmit: a byte written to TXREG moves into the shift register at the
// next instruction when that is empty and TXEN (TXSTA<5>) is set; the shift
// register then takes ten bit times of the baud-rate generator (SPBRG, BRGH
// = TXSTA<2>). TXIF (PIR1<4>) is set while TXREG is empty, TRMT (TXSTA<1>)
// while the shift register is. Receive (UsartReceiver): a byte a test hands
// over completes at the next instruction; RCIF (PIR1<5>) is set while one
// waits, and a read of RCREG takes it; OERR (RCSTA<1>) shows an overrun.
// The flag bits are the model's: program writes to them are undone before
// the next instruction. No pins are driven.
#include <cstdint>
#include <deque>
#include <vector>

#include "peripheral.h"
#include "usart_receiver.h"

namespace qorsim {

class HardwareUsart : public Peripheral {
 public:
  // One write of TXREG by the program.
  struct TransmitWrite {
    uint64_t cycle = 0;
    uint8_t byte = 0;
    bool holdingEmpty = false;  // TXIF was set: nothing waiting in TXREG was overwritten
    bool shiftEmpty = false;    // TRMT was set
  };

  void Attached(Simulator& sim) override;
  void Reset(Simulator& sim) override;
  void Step(Simulator& sim) override;
  uint8_t RegisterRead(Simulator& sim, uint32_t cell, uint8_t stored) override;
  void RegisterWritten(Simulator& sim, uint32_t cell, uint8_t value) override;

  // A byte arrives at the next instruction; a third one while two wait
  // unread is lost and stops reception (overrun), as on the part.
  void Receive(uint8_t byte);
  // Bytes lost to an overrun or to a receiver that was off.
  int LostBytes() const { return receiver_.Lost(); }

  const std::vector<TransmitWrite>& Writes() const { return writes_; }
  // Bytes that went into the shift register, in order.
  const std::vector<uint8_t>& Sent() const { return sent_; }
  // TXREG and the shift register are both empty.
  bool Idle() const { return !holding_ && !shifting_; }

 private:
  uint64_t BitCycles(const Simulator& sim) const;
  void ShowFlags(Simulator& sim) const;

  uint32_t txreg_ = 0, rcreg_ = 0, txsta_ = 0, rcsta_ = 0, pir1_ = 0, spbrg_ = 0;
  bool holding_ = false;  // a byte waits in TXREG
  uint8_t holdingByte_ = 0;
  bool shifting_ = false;
  uint64_t shiftEnds_ = 0;
  std::deque<uint8_t> arriving_;  // handed over, not yet completed
  UsartReceiver receiver_;
  std::vector<TransmitWrite> writes_;
  std::vector<uint8_t> sent_;
};

}  // namespace qorsim
