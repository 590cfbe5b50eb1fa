#pragma once
// The data EEPROM seen from EECON1, EECON2, EEADR and EEDATA.
// Read: setting RD copies the byte at EEADR into EEDATA at once and RD
// clears. Write: 0x55 then 0xAA written to EECON2 by consecutive instruction
// pairs (movlw, movwf), then WR set by the next instruction while WREN is
// set, starts a write of EEDATA to EEADR; an interrupt entry or any other
// instruction inside the sequence leaves WR clear and nothing written
// (counted in Refused). A write takes `WriteCycles` (4 ms at 4 MHz by
// default); then WR clears and EEIF is set. RD and WR can only be set by
// the program. With EEPGD (or, on the 18-series, CFGS) set an access goes
// to program or configuration memory: a read leaves EEDATA alone and a
// write changes no data byte (both counted in OtherSpace). The 18-series
// model starts with CFGS set (its reset value is unknown), so a program that
// does not clear it shows. EEIF: PIR2<4> (16F87xA, 16F88, 18-series),
// PIR1<7> (16F628A, 12F675), EECON1<4> (16F84A). Erased bytes read 0xFF.
#include <cstdint>
#include <string>
#include <vector>

#include "peripheral.h"

namespace qorsim {

class DataEeprom : public Peripheral {
 public:
  struct Write {
    uint64_t cycle = 0;  // when WR was set
    uint8_t address = 0;
    uint8_t value = 0;
  };

  void Attached(Simulator& sim) override;
  void Reset(Simulator& sim) override;
  void Step(Simulator& sim) override;
  void RegisterWritten(Simulator& sim, uint32_t cell, uint8_t value) override;

  uint8_t Data(uint8_t address) const { return data_[address % data_.size()]; }
  void SetData(uint8_t address, uint8_t value) { data_[address % data_.size()] = value; }
  void SetWriteCycles(uint64_t cycles) { writeCycles_ = cycles; }
  const std::vector<Write>& Writes() const { return writes_; }  // started writes
  int Refused() const { return refused_; }
  int OtherSpace() const { return otherSpace_; }
  bool Writing() const { return writing_; }

 private:
  void Control(Simulator& sim, uint8_t value);
  bool OtherSpaceSelected(uint8_t eecon1) const;

  uint32_t eecon1_ = 0, eecon2_ = 0, eeadr_ = 0, eedata_ = 0, eeifRegister_ = 0;
  uint8_t eeifMask_ = 0;
  bool series18_ = false;
  std::vector<uint8_t> data_ = std::vector<uint8_t>(256, 0xFF);
  uint64_t writeCycles_ = 4000;
  uint64_t steps_ = 0;  // instructions and interrupt entries begun
  int unlock_ = 0;      // 1: 0x55 written, 2: 0xAA followed
  uint64_t unlockStep_ = 0;
  bool writing_ = false;
  bool writeLands_ = false;
  uint64_t writeEnds_ = 0;
  std::vector<Write> writes_;
  int refused_ = 0;
  int otherSpace_ = 0;
};

}  // namespace qorsim
