#include "graphic_lcd.h"

#include <bitset>
#include <cmath>

#include "pins.h"
#include "simulator.h"

namespace qorsim {
namespace {

constexpr double kShortestStrobeMicroseconds = 0.45;
constexpr uint8_t kBusy = 0x80;
constexpr uint8_t kOff = 0x20;
constexpr uint8_t kInReset = 0x10;

}  // namespace

GlcdWiring GlcdWiring::OnPort(const std::string& portPrefix, std::string di, std::string rw, std::string e,
                              std::string cs1, std::string cs2, std::string rst) {
  GlcdWiring w{std::move(di), std::move(rw), std::move(e), std::move(cs1), std::move(cs2), std::move(rst), {}};
  for (int k = 0; k < 8; ++k) w.d[static_cast<std::size_t>(k)] = portPrefix + std::to_string(k);
  return w;
}

GraphicLcd::GraphicLcd(GlcdWiring wiring, double cyclesPerMicrosecond, double busyMicroseconds)
    : wiring_(std::move(wiring)), cyclesPerMicrosecond_(cyclesPerMicrosecond), busyMicroseconds_(busyMicroseconds) {}

void GraphicLcd::Attached(Simulator& sim) {
  PinModel& pins = sim.Pins();
  di_ = pins.Find(wiring_.di);
  rw_ = pins.Find(wiring_.rw);
  e_ = pins.Find(wiring_.e);
  cs_[0] = pins.Find(wiring_.cs1);
  cs_[1] = pins.Find(wiring_.cs2);
  rst_ = pins.Find(wiring_.rst);
  for (std::size_t k = 0; k < d_.size(); ++k) d_[k] = pins.Find(wiring_.d[k]);
  PowerOn(sim);
}

void GraphicLcd::Reset(Simulator& sim) { PowerOn(sim); }

void GraphicLcd::PowerOn(Simulator& sim) {
  halves_ = {};
  eHigh_ = Level(sim, e_);
  inReset_ = !Level(sim, rst_);
  eRoseAt_ = 0;
  instructions_ = dataWrites_ = writesIgnored_ = busyReads_ = shortStrobes_ = unselected_ = 0;
}

uint8_t GraphicLcd::Byte(int page, int column) const {
  const Half& h = halves_.at(static_cast<std::size_t>((column / kHalfColumns) & 1));
  return h.ram.at(static_cast<std::size_t>(page)).at(static_cast<std::size_t>(column % kHalfColumns));
}

GraphicLcd::Picture GraphicLcd::Bytes() const {
  Picture p{};
  for (int page = 0; page < kPages; ++page)
    for (int column = 0; column < kColumns; ++column)
      p[static_cast<std::size_t>(page * kColumns + column)] = Byte(page, column);
  return p;
}

int GraphicLcd::PixelsSet() const {
  int n = 0;
  for (uint8_t b : Bytes()) n += static_cast<int>(std::bitset<8>(b).count());
  return n;
}

void GraphicLcd::FillMemory(uint8_t value) {
  for (Half& h : halves_)
    for (auto& page : h.ram) page.fill(value);
}

bool GraphicLcd::Level(Simulator& sim, const PinId& pin) const { return sim.Pins().Level(pin); }

bool GraphicLcd::Selected(Simulator& sim, int half) const { return Level(sim, cs_[half]); }

uint8_t GraphicLcd::DataLines(Simulator& sim) const {
  uint8_t value = 0;
  for (std::size_t k = 0; k < d_.size(); ++k)
    if (Level(sim, d_[k])) value = static_cast<uint8_t>(value | (1u << k));
  return value;
}

void GraphicLcd::Drive(Simulator& sim, uint8_t value) {
  for (std::size_t k = 0; k < d_.size(); ++k) sim.Pins().SetInput(d_[k], (value >> k) & 1);
}

void GraphicLcd::PinChanged(Simulator& sim, PinId pin, bool level) {
  if (pin == rst_) {
    inReset_ = !level;
    if (inReset_) {
      for (Half& h : halves_) {
        h.on = false;
        h.startLine = 0;
      }
    }
    return;
  }
  if (pin == rw_ && !level) Drive(sim, 0);  // the controllers stop driving for a write
  if (!(pin == e_) || level == eHigh_) return;
  eHigh_ = level;
  if (level) {
    eRoseAt_ = sim.Cycles();
    StrobeRise(sim);
  } else {
    if (static_cast<double>(sim.Cycles() - eRoseAt_) < kShortestStrobeMicroseconds * cyclesPerMicrosecond_)
      ++shortStrobes_;
    StrobeFall(sim);
  }
}

// A read puts the status or the output register on the data lines.
void GraphicLcd::StrobeRise(Simulator& sim) {
  if (!Level(sim, rw_)) return;
  const bool data = Level(sim, di_);
  uint8_t value = 0;  // no chip selected: nothing drives the lines
  for (int k = 0; k < 2; ++k) {
    if (!Selected(sim, k)) continue;
    const Half& h = halves_[static_cast<std::size_t>(k)];
    if (data) {
      value = static_cast<uint8_t>(value | h.output);
      continue;
    }
    const bool busy = sim.Cycles() < h.busyUntil;
    if (busy) ++busyReads_;
    value = static_cast<uint8_t>(value | (busy ? kBusy : 0) | (h.on ? 0 : kOff) | (inReset_ ? kInReset : 0));
  }
  Drive(sim, value);
}

void GraphicLcd::StrobeFall(Simulator& sim) {
  const bool read = Level(sim, rw_);
  const bool data = Level(sim, di_);
  const uint8_t lines = DataLines(sim);
  bool any = false;
  for (int k = 0; k < 2; ++k) {
    if (!Selected(sim, k)) continue;
    any = true;
    Half& h = halves_[static_cast<std::size_t>(k)];
    if (!read) {
      Write(sim, h, data, lines);
    } else if (data) {
      h.output = h.ram[static_cast<std::size_t>(h.page)][static_cast<std::size_t>(h.column)];
      h.column = (h.column + 1) % kHalfColumns;
    }
  }
  if (!any && !read) ++unselected_;
}

void GraphicLcd::Write(Simulator& sim, Half& h, bool data, uint8_t value) {
  if (inReset_ || sim.Cycles() < h.busyUntil) {
    ++writesIgnored_;
    return;
  }
  h.busyUntil = sim.Cycles() + static_cast<uint64_t>(std::ceil(busyMicroseconds_ * cyclesPerMicrosecond_));
  if (data) {
    ++dataWrites_;
    h.ram[static_cast<std::size_t>(h.page)][static_cast<std::size_t>(h.column)] = value;
    h.column = (h.column + 1) % kHalfColumns;
    return;
  }
  ++instructions_;
  if ((value & 0xFE) == 0x3E) {
    h.on = (value & 1) != 0;
  } else if ((value & 0xC0) == 0x40) {
    h.column = value & 0x3F;
  } else if ((value & 0xF8) == 0xB8) {
    h.page = value & 0x07;
  } else if ((value & 0xC0) == 0xC0) {
    h.startLine = value & 0x3F;
  }
}

}  // namespace qorsim
