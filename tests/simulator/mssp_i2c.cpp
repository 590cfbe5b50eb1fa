/*
 * Models the MSSP module as an I2C master. A program write to SSPBUF or to a start bit of SSPCON2
 * is turned into a queue of timed line changes, which Step carries out as cycles pass. The last
 * action of each queue updates the flags and raises SSPIF, so the program can poll or take the
 * interrupt. Times are kept in half instruction cycles, because half an SCL period need not be a
 * whole number of cycles.
 */
#include "mssp_i2c.h"

#include <algorithm>

#include "mssp_registers.h"
#include "simulator.h"

namespace qorsim {
namespace {

constexpr uint8_t kBf = 0x01, kRw = 0x04, kS = 0x08, kP = 0x10, kWritable = 0xC0;  // SSPSTAT
constexpr uint8_t kSspen = 0x20, kWcol = 0x80, kMasterMode = 0x08;                  // SSPCON
constexpr uint8_t kSen = 0x01, kRsen = 0x02, kPen = 0x04, kRcen = 0x08, kAcken = 0x10, kAckdt = 0x20,
                  kAckstat = 0x40;  // SSPCON2
// The bits that launch an operation. ACKDT and ACKSTAT are left out, so writing them alone moves
// no line.
constexpr uint8_t kStarts = kSen | kRsen | kPen | kRcen | kAcken;
constexpr uint8_t kSspif = 0x08;  // PIR1

}  // namespace

void MsspI2c::Attached(Simulator& sim) {
  r_ = MsspI2cRegisters::Find(sim);
  for (uint32_t a : {r_.sspbuf, r_.sspstat, r_.sspcon2}) sim.ClaimRegister(a, *this);
  Reset(sim);
}

// Lets both lines go, so a reset in the middle of a byte does not leave the bus held low.
void MsspI2c::Reset(Simulator& sim) {
  actions_.clear();
  receiving_ = false;
  status_ = 0;
  Scl(sim, false);
  Sda(sim, false);
}

bool MsspI2c::Enabled(const Simulator& sim) const {
  const uint8_t con = sim.Read(r_.sspcon);
  return (con & kSspen) && (con & 0x0F) == kMasterMode;
}

// In half instruction cycles: SSPADD = 9 gives 10, so SCL is low for 5 cycles and high for 5.
uint64_t MsspI2c::HalfPeriod(const Simulator& sim) const { return sim.Read(r_.sspadd) + 1u; }

// Clears before it sets, so a bit in both masks ends up set; Transmit relies on this to copy the
// acknowledge into ACKSTAT.
void MsspI2c::SetBits(Simulator& sim, uint32_t address, uint8_t set, uint8_t clear) {
  sim.Write(address, static_cast<uint8_t>((sim.Read(address) & ~clear) | set));
}

// status_ holds the bits that the module owns, and only the top two bits of SSPSTAT keep what the
// program wrote.
void MsspI2c::SetStatus(Simulator& sim, uint8_t set, uint8_t clear) {
  status_ = static_cast<uint8_t>((status_ & ~clear) | set);
  sim.Write(r_.sspstat, static_cast<uint8_t>((sim.Read(r_.sspstat) & kWritable) | status_));
}

void MsspI2c::Done(Simulator& sim, uint8_t sspcon2Bit) {
  SetBits(sim, r_.sspcon2, 0, sspcon2Bit);
  SetBits(sim, r_.pir1, kSspif, 0);
}

// The list must not be empty, and it replaces whatever was queued.
void MsspI2c::Queue(Simulator& sim, std::deque<Action> actions) {
  actions_ = std::move(actions);
  dueAt_ = 2 * sim.Cycles() + actions_.front().delay;
}

void MsspI2c::Step(Simulator& sim) {
  // Everything due by the end of this cycle. The baud generator reloads when
  // a change is made, so a late change (the step comes between instructions)
  // delays the ones after it.
  while (!actions_.empty() && dueAt_ <= 2 * sim.Cycles() + 1) {
    const Action a = actions_.front();
    actions_.pop_front();
    // An action on time keeps its half cycle: due at 21 in cycle 10, the next counts from 21. Run
    // late in cycle 12, it counts from 24.
    if (!actions_.empty()) dueAt_ = std::max(dueAt_, 2 * sim.Cycles()) + actions_.front().delay;
    a.run(sim);
  }
}

// With several start bits set, only the first in the order of these tests is served. The helpers
// capture by value because their actions run after this method has returned.
void MsspI2c::Start(Simulator& sim, uint8_t sspcon2) {
  const uint64_t t = HalfPeriod(sim);
  auto low = [this](I2cLine line) {
    return [this, line](Simulator& s) { bus_.Pull(s, driver_, line, true); };
  };
  auto release = [this](I2cLine line) {
    return [this, line](Simulator& s) { bus_.Pull(s, driver_, line, false); };
  };
  auto done = [this](uint8_t bit, uint8_t statSet, uint8_t statClear) {
    return [this, bit, statSet, statClear](Simulator& s) {
      SetStatus(s, statSet, statClear);
      Done(s, bit);
    };
  };
  if (sspcon2 & kSen) {
    Queue(sim, {{t, low(I2cLine::Sda)}, {t, low(I2cLine::Scl)}, {0, done(kSen, kS, kP)}});
  } else if (sspcon2 & kRsen) {
    // SDA is released while SCL is still low; with SCL high, its rise would be a STOP.
    Queue(sim, {{0, release(I2cLine::Sda)},
                {t, release(I2cLine::Scl)},
                {t, low(I2cLine::Sda)},
                {t, low(I2cLine::Scl)},
                {0, done(kRsen, kS, kP)}});
  } else if (sspcon2 & kPen) {
    Queue(sim, {{0, low(I2cLine::Sda)}, {t, release(I2cLine::Scl)}, {t, release(I2cLine::Sda)},
                {t, done(kPen, kP, kS)}});
  } else if (sspcon2 & kRcen) {
    std::deque<Action> a = {{0, release(I2cLine::Sda)}};
    // While this is set, reading SSPBUF leaves BF alone.
    receiving_ = true;
    for (int i = 0; i < 8; ++i) {
      a.push_back({t, release(I2cLine::Scl)});
      // SDA is read before SCL falls, since a slave may change it at the falling edge.
      a.push_back({t, [this](Simulator& s) {
                     shift_ = static_cast<uint8_t>((shift_ << 1) | (bus_.Level(I2cLine::Sda) ? 1 : 0));
                     bus_.Pull(s, driver_, I2cLine::Scl, true);
                   }});
    }
    // No ninth clock follows here: the program sends the acknowledge itself through ACKEN.
    a.push_back({0, [this](Simulator& s) {
                   receiving_ = false;
                   buffer_ = shift_;
                   s.Write(r_.sspbuf, shift_);
                   SetStatus(s, kBf, 0);
                   Done(s, kRcen);
                 }});
    Queue(sim, std::move(a));
  } else if (sspcon2 & kAcken) {
    const bool ackLow = (sspcon2 & kAckdt) == 0;
    Queue(sim, {{0, [this, ackLow](Simulator& s) { Sda(s, ackLow); }},
                {t, release(I2cLine::Scl)},
                {t, low(I2cLine::Scl)},
                {0, release(I2cLine::Sda)},
                {0, done(kAcken, 0, 0)}});
  }
}

// Takes nine clocks, or 18 half periods: 90 cycles at SSPADD = 9 if no step is late. BF clears
// after the eighth clock, R/W after the ninth.
void MsspI2c::Transmit(Simulator& sim, uint8_t byte) {
  const uint64_t t = HalfPeriod(sim);
  SetStatus(sim, kBf | kRw, 0);
  std::deque<Action> a;
  for (int i = 7; i >= 0; --i) {
    const bool low = ((byte >> i) & 1) == 0;
    a.push_back({0, [this, low](Simulator& s) { Sda(s, low); }});
    a.push_back({t, [this](Simulator& s) { Scl(s, false); }});
    a.push_back({t, [this](Simulator& s) { Scl(s, true); }});
  }
  // SDA is released so that the slave can pull it low for the acknowledge.
  a.push_back({0, [this](Simulator& s) {
                 Sda(s, false);
                 SetStatus(s, 0, kBf);
               }});
  a.push_back({t, [this](Simulator& s) { Scl(s, false); }});
  a.push_back({t, [this](Simulator& s) {
                 SetBits(s, r_.sspcon2, bus_.Level(I2cLine::Sda) ? kAckstat : 0, kAckstat);
                 Scl(s, true);
                 SetStatus(s, 0, kRw);
                 SetBits(s, r_.pir1, kSspif, 0);
               }});
  Queue(sim, std::move(a));
}

uint8_t MsspI2c::RegisterRead(Simulator& sim, uint32_t cell, uint8_t stored) {
  if (Is(sim, cell, r_.sspbuf) && !receiving_) SetStatus(sim, 0, kBf);
  return stored;
}

void MsspI2c::RegisterWritten(Simulator& sim, uint32_t cell, uint8_t value) {
  if (Is(sim, cell, r_.sspstat)) {
    sim.Write(r_.sspstat, static_cast<uint8_t>((value & kWritable) | status_));
    return;
  }
  if (!Enabled(sim)) {
    if (Is(sim, cell, r_.sspbuf)) buffer_ = value;
    return;
  }
  // The collision flag is set for SSPCON2 as well as SSPBUF, and SSPBUF gets back the byte it held
  // before.
  if (Busy()) {
    // A byte written meanwhile is dropped.
    SetBits(sim, r_.sspcon, kWcol, 0);
    if (Is(sim, cell, r_.sspbuf)) sim.Write(r_.sspbuf, buffer_);
    return;
  }
  if (Is(sim, cell, r_.sspbuf)) {
    buffer_ = value;
    Transmit(sim, value);
  } else if (Is(sim, cell, r_.sspcon2) && (value & kStarts)) {
    Start(sim, value);
  }
}

}  // namespace qorsim
