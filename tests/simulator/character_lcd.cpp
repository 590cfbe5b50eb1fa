#include "character_lcd.h"

#include <cmath>
#include <iterator>

#include "pins.h"
#include "simulator.h"

namespace qorsim {
namespace {

constexpr double kInstructionMicroseconds = 37;
constexpr double kClearHomeMicroseconds = 1520;
// After the first and the second function set since power-on.
constexpr double kWakeUpMicroseconds[] = {4100, 100};
constexpr int kRowLength = 40;  // display-data addresses of one row in 2-line mode
constexpr int kSecondRow = 0x40;
constexpr int kOneLineLength = 80;
constexpr uint8_t kBlank = 0x20;

// Row (0 or 1) and the column of the row where display line 1..4 starts.
struct LineStart {
  int row, column;
};
constexpr LineStart kLineStarts[] = {{0, 0}, {1, 0}, {0, CharacterLcd::kColumns}, {1, CharacterLcd::kColumns}};

std::string Pin(const std::string& prefix, int bit) { return prefix + std::to_string(bit); }

}  // namespace

LcdWiring LcdWiring::EightBit(std::string rs, std::string rw, std::string e, const std::string& portPrefix) {
  LcdWiring w{std::move(rs), std::move(rw), std::move(e), {}};
  for (int k = 0; k < 8; ++k) w.d[static_cast<std::size_t>(k)] = Pin(portPrefix, k);
  return w;
}

LcdWiring LcdWiring::FourBit(std::string rs, std::string rw, std::string e, const std::string& portPrefix,
                             int firstBit) {
  LcdWiring w{std::move(rs), std::move(rw), std::move(e), {}};
  for (int k = 0; k < 4; ++k) w.d[static_cast<std::size_t>(4 + k)] = Pin(portPrefix, firstBit + k);
  return w;
}

CharacterLcd::CharacterLcd(LcdWiring wiring, double cyclesPerMicrosecond, double powerOnMicroseconds)
    : wiring_(std::move(wiring)), cyclesPerMicrosecond_(cyclesPerMicrosecond), powerOnMicroseconds_(powerOnMicroseconds) {}

void CharacterLcd::Attached(Simulator& sim) {
  PinModel& pins = sim.Pins();
  rs_ = pins.Find(wiring_.rs);
  e_ = pins.Find(wiring_.e);
  rwWired_ = !wiring_.rw.empty();
  if (rwWired_) rw_ = pins.Find(wiring_.rw);
  for (std::size_t k = 0; k < d_.size(); ++k) {
    connected_[k] = !wiring_.d[k].empty();
    if (connected_[k]) d_[k] = pins.Find(wiring_.d[k]);
  }
  PowerOn(sim);
}

void CharacterLcd::Reset(Simulator& sim) { PowerOn(sim); }

void CharacterLcd::PowerOn(Simulator& sim) {
  ddram_.fill(kBlank);
  address_ = 0;
  cgram_ = false;
  eightBit_ = true;
  twoLines_ = false;
  displayOn_ = cursorOn_ = blinkOn_ = false;
  increment_ = true;
  shiftWithWrite_ = false;
  shift_ = 0;
  secondNibble_ = false;
  eHigh_ = Level(sim, e_);
  instructions_ = characters_ = writesWhileBusy_ = busyReads_ = 0;
  writes_.clear();
  busyUntil_ = 0;
  functionSets_ = 0;
  Busy(sim, powerOnMicroseconds_);
}

bool CharacterLcd::Level(Simulator& sim, const PinId& pin) const { return sim.Pins().Level(pin); }

uint8_t CharacterLcd::DataLines(Simulator& sim) const {
  uint8_t value = 0;
  for (std::size_t k = 0; k < d_.size(); ++k)
    if (connected_[k] && Level(sim, d_[k])) value = static_cast<uint8_t>(value | (1u << k));
  return value;
}

void CharacterLcd::Drive(Simulator& sim, uint8_t value) {
  for (std::size_t k = 0; k < d_.size(); ++k)
    if (connected_[k]) sim.Pins().SetInput(d_[k], (value >> k) & 1);
}

void CharacterLcd::Release(Simulator& sim) { Drive(sim, 0); }

void CharacterLcd::Busy(Simulator& sim, double microseconds) {
  busyUntil_ = sim.Cycles() + static_cast<uint64_t>(std::ceil(microseconds * cyclesPerMicrosecond_));
  flagHidden_ = false;
}

void CharacterLcd::PinChanged(Simulator& sim, PinId pin, bool level) {
  const bool read = rwWired_ && Level(sim, rw_);
  if (rwWired_ && pin == rw_ && !level) Release(sim);
  if (!(pin == e_) || level == eHigh_) return;
  eHigh_ = level;
  const bool data = Level(sim, rs_);
  const bool busy = sim.Cycles() < busyUntil_;
  if (read) {
    if (!level) {
      Release(sim);
      if (!eightBit_) secondNibble_ = !secondNibble_;
      return;
    }
    const bool flag = busy && !flagHidden_;
    uint8_t value = data ? ddram_[address_ & 0x7F] : static_cast<uint8_t>((flag ? 0x80 : 0) | (address_ & 0x7F));
    if (!data && flag) ++busyReads_;
    if (!eightBit_) value = static_cast<uint8_t>(secondNibble_ ? value << 4 : value & 0xF0);
    Drive(sim, value);
    return;
  }
  if (level) return;  // a write is latched on the falling edge
  const uint8_t lines = DataLines(sim);
  if (eightBit_) {
    Take(sim, data, lines);
    return;
  }
  if (!secondNibble_) {
    highNibble_ = lines & 0xF0;
    secondNibble_ = true;
    return;
  }
  secondNibble_ = false;
  Take(sim, data, static_cast<uint8_t>(highNibble_ | (lines >> 4)));
}

void CharacterLcd::Take(Simulator& sim, bool data, uint8_t value) {
  writes_.push_back({sim.Cycles(), data, value, sim.Cycles() >= busyUntil_});
  if (sim.Cycles() < busyUntil_) {
    ++writesWhileBusy_;
    return;
  }
  if (data) {
    Character(value);
    Busy(sim, kInstructionMicroseconds);
    return;
  }
  Instruction(value);
  const bool functionSet = (value & 0xE0) == 0x20;
  if (functionSet && functionSets_ < static_cast<int>(std::size(kWakeUpMicroseconds))) {
    Busy(sim, kWakeUpMicroseconds[functionSets_++]);
    flagHidden_ = true;
    return;
  }
  Busy(sim, value == 0x01 || (value & 0xFE) == 0x02 ? kClearHomeMicroseconds : kInstructionMicroseconds);
}

void CharacterLcd::Instruction(uint8_t value) {
  ++instructions_;
  if (value & 0x80) {
    address_ = value & 0x7F;
    cgram_ = false;
  } else if (value & 0x40) {
    cgram_ = true;  // character-generator RAM is not kept
  } else if (value & 0x20) {
    eightBit_ = (value & 0x10) != 0;
    twoLines_ = (value & 0x08) != 0;
    secondNibble_ = false;
  } else if (value & 0x10) {
    const bool right = (value & 0x04) != 0;
    if (value & 0x08)
      shift_ += right ? -1 : 1;
    else
      Advance(right);
  } else if (value & 0x08) {
    displayOn_ = (value & 0x04) != 0;
    cursorOn_ = (value & 0x02) != 0;
    blinkOn_ = (value & 0x01) != 0;
  } else if (value & 0x04) {
    increment_ = (value & 0x02) != 0;
    shiftWithWrite_ = (value & 0x01) != 0;
  } else if (value & 0x02) {
    address_ = 0;
    shift_ = 0;
    cgram_ = false;
  } else if (value & 0x01) {
    ddram_.fill(kBlank);
    address_ = 0;
    shift_ = 0;
    increment_ = true;
    cgram_ = false;
  }
}

void CharacterLcd::Character(uint8_t value) {
  ++characters_;
  if (cgram_) return;
  ddram_[address_ & 0x7F] = value;
  Advance(increment_);
  if (shiftWithWrite_) shift_ += increment_ ? 1 : -1;
}

// The address counter steps within the display-data addresses of the mode.
void CharacterLcd::Advance(bool increment) {
  int a = address_ + (increment ? 1 : -1);
  if (!twoLines_) {
    address_ = static_cast<uint8_t>((a + kOneLineLength) % kOneLineLength);
    return;
  }
  const int row = address_ >= kSecondRow ? 1 : 0;
  const int base = row * kSecondRow;
  int offset = a - base;
  if (offset >= kRowLength) {
    address_ = static_cast<uint8_t>(row == 0 ? kSecondRow : 0);
  } else if (offset < 0) {
    address_ = static_cast<uint8_t>(row == 0 ? kSecondRow + kRowLength - 1 : kRowLength - 1);
  } else {
    address_ = static_cast<uint8_t>(base + offset);
  }
}

std::string CharacterLcd::Line(int line) const {
  if (!displayOn_ || line < 1 || line > kLines) return {};
  if (!twoLines_ && line > 1) return {};
  const LineStart start = kLineStarts[line - 1];
  std::string text;
  for (int k = 0; k < kColumns; ++k) {
    const int column = ((start.column + k + shift_) % kRowLength + kRowLength) % kRowLength;
    text += static_cast<char>(ddram_[static_cast<std::size_t>(start.row * kSecondRow + column)]);
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace qorsim
