/*
 * Plays a whole SPI byte to the attached chips at the moment SSPBUF is written, then holds the
 * result back until the time it would take has passed. RegisterWritten calls Exchange, which moves
 * the lines and leaves the answer in received_; Step publishes it once doneAt_ is reached. Between
 * the two, shifting_ makes further SSPBUF writes collide and keeps reads from clearing BF.
 */
#include "mssp_spi.h"

#include "mssp_registers.h"
#include "pins.h"
#include "simulator.h"

namespace qorsim {
namespace {

constexpr uint8_t kBf = 0x01, kCke = 0x40, kWritable = 0xC0;  // SSPSTAT: SMP, CKE written
constexpr uint8_t kCkp = 0x10, kSspen = 0x20, kWcol = 0x80;  // SSPCON
constexpr uint8_t kSspif = 0x08;                             // PIR1
// In instruction cycles, each four oscillator periods long: Fosc/16 gives 4 a bit, so 32 a byte.
constexpr uint64_t kBitCycles[] = {1, 4, 16, 16};            // SSPM 0 to 3

}  // namespace

void MsspSpi::Attached(Simulator& sim) {
  sspbuf_ = sim.RegisterAddress("SSPBUF");
  sspstat_ = sim.RegisterAddress("SSPSTAT");
  sspcon_ = SspControlAddress(sim);
  pir1_ = sim.RegisterAddress("PIR1");
  sckPin_ = sim.Pins().Find(sckName_);
  sdiPin_ = sim.Pins().Find(sdiName_);
  sdoPin_ = sim.Pins().Find(sdoName_);
  for (uint32_t a : {sspbuf_, sspstat_, sspcon_}) sim.ClaimRegister(a, *this);
  Reset(sim);
}

void MsspSpi::Reset(Simulator&) {
  sck_ = false;
  sdo_ = false;
  shifting_ = false;
  bf_ = false;
  transfers_.clear();
}

bool MsspSpi::Is(const Simulator& sim, uint32_t cell, uint32_t address) const {
  return static_cast<int64_t>(cell) == sim.CellOf(address);
}

void MsspSpi::MoveClock(Simulator& sim, bool level) {
  // Only a real change counts as an edge. sck_ follows the level even while the pin is an input,
  // though the chips are not told then.
  if (level == sck_) return;
  sck_ = level;
  if (!sim.Pins().IsOutput(sckPin_)) return;
  const bool mosi = sim.Pins().IsOutput(sdoPin_) ? sdo_ : true;
  for (SpiTarget* t : targets_) t->Clock(sim, level, mosi);
}

bool MsspSpi::MasterInput(Simulator& sim) const {
  if (sim.Pins().IsOutput(sdiPin_)) return sim.Pins().Level(sdiPin_);
  // The first target that drives the line wins, in the order they were added.
  for (const SpiTarget* t : targets_)
    if (auto level = t->Miso()) return *level;
  return true;
}

// The eight bits at once; SSPBUF and BF follow when the bit times have passed.
// A line that changes on the edge a chip samples reaches it changed.
void MsspSpi::Exchange(Simulator& sim, uint8_t byte) {
  const uint8_t stat = sim.Read(sspstat_);
  const bool idle = (sim.Read(sspcon_) & kCkp) != 0;
  const bool sendOnReturn = (stat & kCke) != 0;
  uint8_t in = 0;
  auto sample = [&] { in = static_cast<uint8_t>((in << 1) | (MasterInput(sim) ? 1 : 0)); };
  // The first MoveClock makes an edge only if the clock rests at its idle level, where an SSPCON
  // write with SSPEN set puts it.
  for (int i = 0; i < 8; ++i) {
    const bool bit = (byte >> (7 - i)) & 1;
    if (sendOnReturn) {
      // With CKE set, bit 7 must be out before the first edge; each later bit is put out just
      // before the return edge.
      if (i == 0) sdo_ = bit;
      MoveClock(sim, !idle);
      sample();
      if (i < 7) sdo_ = (byte >> (6 - i)) & 1;
      MoveClock(sim, idle);
    } else {
      sdo_ = bit;
      MoveClock(sim, !idle);
      MoveClock(sim, idle);
      sample();
    }
  }
  received_ = in;
  transfers_.push_back({byte, in, idle, sendOnReturn});
}

void MsspSpi::ShowBf(Simulator& sim) const {
  const uint8_t stat = static_cast<uint8_t>(sim.Read(sspstat_) & ~kBf);
  sim.Write(sspstat_, static_cast<uint8_t>(stat | (bf_ ? kBf : 0)));
}

void MsspSpi::Step(Simulator& sim) {
  if (!shifting_ || sim.Cycles() < doneAt_) return;
  shifting_ = false;
  buffer_ = received_;
  sim.Write(sspbuf_, received_);
  bf_ = true;
  ShowBf(sim);
  sim.Write(pir1_, static_cast<uint8_t>(sim.Read(pir1_) | kSspif));
}

uint8_t MsspSpi::RegisterRead(Simulator& sim, uint32_t cell, uint8_t stored) {
  if (Is(sim, cell, sspbuf_) && !shifting_) {
    bf_ = false;
    ShowBf(sim);
  }
  return stored;
}

void MsspSpi::RegisterWritten(Simulator& sim, uint32_t cell, uint8_t value) {
  if (Is(sim, cell, sspcon_)) {
    // Switching the module on can itself make an edge: 0x30 written while the clock is low raises
    // it.
    if (value & kSspen) MoveClock(sim, (value & kCkp) != 0);
    return;
  }
  if (Is(sim, cell, sspstat_)) {
    sim.Write(sspstat_, static_cast<uint8_t>((value & kWritable) | (bf_ ? kBf : 0)));
    return;
  }
  if (!Is(sim, cell, sspbuf_)) return;
  const uint8_t con = sim.Read(sspcon_);
  if (shifting_) {
    sim.Write(sspcon_, static_cast<uint8_t>(con | kWcol));
    // The rejected byte must not stay in SSPBUF, so the value from before it is put back.
    sim.Write(sspbuf_, buffer_);
    return;
  }
  buffer_ = value;
  if (!(con & kSspen) || (con & 0x0F) > 3) return;
  Exchange(sim, value);
  shifting_ = true;
  // With SSPCON 0x21 the mode is 1, so the byte is due 8 * 4 = 32 cycles from now.
  doneAt_ = sim.Cycles() + 8 * kBitCycles[con & 0x03];
}

}  // namespace qorsim
