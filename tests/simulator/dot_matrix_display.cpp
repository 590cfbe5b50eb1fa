#include "dot_matrix_display.h"

#include "pins.h"
#include "simulator.h"

namespace qorsim {

void DotMatrixDisplay::Attached(Simulator& sim) {
  PinModel& pins = sim.Pins();
  for (int b = 0; b < 8; ++b) data_[b] = pins.Find(wiring_.dataPort + std::to_string(b));
  a0_ = pins.Find(wiring_.a0);
  a1_ = pins.Find(wiring_.a1);
  a2_ = pins.Find(wiring_.a2);
  select_ = pins.Find(wiring_.chipSelect);
  rd_ = pins.Find(wiring_.rd);
  wr_ = pins.Find(wiring_.wr);
}

void DotMatrixDisplay::Reset(Simulator&) {
  characters_ = {};
  controls_ = {};
  writes_.clear();
}

std::string DotMatrixDisplay::Text(int chip) const {
  std::string text;
  for (int d = kDigits - 1; d >= 0; --d) text.push_back(static_cast<char>(Character(chip, d)));
  return text;
}

int DotMatrixDisplay::SelectedChip(const Simulator& sim) const {
  if (sim.Pins().Level(select_)) return 0;
  return wiring_.chips == 2 ? 1 : -1;
}

int DotMatrixDisplay::Digit(const Simulator& sim) const {
  return (sim.Pins().Level(a1_) ? 2 : 0) | (sim.Pins().Level(a0_) ? 1 : 0);
}

void DotMatrixDisplay::PinChanged(Simulator& sim, PinId pin, bool level) {
  if (pin == wr_ && level && sim.Pins().Level(rd_)) Strobe(sim);
  for (const PinId& control : {a0_, a1_, a2_, select_, rd_, wr_})
    if (pin == control) return Drive(sim);
}

void DotMatrixDisplay::Strobe(Simulator& sim) {
  const int chip = SelectedChip(sim);
  if (chip < 0) return;
  uint8_t value = 0;
  for (int b = 0; b < 8; ++b)
    if (sim.Pins().Level(data_[b])) value |= static_cast<uint8_t>(1 << b);
  const bool control = !sim.Pins().Level(a2_);
  const int digit = Digit(sim);
  writes_.push_back({chip, control, control ? 0 : digit, value});
  if (control) {
    controls_[chip].push_back(value);
  } else {
    characters_[chip][digit] = value;
  }
}

// A read cycle puts the addressed character on the data pins.
void DotMatrixDisplay::Drive(Simulator& sim) {
  const PinModel& pins = sim.Pins();
  const int chip = SelectedChip(sim);
  const bool read = !pins.Level(rd_) && pins.Level(wr_) && pins.Level(a2_) && chip >= 0;
  if (!read) return;
  const uint8_t value = characters_[chip][Digit(sim)];
  for (int b = 0; b < 8; ++b) sim.Pins().SetInput(data_[b], (value >> b) & 1);
}

}  // namespace qorsim
