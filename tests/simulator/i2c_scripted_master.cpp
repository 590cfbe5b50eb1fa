/*
 * Turns each transfer into a queue of small timed steps, which Step then plays onto the bus. Write
 * and Read only append steps, so they return before a line has moved. Results that are known only
 * while the queue runs, such as a refused address or the bits shifted in, pass between steps
 * through abort_ and shift_.
 */
#include "i2c_scripted_master.h"

#include "simulator.h"

namespace qorsim {

void I2cScriptedMaster::Start(uint64_t after) {
  // abort_ is cleared when this step runs, not when it is queued, so a refused address ends its
  // own transfer and not the next.
  steps_.push_back({after, [this](Simulator& s) {
                      abort_ = false;
                      Pull(s, I2cLine::Sda, false);
                      Pull(s, I2cLine::Scl, false);
                      return bus_.Level(I2cLine::Scl);
                    }});
  steps_.push_back({half_, [this](Simulator& s) {
                      Pull(s, I2cLine::Sda, true);
                      return true;
                    }});
  steps_.push_back({half_, [this](Simulator& s) {
                      Pull(s, I2cLine::Scl, true);
                      return true;
                    }});
}

void I2cScriptedMaster::Stop() {
  // These steps ignore abort_, so a refused transfer still frees the bus. SDA falls while SCL is
  // low and rises while it is high, which makes the STOP.
  steps_.push_back({0, [this](Simulator& s) {
                      Pull(s, I2cLine::Sda, true);
                      return true;
                    }});
  steps_.push_back({half_, [this](Simulator& s) {
                      Pull(s, I2cLine::Scl, false);
                      return bus_.Level(I2cLine::Scl);
                    }});
  steps_.push_back({half_, [this](Simulator& s) {
                      Pull(s, I2cLine::Sda, false);
                      return true;
                    }});
}

void I2cScriptedMaster::Bit(bool low, std::function<void(bool)> sample) {
  steps_.push_back({0, [this, low](Simulator& s) {
                      if (!abort_) Pull(s, I2cLine::Sda, low);
                      return true;
                    }});
  steps_.push_back({half_, [this](Simulator& s) {
                      if (abort_) return true;
                      Pull(s, I2cLine::Scl, false);
                      return bus_.Level(I2cLine::Scl);  // stretched while a slave holds it
                    }});
  // SDA is sampled before SCL falls. A sample that sets abort_ still lets this step pull SCL low,
  // as Stop needs.
  steps_.push_back({half_, [this, sample](Simulator& s) {
                      if (abort_) return true;
                      if (sample) sample(bus_.Level(I2cLine::Sda));
                      Pull(s, I2cLine::Scl, true);
                      return true;
                    }});
}

void I2cScriptedMaster::ByteOut(uint8_t byte, bool lastOnNack) {
  for (int i = 7; i >= 0; --i) Bit(((byte >> i) & 1) == 0, nullptr);
  Bit(false, [this, lastOnNack](bool sda) {
    if (sda && lastOnNack) abort_ = true;
  });
}

void I2cScriptedMaster::Write(uint8_t address, std::vector<uint8_t> bytes, uint64_t after) {
  Start(after);
  ByteOut(static_cast<uint8_t>(address << 1), true);
  for (uint8_t b : bytes) ByteOut(b, false);
  Stop();
}

void I2cScriptedMaster::Read(uint8_t address, int count, uint64_t after) {
  Start(after);
  ByteOut(static_cast<uint8_t>(address << 1 | 1), true);
  for (int n = 0; n < count; ++n) {
    // Eight shifts push out all older bits, so shift_ needs no clearing between bytes.
    for (int i = 0; i < 8; ++i) Bit(false, [this](bool sda) { shift_ = static_cast<uint8_t>(shift_ << 1 | sda); });
    steps_.push_back({0, [this](Simulator&) {
                        if (!abort_) read_.push_back(shift_);
                        return true;
                      }});
    Bit(n + 1 < count, nullptr);
  }
  Stop();
}

void I2cScriptedMaster::Step(Simulator& sim) {
  if (!started_ && !steps_.empty()) {
    started_ = true;
    dueAt_ = sim.Cycles() + steps_.front().delay;
  }
  while (!steps_.empty() && dueAt_ <= sim.Cycles()) {
    // A step that returns false stays in front and runs again, so its line changes must bear
    // repeating. The next delay counts from the cycle of success.
    if (!steps_.front().run(sim)) return;
    steps_.pop_front();
    if (!steps_.empty()) dueAt_ = sim.Cycles() + steps_.front().delay;
  }
}

}  // namespace qorsim
