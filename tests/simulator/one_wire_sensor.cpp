/*
 * Decodes the master's pulses by their length and answers by pulling the line low in timed
 * windows. Step compares the pin with masterLow_; a fall goes to SlotBegins, which decides whether
 * this is a read slot, and a release goes to MasterReleased, which tells a reset from a written
 * bit. Neither touches the pin: they set pullFrom_ and pullUntil_, and Step applies that window.
 * Bytes waiting in out_ turn the coming slots into read slots.
 */
#include "one_wire_sensor.h"

#include "pins.h"
#include "simulator.h"

namespace qorsim {

void OneWireSensor::Attached(Simulator& sim) {
  pin_ = sim.Pins().Find(pinName_);
  Reset(sim);
}

void OneWireSensor::Reset(Simulator& sim) {
  state_ = State::Idle;
  masterLow_ = false;
  pullFrom_ = pullUntil_ = -1;
  // Pull does nothing when the state is unchanged, so pretending the line is held forces the
  // release through to the pin.
  pulled_ = true;
  Pull(sim, false);
}

double OneWireSensor::Now(const Simulator& sim) const { return static_cast<double>(sim.Cycles()) / cyclesPerUs_; }

void OneWireSensor::Fault(const std::string& what, double at) {
  faults_.push_back(what + " at " + std::to_string(static_cast<int64_t>(at)) + " us");
  state_ = State::Fault;
  pullFrom_ = pullUntil_ = -1;
}

void OneWireSensor::Pull(Simulator& sim, bool low) {
  if (pulled_ == low) return;
  pulled_ = low;
  sim.Pins().SetInput(pin_, !low);
}

void OneWireSensor::Step(Simulator& sim) {
  PinModel& pins = sim.Pins();
  const double now = Now(sim);
  const bool output = pins.IsOutput(pin_);
  if (output && pins.Level(pin_) && state_ != State::Fault)
    Fault("the pin drove the line high", now);
  const bool low = output && !pins.Level(pin_);
  if (low && !masterLow_) {
    masterLow_ = true;
    fall_ = now;
    SlotBegins(now);
  } else if (!low && masterLow_) {
    masterLow_ = false;
    MasterReleased(now);
  }
  Pull(sim, pullFrom_ >= 0 && now >= pullFrom_ && now <= pullUntil_);
}

void OneWireSensor::SlotBegins(double now) {
  readSlot_ = false;
  if (parasite_ && state_ == State::Converting && now < convertedAt_)
    return Fault("line pulled low during a parasite-powered conversion", now);
  // The fall may still begin a reset, which only its length at the release can show.
  if (state_ == State::Idle || state_ == State::Fault) return;
  // After a reset lastSlot_ is the release time, so the first slot must wait 60 us from there.
  if (now - lastSlot_ < 60) return Fault("slot begun " + std::to_string(now - lastSlot_) + " us after the last", now);
  lastSlot_ = now;
  bool bit = true;
  if (!out_.empty()) {
    readSlot_ = true;
    // Bits go out lowest first, each used up at the fall of its slot.
    bit = (out_.front() >> outBit_) & 1;
    if (++outBit_ == 8) {
      outBit_ = 0;
      out_.pop_front();
    }
  } else if (state_ == State::Converting) {
    readSlot_ = true;
    bit = now >= convertedAt_;
  }
  if (readSlot_ && !bit) {
    pullFrom_ = now;
    pullUntil_ = now + 15;
  }
}

void OneWireSensor::MasterReleased(double now) {
  const double low = now - fall_;
  // Tested before the state, so a reset also ends a fault.
  if (low >= 480) {
    ++resets_;
    state_ = State::Rom;
    out_.clear();
    outBit_ = inBits_ = writtenSinceReset_ = 0;
    lastSlot_ = now;  // the first slot follows the presence pulse
    pullFrom_ = now + presenceFrom_;
    pullUntil_ = now + presenceUntil_;
    return;
  }
  if (state_ == State::Idle || state_ == State::Fault) return;
  if (readSlot_) {
    if (low >= 15) Fault("read slot low for " + std::to_string(low) + " us", now);
    return;
  }
  if (low < 15) return WriteBit(true);
  // Lows from 15 to below 60 us, or above 120 and below 480, fit neither bit: 30 us is a fault.
  if (low >= 60 && low <= 120) return WriteBit(false);
  Fault("write slot low for " + std::to_string(low) + " us", now);
}

void OneWireSensor::WriteBit(bool bit) {
  // The first bit received ends up as bit 0 after eight shifts, which also push out the previous
  // byte.
  inByte_ = static_cast<uint8_t>((inByte_ >> 1) | (bit ? 0x80 : 0));
  if (++inBits_ < 8) return;
  inBits_ = 0;
  received_.push_back(inByte_);
  if (++writtenSinceReset_ == replyAfter_) out_.assign(reply_.begin(), reply_.end());
  if (state_ == State::Rom) {
    // Any other ROM command leaves the sensor silent until the next reset.
    state_ = inByte_ == 0xCC ? State::Function : State::Idle;
  } else if (state_ == State::Function && inByte_ == 0x44) {
    ++conversions_;
    state_ = State::Converting;
    // Conversion time counts from the fall of the command's last slot, not from its release.
    convertedAt_ = lastSlot_ + conversionUs_;
  } else if (state_ == State::Function && inByte_ == 0xB4) {
    out_.assign({static_cast<uint8_t>(parasite_ ? 0x00 : 0xFF)});
  } else if (state_ == State::Function && inByte_ == 0xBE) {
    out_.assign({temperature_[0], temperature_[1], 0xFF, 0xFF});
  }
}

}  // namespace qorsim
