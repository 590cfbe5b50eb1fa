/*
 * Follows the bus as a state machine driven by line edges, and meets the program through three
 * claimed registers. LinesChanged turns each change of SCL or SDA into a START, a STOP or a clock
 * edge; rising edges fill shift_, and the eighth falling edge hands the byte to ByteIn, which
 * accepts or ignores it. When the master reads, control passes to the program: the state stays
 * Hold, with SCL pulled low, until RegisterWritten has seen a byte loaded and then CKP set.
 * status_ is the reference for the module's own SSPSTAT bits, and the register is rebuilt from it.
 */
#include "mssp_i2c_slave.h"

#include "mssp_registers.h"
#include "simulator.h"

namespace qorsim {
namespace {

constexpr uint8_t kBf = 0x01, kRw = 0x04, kDa = 0x20, kWritable = 0xC0;  // SSPSTAT
constexpr uint8_t kSspen = 0x20, kCkp = 0x10, kSspov = 0x40;              // SSPCON
constexpr uint8_t kGcen = 0x80;                                           // SSPCON2
constexpr uint8_t kSspif = 0x08;                                          // PIR1

}  // namespace

void MsspI2cSlave::Attached(Simulator& sim) {
  r_ = MsspI2cRegisters::Find(sim);
  for (uint32_t a : {r_.sspbuf, r_.sspstat, r_.sspcon}) sim.ClaimRegister(a, *this);
  Reset(sim);
}

void MsspI2cSlave::Reset(Simulator& sim) {
  state_ = State::Idle;
  status_ = 0;
  loaded_ = false;
  Release(sim);
}

// The mode is the low four bits of SSPCON: 0x36 gives mode 6 and is on, while 0x28 has SSPEN set
// but mode 8, so the slave stays out of it.
bool MsspI2cSlave::Enabled(const Simulator& sim) const {
  const uint8_t con = sim.Read(r_.sspcon);
  const uint8_t mode = con & 0x0F;
  return (con & kSspen) && (mode == 0x06 || mode == 0x0E);
}

// Clearing comes before setting, so a bit named in both ends up set. With status_ 0x20, set 0x04
// and clear 0x20 leave 0x04, and the program's top two bits are kept.
void MsspI2cSlave::SetStatus(Simulator& sim, uint8_t set, uint8_t clear) {
  status_ = static_cast<uint8_t>((status_ & ~clear) | set);
  sim.Write(r_.sspstat, static_cast<uint8_t>((sim.Read(r_.sspstat) & kWritable) | status_));
}

void MsspI2cSlave::Interrupt(Simulator& sim) { sim.Write(r_.pir1, static_cast<uint8_t>(sim.Read(r_.pir1) | kSspif)); }

void MsspI2cSlave::Scl(Simulator& sim, bool low) { bus_.Pull(sim, bus_.DriverOf(*this), I2cLine::Scl, low); }
void MsspI2cSlave::Sda(Simulator& sim, bool low) { bus_.Pull(sim, bus_.DriverOf(*this), I2cLine::Sda, low); }

void MsspI2cSlave::Release(Simulator& sim) {
  Scl(sim, false);
  Sda(sim, false);
}

// Eight bits in, at the clock's falling edge: the address or a data byte.
void MsspI2cSlave::ByteIn(Simulator& sim) {
  if (state_ == State::Address) {
    const uint8_t own = sim.Read(r_.sspadd);
    const bool general = shift_ == 0 && (sim.Read(r_.sspcon2) & kGcen);
    // Bit 0 is the direction, not part of the address: SSPADD 0xA0 matches both 0xA0 and 0xA1, and
    // the second makes reading_ true.
    if ((shift_ & 0xFE) != (own & 0xFE) && !general) {
      state_ = State::Ignore;
      return;
    }
    reading_ = (shift_ & 1) != 0;
    SetStatus(sim, reading_ ? kRw : 0, reading_ ? kDa : kDa | kRw);
  } else {
    SetStatus(sim, kDa, 0);
  }
  if (status_ & kBf) {
    // The program has not read the byte before: overflow, no acknowledge.
    sim.Write(r_.sspcon, static_cast<uint8_t>(sim.Read(r_.sspcon) | kSspov));
    state_ = State::Ignore;
    return;
  }
  sim.Write(r_.sspbuf, shift_);
  SetStatus(sim, kBf, 0);
  // SDA goes low on the eighth falling edge, so it is already low when the ninth clock rises.
  Sda(sim, true);
  state_ = State::Ack;
}

void MsspI2cSlave::LinesChanged(Simulator& sim, I2cBus&, bool scl, bool sda) {
  const bool sclFell = scl_ && !scl, sclRose = !scl_ && scl;
  const bool sdaFell = sda_ && !sda, sdaRose = !sda_ && sda;
  // The levels are stored even while the module is off, so switching it on later does not compare
  // against stale ones.
  scl_ = scl;
  sda_ = sda;
  if (!Enabled(sim)) return;
  // SCL must have been high before this change as well; an SDA change together with a clock edge
  // is data.
  if (scl && !sclRose && sdaFell) {  // START or repeated START
    Release(sim);
    state_ = State::Address;
    bits_ = 0;
    return;
  }
  if (scl && !sclRose && sdaRose) {  // STOP
    Release(sim);
    state_ = State::Idle;
    return;
  }
  switch (state_) {
    case State::Address:
    case State::Receive:
      if (sclRose) {
        shift_ = static_cast<uint8_t>((shift_ << 1) | (sda ? 1 : 0));
        ++bits_;
      } else if (sclFell && bits_ == 8) {
        ByteIn(sim);
      }
      break;
    case State::Ack:
      // ByteIn used up the eighth falling edge, so the next one ends the ninth pulse.
      if (!sclFell) break;
      // The interrupt comes at the end of the acknowledge pulse.
      Sda(sim, false);
      Interrupt(sim);
      bits_ = 0;
      if (!reading_) {
        state_ = State::Receive;
        break;
      }
      // The read: the clock is held until the program has a byte ready.
      sim.Write(r_.sspcon, static_cast<uint8_t>(sim.Read(r_.sspcon) & ~kCkp));
      Scl(sim, true);
      state_ = State::Hold;
      break;
    case State::Transmit:
      if (!sclFell) break;
      // RegisterWritten already sent bit 7, so the first falling edge makes bits_ 1 and sends bit
      // 6. The eighth lets SDA go for the master's acknowledge.
      if (++bits_ < 8) {
        Sda(sim, ((out_ >> (7 - bits_)) & 1) == 0);
      } else {
        Sda(sim, false);
        state_ = State::TransmitAck;
      }
      break;
    case State::TransmitAck:
      if (sclRose) {
        // The answer is sampled on the rising edge but acted on at the falling one; bits_ carries
        // it across, with -1 for no acknowledge.
        bits_ = sda ? -1 : 0;  // not acknowledged: the transfer ends
      } else if (sclFell) {
        if (bits_ < 0) {
          state_ = State::Ignore;
          break;
        }
        SetStatus(sim, kDa, 0);
        Interrupt(sim);
        sim.Write(r_.sspcon, static_cast<uint8_t>(sim.Read(r_.sspcon) & ~kCkp));
        Scl(sim, true);
        state_ = State::Hold;
      }
      break;
    default:
      break;
  }
}

uint8_t MsspI2cSlave::RegisterRead(Simulator& sim, uint32_t cell, uint8_t stored) {
  // A received byte is taken; a byte loaded for the master stays.
  if (Is(sim, cell, r_.sspbuf) && !loaded_ && state_ != State::Transmit) SetStatus(sim, 0, kBf);
  return stored;
}

void MsspI2cSlave::RegisterWritten(Simulator& sim, uint32_t cell, uint8_t value) {
  if (Is(sim, cell, r_.sspstat)) {
    sim.Write(r_.sspstat, static_cast<uint8_t>((value & kWritable) | status_));
    return;
  }
  // Outside Hold, writes to SSPBUF and SSPCON do not touch the transfer.
  if (state_ != State::Hold) return;
  if (Is(sim, cell, r_.sspbuf)) {
    out_ = value;
    loaded_ = true;
    SetStatus(sim, kBf, 0);
  }
  // CKP set with a byte loaded: the first bit goes out and the clock is released.
  if (Is(sim, cell, r_.sspcon) && (value & kCkp) && loaded_) {
    loaded_ = false;
    bits_ = 0;
    state_ = State::Transmit;
    SetStatus(sim, 0, kBf);
    // The data bit must be on SDA before SCL is let go; a fall of SDA with SCL high would read as
    // a START.
    Sda(sim, (out_ & 0x80) == 0);
    Scl(sim, false);
  }
}

}  // namespace qorsim
