#pragma once
// A 1-Wire temperature sensor on one pin, the program's pin its only other
// driver (open drain: the pin drives the line low as an output with a low
// latch, an input leaves it to the pull-up). Timing windows of the sensor's
// data sheet: a low of 480 us or more is a reset, answered by a presence
// pulse from 30 to 150 us after the release (or as told); a write slot is low for 1 to 15
// us (a 1) or 60 to 120 us (a 0); in a read slot the sensor holds a 0 for 15
// us from the falling edge (a sample at 15 us still sees it), so a master that
// samples later reads 1; slots begin at least 60 us apart. Anything else is a fault, and the sensor stops
// answering until the next reset. Commands: SKIP ROM (0xCC), then CONVERT T
// (0x44: read slots give 0 while converting, 1 after), READ SCRATCHPAD
// (0xBE: the two temperature bytes, then 0xFF) or READ POWER SUPPLY (0xB4:
// read slots give 0 when parasite-powered, 1 otherwise). A parasite-powered
// sensor converts on the line's pull-up: a low on the line before the
// conversion ends is a fault.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "peripheral.h"

namespace qorsim {

class OneWireSensor : public Peripheral {
 public:
  OneWireSensor(std::string pin, double oscillatorHz) : pinName_(std::move(pin)), cyclesPerUs_(oscillatorHz / 4e6) {}

  void SetTemperature(uint8_t low, uint8_t high) { temperature_ = {low, high}; }
  void SetConversionMicroseconds(double us) { conversionUs_ = us; }
  void SetParasitePower(bool on) { parasite_ = on; }
  // The presence pulse's low, in us after the release (30 to 150 unless
  // told; the data sheet's latest start and shortest length leave 60 to 75).
  void SetPresenceMicroseconds(double from, double until) {
    presenceFrom_ = from;
    presenceUntil_ = until;
  }
  // Bytes sent in the read slots that follow the `written`-th byte the
  // master writes after a reset, whatever the commands.
  void ReplyAfter(int written, const std::vector<uint8_t>& bytes) {
    replyAfter_ = written;
    reply_ = bytes;
  }

  int Resets() const { return resets_; }
  int Conversions() const { return conversions_; }
  // Every byte the master wrote, commands included, in order.
  const std::vector<uint8_t>& Received() const { return received_; }
  const std::vector<std::string>& Faults() const { return faults_; }

  void Attached(Simulator& sim) override;
  void Reset(Simulator& sim) override;
  void Step(Simulator& sim) override;

 private:
  enum class State { Idle, Rom, Function, Converting, Fault };
  double Now(const Simulator& sim) const;
  void Fault(const std::string& what, double at);
  void SlotBegins(double now);
  void MasterReleased(double now);
  void WriteBit(bool bit);
  void Pull(Simulator& sim, bool low);

  std::string pinName_;
  PinId pin_;
  double cyclesPerUs_;
  std::vector<uint8_t> temperature_{0, 0};
  double conversionUs_ = 750000;
  bool parasite_ = false;
  double presenceFrom_ = 30;
  double presenceUntil_ = 150;
  std::deque<uint8_t> out_;
  int outBit_ = 0;
  int replyAfter_ = -1;
  std::vector<uint8_t> reply_;
  int writtenSinceReset_ = 0;

  State state_ = State::Idle;
  bool masterLow_ = false;
  bool pulled_ = false;
  double fall_ = -1e9;
  double lastSlot_ = -1e9;
  double pullFrom_ = -1, pullUntil_ = -1;  // the sensor's own low, us
  bool readSlot_ = false;
  double convertedAt_ = 0;
  uint8_t inByte_ = 0;
  int inBits_ = 0;

  int resets_ = 0;
  int conversions_ = 0;
  std::vector<uint8_t> received_;
  std::vector<std::string> faults_;
};

}  // namespace qorsim
