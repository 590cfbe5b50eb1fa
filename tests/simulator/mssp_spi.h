#pragma once
// The MSSP module in SPI master mode, from its registers. A write of SSPBUF
// while SSPEN (SSPCON<5>) is set and SSPM3:SSPM0 is 0 to 3 clocks the byte
// out on SDO, most significant bit first, and the byte on SDI in: eight bit
// times of Fosc/4, /16 or /64 (mode 3, timer 2, is taken as /64). CKP
// (SSPCON<4>) is the clock's idle level; CKE (SSPSTAT<6>) set sends on the
// edge back to idle, clear on the edge away from it; the input is taken on
// the other edge (SMP makes no difference at this level). When the byte is in,
// SSPBUF holds it, BF (SSPSTAT<0>) and SSPIF (PIR1<3>) are set; a read of
// SSPBUF clears BF. A write during a transfer sets WCOL (SSPCON<7>) and is
// lost. The clock and data lines reach the chips only while the SCK and SDO
// pins are outputs; a master input line that no chip drives reads 1. A CKP
// change while the module is on moves the clock line: the chips see that
// edge. Slave modes are not modelled.
#include <cstdint>
#include <string>
#include <vector>

#include "peripheral.h"
#include "spi_bus.h"

namespace qorsim {

class MsspSpi : public Peripheral {
 public:
  explicit MsspSpi(std::string sck = "RC3", std::string sdi = "RC4", std::string sdo = "RC5")
      : sckName_(std::move(sck)), sdiName_(std::move(sdi)), sdoName_(std::move(sdo)) {}

  void AddTarget(SpiTarget& target) { targets_.push_back(&target); }

  void Attached(Simulator& sim) override;
  void Reset(Simulator& sim) override;
  void Step(Simulator& sim) override;
  uint8_t RegisterRead(Simulator& sim, uint32_t cell, uint8_t stored) override;
  void RegisterWritten(Simulator& sim, uint32_t cell, uint8_t value) override;

  // Each byte clocked: sent and received, with the clock mode of the transfer.
  struct Transfer {
    uint8_t sent = 0;
    uint8_t received = 0;
    bool ckp = false;
    bool cke = false;
  };
  const std::vector<Transfer>& Transfers() const { return transfers_; }
  bool ClockLevel() const { return sck_; }

 private:
  bool Is(const Simulator& sim, uint32_t cell, uint32_t address) const;
  void MoveClock(Simulator& sim, bool level);
  bool MasterInput(Simulator& sim) const;
  void Exchange(Simulator& sim, uint8_t byte);
  void ShowBf(Simulator& sim) const;

  std::string sckName_, sdiName_, sdoName_;
  PinId sckPin_, sdiPin_, sdoPin_;
  uint32_t sspbuf_ = 0, sspstat_ = 0, sspcon_ = 0, pir1_ = 0;
  std::vector<SpiTarget*> targets_;
  bool sck_ = false;
  bool sdo_ = false;
  bool shifting_ = false;
  bool bf_ = false;
  uint64_t doneAt_ = 0;
  uint8_t received_ = 0;
  uint8_t buffer_ = 0;  // SSPBUF as the program last wrote or the module filled it
  std::vector<Transfer> transfers_;
};

}  // namespace qorsim
