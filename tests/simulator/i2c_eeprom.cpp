#include "i2c_eeprom.h"

#include "simulator.h"

namespace qorsim {
namespace {

constexpr uint8_t kDeviceCode = 0xA;

}  // namespace

void I2cEeprom::Answer(Simulator& sim, I2cBus& bus, bool low) {
  bus.Pull(sim, bus.DriverOf(*this), I2cLine::Sda, low);
}

void I2cEeprom::Stop(Simulator& sim) {
  if (phase_ == Phase::WriteData && !pending_.empty()) {
    for (const auto& [address, value] : pending_) memory_[address] = value;
    pending_.clear();
    busyUntil_ = sim.Cycles() + writeCycles_;
    ++writes_;
  }
  pending_.clear();
  phase_ = Phase::Idle;
}

// A whole byte from the master: what to do with it, and whether to acknowledge.
void I2cEeprom::Byte(Simulator& sim, uint8_t byte) {
  acknowledge_ = false;
  switch (phase_) {
    case Phase::Control: {
      const int select = (byte >> 1) & 7;
      const bool mine =
          (byte >> 4) == kDeviceCode && (select >> shape_.blockBits) == ((shape_.chipSelect & 7) >> shape_.blockBits);
      if (!mine) {
        phase_ = Phase::Idle;
        return;
      }
      if (sim.Cycles() < busyUntil_) {
        ++unanswered_;
        phase_ = Phase::Idle;
        return;
      }
      acknowledge_ = true;
      block_ = static_cast<uint32_t>(select & ((1 << shape_.blockBits) - 1));
      if (byte & 1) {
        phase_ = Phase::ReadOut;
      } else {
        phase_ = Phase::Address;
        addressLeft_ = shape_.addressBytes;
        address_ = 0;
      }
      return;
    }
    case Phase::Address:
      address_ = (address_ << 8) | byte;
      acknowledge_ = true;
      if (--addressLeft_ == 0) {
        if (shape_.addressBytes == 1) address_ |= block_ << 8;
        address_ %= shape_.size;
        phase_ = Phase::WriteData;
      }
      return;
    case Phase::WriteData: {
      const uint32_t pageStart = address_ - address_ % shape_.page;
      pending_.emplace_back(address_, byte);
      address_ = pageStart + (address_ + 1) % shape_.page;
      acknowledge_ = true;
      return;
    }
    default:
      return;
  }
}

void I2cEeprom::LinesChanged(Simulator& sim, I2cBus& bus, bool scl, bool sda) {
  const bool sclWas = scl_, sdaWas = sda_;
  scl_ = scl;
  sda_ = sda;
  if (scl && sclWas && sda != sdaWas) {
    Answer(sim, bus, false);
    sending_ = false;
    if (!sda) {  // START: a repeated one keeps the address of the write before
      pending_.clear();
      phase_ = Phase::Control;
      clocks_ = 0;
      in_ = 0;
    } else {
      Stop(sim);
    }
    return;
  }
  if (scl == sclWas || phase_ == Phase::Idle) return;
  if (scl) {
    ++clocks_;
    if (clocks_ <= 8 && !sending_) in_ = static_cast<uint8_t>((in_ << 1) | (sda ? 1 : 0));
    if (clocks_ == 9 && sending_) masterAcked_ = !sda;
    return;
  }
  // Falling edge: the chip changes SDA only while the clock is low.
  if (clocks_ < 8) {
    if (sending_) Answer(sim, bus, ((out_ >> (7 - clocks_)) & 1) == 0);
    return;
  }
  if (clocks_ == 8) {
    if (sending_) {
      Answer(sim, bus, false);
    } else {
      Byte(sim, in_);
      Answer(sim, bus, acknowledge_);
    }
    return;
  }
  clocks_ = 0;
  in_ = 0;
  Answer(sim, bus, false);
  if (sending_) {
    address_ = (address_ + 1) % shape_.size;
    if (!masterAcked_) {
      sending_ = false;
      phase_ = Phase::Idle;
      return;
    }
  } else if (!acknowledge_) {
    phase_ = Phase::Idle;
    return;
  } else if (phase_ != Phase::ReadOut) {
    return;
  }
  // The next byte of a read: its first bit goes out as the acknowledge ends.
  sending_ = true;
  out_ = memory_[address_];
  Answer(sim, bus, ((out_ >> 7) & 1) == 0);
}

}  // namespace qorsim
