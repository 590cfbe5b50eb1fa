#include "data_eeprom.h"

#include "simulator.h"

namespace qorsim {
namespace {

constexpr uint8_t kRd = 0x01, kWr = 0x02, kWren = 0x04, kCfgs = 0x40, kEepgd = 0x80;  // EECON1

struct Sizes {
  const char* device;
  std::size_t bytes;
};
constexpr Sizes kSizes[] = {{"16F84A", 64}, {"16F628A", 128}, {"12F675", 128}, {"16F88", 256}};

}  // namespace

void DataEeprom::Attached(Simulator& sim) {
  const std::string name = UpperName(sim.Device().name);
  series18_ = sim.Device().core == CoreKind::k18Series;
  eecon1_ = sim.RegisterAddress("EECON1");
  eecon2_ = sim.RegisterAddress("EECON2");
  eeadr_ = sim.RegisterAddress("EEADR");
  eedata_ = sim.Registers().count("EEDATA") ? sim.RegisterAddress("EEDATA") : sim.RegisterAddress("EEDAT");
  if (name == "16F84A") {
    eeifRegister_ = eecon1_;
    eeifMask_ = 0x10;
  } else if (name == "16F628A" || name == "12F675") {
    eeifRegister_ = sim.RegisterAddress("PIR1");
    eeifMask_ = 0x80;
  } else {
    eeifRegister_ = sim.RegisterAddress("PIR2");
    eeifMask_ = 0x10;
  }
  std::size_t bytes = 256;
  for (const Sizes& s : kSizes)
    if (name == s.device) bytes = s.bytes;
  data_.assign(bytes, 0xFF);
  sim.ClaimRegister(eecon1_, *this);
  sim.ClaimRegister(eecon2_, *this);
  Reset(sim);
}

void DataEeprom::Reset(Simulator& sim) {
  steps_ = 0;
  unlock_ = 0;
  writing_ = false;
  writes_.clear();
  refused_ = 0;
  otherSpace_ = 0;
  sim.Write(eecon1_, series18_ ? kCfgs : 0);
}

bool DataEeprom::OtherSpaceSelected(uint8_t eecon1) const {
  return (eecon1 & kEepgd) || (series18_ && (eecon1 & kCfgs));
}

void DataEeprom::Step(Simulator& sim) {
  ++steps_;
  if (writing_ && sim.Cycles() >= writeEnds_) {
    writing_ = false;
    if (writeLands_) data_[writes_.back().address % data_.size()] = writes_.back().value;
    sim.Write(eecon1_, sim.Read(eecon1_) & static_cast<uint8_t>(~kWr));
    sim.Write(eeifRegister_, sim.Read(eeifRegister_) | eeifMask_);
  }
}

void DataEeprom::RegisterWritten(Simulator& sim, uint32_t cell, uint8_t value) {
  if (static_cast<int64_t>(cell) == sim.CellOf(eecon1_)) {
    Control(sim, value);
    return;
  }
  // EECON2: the unlock pair, each write two instructions after the last.
  if (value == 0x55) {
    unlock_ = 1;
  } else if (value == 0xAA && unlock_ == 1 && steps_ == unlockStep_ + 2) {
    unlock_ = 2;
  } else {
    unlock_ = 0;
  }
  unlockStep_ = steps_;
  sim.Write(eecon2_, 0);  // not a physical register: reads 0
}

void DataEeprom::Control(Simulator& sim, uint8_t value) {
  uint8_t eecon1 = value;
  const bool unlocked = unlock_ == 2 && steps_ == unlockStep_ + 1;
  unlock_ = 0;
  if (writing_) {
    eecon1 |= kWr;  // only the hardware clears WR
  } else if (value & kWr) {
    if (unlocked && (value & kWren)) {
      writing_ = true;
      writeEnds_ = sim.Cycles() + writeCycles_;
      writeLands_ = !OtherSpaceSelected(value);
      if (!writeLands_) ++otherSpace_;
      writes_.push_back({sim.Cycles(), sim.Read(eeadr_), sim.Read(eedata_)});
    } else {
      eecon1 &= static_cast<uint8_t>(~kWr);
      ++refused_;
    }
  }
  if (value & kRd) {
    eecon1 &= static_cast<uint8_t>(~kRd);
    if (OtherSpaceSelected(value)) ++otherSpace_;
    else sim.Write(eedata_, data_[sim.Read(eeadr_) % data_.size()]);
  }
  sim.Write(eecon1_, eecon1);
}

}  // namespace qorsim
