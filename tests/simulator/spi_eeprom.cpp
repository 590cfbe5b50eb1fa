/*
 * Models the chip as a state machine fed by pin and clock events. A falling chip select starts a
 * frame; Clock gathers bits and hands each whole byte to Byte, which moves the phase on and loads
 * the next output byte. Writes and latch changes wait for Released, when the select rises. A
 * started write lasts until a stored cycle count, after which Step clears the busy flag and the
 * write enable latch.
 */
#include "spi_eeprom.h"

#include "pins.h"
#include "simulator.h"

namespace qorsim {
namespace {

constexpr uint8_t kWrsr = 0x01, kWrite = 0x02, kRead = 0x03, kWrdi = 0x04, kRdsr = 0x05, kWren = 0x06;
constexpr uint8_t kWip = 0x01, kWel = 0x02, kStatusWritable = 0x8C;

}  // namespace

void SpiEeprom::Attached(Simulator& sim) { cs_ = sim.Pins().Find(csName_); }

bool SpiEeprom::Busy(const Simulator& sim) const { return busy_ && sim.Cycles() < busyUntil_; }

void SpiEeprom::Step(Simulator& sim) {
  if (busy_ && !Busy(sim)) {
    busy_ = false;
    wel_ = false;
  }
}

// Reads the busy_ flag and not the cycle counter, so Step must run first for WIP and WEL to be
// current; Byte does this.
uint8_t SpiEeprom::Status() const {
  return static_cast<uint8_t>(protection_ | (wel_ ? kWel : 0) | (busy_ ? kWip : 0));
}

// BP1:BP0 sit in bits 3 and 2 and pick the first protected address: 0x08 gives index 2, so 0x1000
// and up. Index 0 gives kSize, which no wrapped address reaches.
bool SpiEeprom::Protected(uint32_t address) const {
  static constexpr uint32_t kFrom[] = {kSize, kSize - kSize / 4, kSize / 2, 0};
  return address % kSize >= kFrom[(protection_ >> 2) & 3];
}

void SpiEeprom::PinChanged(Simulator& sim, PinId pin, bool level) {
  if (!(pin == cs_)) return;
  if (!level && !shifter_.Selected()) {
    Step(sim);
    shifter_.Select(0xFF);
    phase_ = Phase::Instruction;
    driving_ = false;
    addressBytes_.clear();
    data_.clear();
  } else if (level && shifter_.Selected()) {
    // Deselecting leaves the bit count alone, so Released can still tell whether the frame ended
    // inside a byte.
    shifter_.Deselect();
    driving_ = false;
    Released(sim);
  }
}

std::optional<bool> SpiEeprom::Miso() const {
  if (!driving_ || !shifter_.Selected()) return std::nullopt;
  return shifter_.Out();
}

void SpiEeprom::Clock(Simulator& sim, bool level, bool mosi) {
  if (auto byte = shifter_.Clock(level, mosi)) Byte(sim, *byte);
}

void SpiEeprom::Byte(Simulator& sim, uint8_t byte) {
  Step(sim);
  switch (phase_) {
    case Phase::Instruction:
      // Stays 0 for an instruction ignored while busy, so Released does nothing for it even if the
      // write has ended by then.
      instruction_ = 0;
      if (Busy(sim) && byte != kRdsr) {
        phase_ = Phase::Ignore;
        return;
      }
      instruction_ = byte;
      instructions_.push_back(byte);
      if (byte == kRead || byte == kWrite) phase_ = Phase::Address;
      else if (byte == kRdsr) phase_ = Phase::StatusOut;
      else if (byte == kWrsr) phase_ = Phase::StatusIn;
      else phase_ = Phase::Ignore;
      if (phase_ == Phase::StatusOut) {
        shifter_.Load(Status());
        driving_ = true;
      }
      return;
    case Phase::Address:
      addressBytes_.push_back(byte);
      if (addressBytes_.size() < 2) return;
      addresses_.push_back(addressBytes_);
      // The array needs 13 address bits, so the top three are dropped: 0x2123 becomes 0x0123.
      address_ = ((addressBytes_[0] << 8) | addressBytes_[1]) % kSize;
      if (instruction_ == kWrite) {
        phase_ = Phase::WriteData;
        return;
      }
      phase_ = Phase::ReadOut;
      shifter_.Load(At(address_));
      driving_ = true;
      return;
    case Phase::ReadOut:
      address_ = (address_ + 1) % kSize;
      shifter_.Load(At(address_));
      return;
    case Phase::WriteData:
      data_.push_back(byte);
      return;
    case Phase::StatusOut:
      shifter_.Load(Status());
      return;
    case Phase::StatusIn:
      data_.assign(1, byte);
      phase_ = Phase::Ignore;
      return;
    case Phase::Ignore:
      return;
  }
}

// What an instruction does when the chip select rises after it.
void SpiEeprom::Released(Simulator& sim) {
  if (phase_ == Phase::Ignore && instruction_ != kWren && instruction_ != kWrdi && instruction_ != kWrsr) return;
  if (Busy(sim) || shifter_.BitsIn() != 0) return;
  auto startWriteCycle = [&] {
    busy_ = true;
    busyUntil_ = sim.Cycles() + writeCycles_;
  };
  if (instruction_ == kWren && phase_ == Phase::Ignore) {
    wel_ = true;
  } else if (instruction_ == kWrdi && phase_ == Phase::Ignore) {
    wel_ = false;
  } else if (instruction_ == kWrsr && !data_.empty()) {
    if (!wel_) {
      ++refused_;
      return;
    }
    protection_ = static_cast<uint8_t>(data_[0] & kStatusWritable);
    startWriteCycle();
  } else if (phase_ == Phase::WriteData && !data_.empty()) {
    // Addresses wrap inside the page: from 0x013E, the page is 0x0120 and three bytes go to
    // 0x013E, 0x013F and 0x0120.
    const uint32_t page = address_ - address_ % kPage;
    bool refused = !wel_;
    // Checked before anything is stored, so a refused write leaves the array unchanged.
    for (std::size_t k = 0; k < data_.size() && !refused; ++k)
      refused = Protected(page + (address_ + k) % kPage);
    if (refused) {
      wel_ = false;
      ++refused_;
      return;
    }
    for (std::size_t k = 0; k < data_.size() && k < kPage; ++k) memory_[page + (address_ + k) % kPage] = data_[k];
    startWriteCycle();
  }
}

}  // namespace qorsim
