#pragma once
// The MSSP module as a 7-bit I2C slave (SSPM3:SSPM0 = 0110 or 1110 with
// SSPEN set) on an I2cBus. After a START the module shifts in the address
// byte; when its bits 7..1 match SSPADD's (or it is 0 with GCEN set) the
// byte goes to SSPBUF, BF is set, D_A is cleared, R_W takes bit 0, and the
// module acknowledges; SSPIF is set as the acknowledge pulse ends. A write's
// data bytes follow the same way with D_A set; a byte that arrives while BF
// is still set sets SSPOV and is not acknowledged. For a read the module holds SCL low after the acknowledge
// (CKP cleared) until the program writes SSPBUF and sets CKP, then shifts
// the byte out; an acknowledged byte sets SSPIF and holds the clock again,
// a byte not acknowledged ends the transfer. A non-matching address is
// ignored until the next START. Not modelled: 10-bit addresses, the START
// and STOP interrupts of modes 1110 and 1111.
#include <cstdint>

#include "i2c_bus.h"
#include "mssp_registers.h"
#include "peripheral.h"

namespace qorsim {

class MsspI2cSlave : public Peripheral, public I2cDevice {
 public:
  explicit MsspI2cSlave(I2cBus& bus) : bus_(bus) { bus.AddDevice(*this); }

  void Attached(Simulator& sim) override;
  void Reset(Simulator& sim) override;
  uint8_t RegisterRead(Simulator& sim, uint32_t cell, uint8_t stored) override;
  void RegisterWritten(Simulator& sim, uint32_t cell, uint8_t value) override;
  void LinesChanged(Simulator& sim, I2cBus& bus, bool scl, bool sda) override;

 private:
  enum class State { Idle, Address, Receive, Ack, Hold, Transmit, TransmitAck, Ignore };
  static bool Is(const Simulator& sim, uint32_t cell, uint32_t address) {
    return MsspI2cRegisters::Is(sim, cell, address);
  }
  bool Enabled(const Simulator& sim) const;
  void SetStatus(Simulator& sim, uint8_t set, uint8_t clear);
  void Interrupt(Simulator& sim);
  void Scl(Simulator& sim, bool low);
  void Sda(Simulator& sim, bool low);
  void ByteIn(Simulator& sim);
  void Release(Simulator& sim);

  I2cBus& bus_;
  MsspI2cRegisters r_;
  State state_ = State::Idle;
  bool scl_ = true, sda_ = true;
  int bits_ = 0;
  uint8_t shift_ = 0;
  uint8_t status_ = 0;  // BF, R_W, D_A
  bool reading_ = false;  // the master reads
  bool loaded_ = false;   // the program wrote SSPBUF for the master's read
  uint8_t out_ = 0;
};

}  // namespace qorsim
