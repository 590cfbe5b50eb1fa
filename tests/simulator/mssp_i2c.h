#pragma once
// The MSSP module as an I2C master (SSPM3:SSPM0 = 1000 with SSPEN set), on
// an I2cBus through its own open-drain drivers (the SCL and SDA pins are
// inputs then). The baud generator gives each half of a clock period
// (SSPADD + 1) / 2 instruction cycles. SSPCON2 starts one action at a time:
// SEN a START, RSEN a repeated START, PEN a STOP, RCEN eight bits in (then
// SSPBUF holds them and BF is set), ACKEN the acknowledge bit ACKDT; the
// hardware clears the bit when it is done. A write of SSPBUF sends the byte,
// most significant bit first, and clocks the ninth bit in as ACKSTAT; BF and
// R_W (SSPSTAT<2>) are set until then. Every finished action sets SSPIF
// (PIR1<3>). A write of SSPBUF or SSPCON2 while an action runs sets WCOL;
// the byte written to SSPBUF is dropped. Not modelled: clock stretching by a slave, bus collisions
// and arbitration, the slave modes.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "i2c_bus.h"
#include "mssp_registers.h"
#include "peripheral.h"

namespace qorsim {

class MsspI2c : public Peripheral {
 public:
  explicit MsspI2c(I2cBus& bus) : bus_(bus), driver_(bus.AddDriver()) {}

  void Attached(Simulator& sim) override;
  void Reset(Simulator& sim) override;
  void Step(Simulator& sim) override;
  uint8_t RegisterRead(Simulator& sim, uint32_t cell, uint8_t stored) override;
  void RegisterWritten(Simulator& sim, uint32_t cell, uint8_t value) override;

 private:
  // One change on the lines, `delay` half cycles after the one before.
  struct Action {
    uint64_t delay;
    std::function<void(Simulator&)> run;
  };
  static bool Is(const Simulator& sim, uint32_t cell, uint32_t address) {
    return MsspI2cRegisters::Is(sim, cell, address);
  }
  bool Enabled(const Simulator& sim) const;
  bool Busy() const { return !actions_.empty(); }
  uint64_t HalfPeriod(const Simulator& sim) const;
  void Queue(Simulator& sim, std::deque<Action> actions);
  void Scl(Simulator& sim, bool low) { bus_.Pull(sim, driver_, I2cLine::Scl, low); }
  void Sda(Simulator& sim, bool low) { bus_.Pull(sim, driver_, I2cLine::Sda, low); }
  void SetBits(Simulator& sim, uint32_t address, uint8_t set, uint8_t clear);
  // BF, R_W, S and P: the module's own bits of SSPSTAT.
  void SetStatus(Simulator& sim, uint8_t set, uint8_t clear);
  void Done(Simulator& sim, uint8_t sspcon2Bit);
  void Start(Simulator& sim, uint8_t sspcon2);
  void Transmit(Simulator& sim, uint8_t byte);

  I2cBus& bus_;
  int driver_;
  MsspI2cRegisters r_;
  std::deque<Action> actions_;
  uint64_t dueAt_ = 0;  // half cycles
  uint8_t shift_ = 0;
  uint8_t buffer_ = 0;  // SSPBUF as the program last wrote or the module filled it
  bool receiving_ = false;
  uint8_t status_ = 0;
};

}  // namespace qorsim
