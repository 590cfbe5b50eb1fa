#pragma once
// The dot-matrix display of the run tests: its wiring on a device, as the
// settings name the pins and as the simulator does, and the display model
// on those pins.
#include <array>
#include <cstdint>
#include <functional>

#include "dot_matrix_display.h"
#include "veldrano/project/model/project_model.h"

namespace veldrano::compiler::testing {

// The bus, then A0, A1, A2, the chip select, RD and WR.
struct MatrixTarget {
  const char* device;
  const char* bus;
  const char* busPrefix;
  std::array<const char*, 6> control;
  std::array<const char*, 6> pins;
  bool internalOscillator = false;  // RA6 and RA7 as port pins
};

// The bus on PORTD, A0..A2 on RB0..RB2, the chip select on RB3, RD on RB4,
// WR on RB5.
inline const MatrixTarget kMatrixOnPortD = {"16F877A", "PORTD0/7", "RD",
                                            {"PORTB,0", "PORTB,1", "PORTB,2", "PORTB,3", "PORTB,4", "PORTB,5"},
                                            {"RB0", "RB1", "RB2", "RB3", "RB4", "RB5"}};

// 16F628A: the bus on PORTB and the six control lines on RA0..RA3, RA6 and
// RA7 (port pins with the internal oscillator; RA4 only pulls low, RA5 is
// an input).
inline const MatrixTarget kMatrixOnPortB = {"16F628A", "PORTB0/7", "RB",
                                            {"PORTA,0", "PORTA,1", "PORTA,2", "PORTA,3", "PORTA,6", "PORTA,7"},
                                            {"RA0", "RA1", "RA2", "RA3", "RA6", "RA7"},
                                            true};

// 16F628A: the fifth oscillator setting of the first configuration word,
// the internal oscillator with RA6 and RA7 as port pins (FOSC 100).
constexpr int16_t kInternalOscillatorIo = 4;

// The display page for `chips` chips wired as `t` says.
inline std::function<void(ProjectModel&)> MatrixWiring(uint8_t chips, const MatrixTarget& t = kMatrixOnPortD) {
  return [chips, t](ProjectModel& m) {
    m.Matrix = {t.control[0], t.control[1], t.control[2], t.bus, t.control[3], t.control[4], t.control[5], true, chips};
    if (t.internalOscillator) m.device.ConfigBitTable(0, 0, 0).ConfigMark = kInternalOscillatorIo;
  };
}

inline qorsim::DotMatrixDisplay MatrixDisplay(int chips, const MatrixTarget& t = kMatrixOnPortD) {
  return qorsim::DotMatrixDisplay(
      {t.busPrefix, t.pins[0], t.pins[1], t.pins[2], t.pins[3], t.pins[4], t.pins[5], chips});
}

}  // namespace veldrano::compiler::testing
