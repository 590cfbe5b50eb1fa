#pragma once
// One or two intelligent dot-matrix display chips of four characters on a
// parallel bus: eight data pins, address lines A0..A2, a chip select and
// read and write strobes. The chip select line selects the first chip while
// high and the second (through an inverter) while low. A rising edge of WR
// with RD high writes the data pins: with A2 high into the character at
// digit address A1:A0, with A2 low into the control register (bit 7 clear,
// bit 6 test, bit 5 blink, bit 4 attribute on, bits 3:2 attribute, bits 1:0
// brightness; the model only records the words). While RD is low and WR
// high with A2 high the selected chip puts the addressed character on the
// data pins; the levels stay on the pins after RD rises.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "peripheral.h"

namespace qorsim {

struct DotMatrixWiring {
  std::string dataPort;  // pin prefix of the bus: "RD" gives RD0..RD7
  std::string a0, a1, a2, chipSelect, rd, wr;
  int chips = 1;
};

class DotMatrixDisplay : public Peripheral {
 public:
  static constexpr int kDigits = 4;

  struct Write {
    int chip = 0;
    bool control = false;
    int digit = 0;  // A1:A0 of a character write
    uint8_t value = 0;
    bool operator==(const Write&) const = default;
  };

  explicit DotMatrixDisplay(DotMatrixWiring wiring) : wiring_(std::move(wiring)) {}

  void Attached(Simulator& sim) override;
  void Reset(Simulator& sim) override;
  void PinChanged(Simulator& sim, PinId pin, bool level) override;

  // The character at a digit address (0 until written).
  uint8_t Character(int chip, int digit) const { return characters_.at(chip).at(digit); }
  // The four characters as text, digit address 3 first (the order the
  // statements fill them).
  std::string Text(int chip) const;
  const std::vector<uint8_t>& ControlWords(int chip) const { return controls_.at(chip); }
  const std::vector<Write>& Writes() const { return writes_; }

 private:
  int SelectedChip(const Simulator& sim) const;  // -1: none
  int Digit(const Simulator& sim) const;
  void Strobe(Simulator& sim);
  void Drive(Simulator& sim);

  DotMatrixWiring wiring_;
  std::array<PinId, 8> data_{};
  PinId a0_, a1_, a2_, select_, rd_, wr_;
  std::array<std::array<uint8_t, kDigits>, 2> characters_{};
  std::array<std::vector<uint8_t>, 2> controls_;
  std::vector<Write> writes_;
};

}  // namespace qorsim
