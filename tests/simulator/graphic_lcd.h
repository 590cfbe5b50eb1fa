#pragma once
// A 128 x 64 graphic LCD built from two identical controllers, each owning a
// 64 x 64 half: CS1 (active high) selects the left half, columns 0..63, CS2
// the right half. The pins are D/I (low: instruction or status, high: display
// data), R/W (high: read), E, CS1, CS2, RST (low: reset) and eight data lines.
//
// A controller keeps 8 pages of 64 bytes; a byte is one column of one page,
// bit 0 the top pixel row. Instructions: 0x3E/0x3F display off/on, 0x40 | c
// column, 0xB8 | p page, 0xC0 | n start line. Writes are latched on the
// falling edge of E; a data write stores the byte and steps the column
// (63 wraps to 0). A read drives the data lines from the rising edge of E and
// keeps driving them after E falls until R/W goes low; the status byte has
// bit 7 busy, bit 5 display off, bit 4 in reset. A data read answers from the
// output register and, at the falling edge of E, reloads it from the
// addressed byte and steps the column: the first read after an address is a
// dummy read. Each write keeps the controller busy for a while; a write that
// comes while it is busy or in reset is counted and ignored. RST low turns
// the display off and sets the start line to 0; the display memory is not
// cleared (it powers up clear).
#include <array>
#include <cstdint>
#include <string>

#include "peripheral.h"

namespace qorsim {

struct GlcdWiring {
  std::string di, rw, e, cs1, cs2, rst;  // pin names ("RB0")
  std::array<std::string, 8> d;          // D0..D7
  // Eight data lines on bits 0..7 of the port with pin prefix `portPrefix` ("RD").
  static GlcdWiring OnPort(const std::string& portPrefix, std::string di, std::string rw, std::string e,
                           std::string cs1, std::string cs2, std::string rst);
};

class GraphicLcd : public Peripheral {
 public:
  static constexpr int kColumns = 128;
  static constexpr int kRows = 64;
  static constexpr int kPages = 8;
  static constexpr int kHalfColumns = 64;
  using Picture = std::array<uint8_t, kPages * kColumns>;  // page * 128 + column

  // `cyclesPerMicrosecond`: instruction cycles of the program per microsecond;
  // `busyMicroseconds`: how long a controller stays busy after a write.
  GraphicLcd(GlcdWiring wiring, double cyclesPerMicrosecond, double busyMicroseconds = 1.0);

  void Attached(Simulator& sim) override;
  void Reset(Simulator& sim) override;
  void PinChanged(Simulator& sim, PinId pin, bool level) override;

  // Display memory: column 0..127 over both halves.
  uint8_t Byte(int page, int column) const;
  bool Pixel(int x, int y) const { return (Byte(y / 8, x) >> (y % 8)) & 1; }
  Picture Bytes() const;
  int PixelsSet() const;
  // Loads every byte of both halves (a test's stand-in for power-up contents).
  void FillMemory(uint8_t value);

  // Per half, 0 left (CS1), 1 right (CS2).
  bool DisplayOn(int half) const { return halves_.at(half).on; }
  int StartLine(int half) const { return halves_.at(half).startLine; }
  int Page(int half) const { return halves_.at(half).page; }
  int Column(int half) const { return halves_.at(half).column; }

  int Instructions() const { return instructions_; }
  int DataWrites() const { return dataWrites_; }
  // Writes ignored because the controller was busy or in reset.
  int WritesIgnored() const { return writesIgnored_; }
  // Status reads that answered busy.
  int BusyReads() const { return busyReads_; }
  // E pulses high for less than the controller's minimum of 450 ns.
  int ShortStrobes() const { return shortStrobes_; }
  // Writes strobed while no chip select was set.
  int Unselected() const { return unselected_; }

 private:
  struct Half {
    std::array<std::array<uint8_t, kHalfColumns>, kPages> ram{};
    int page = 0, column = 0, startLine = 0;
    bool on = false;
    uint8_t output = 0;  // the data-read output register
    uint64_t busyUntil = 0;
  };

  void PowerOn(Simulator& sim);
  bool Level(Simulator& sim, const PinId& pin) const;
  bool Selected(Simulator& sim, int half) const;
  uint8_t DataLines(Simulator& sim) const;
  void Drive(Simulator& sim, uint8_t value);
  void StrobeRise(Simulator& sim);
  void StrobeFall(Simulator& sim);
  void Write(Simulator& sim, Half& h, bool data, uint8_t value);

  GlcdWiring wiring_;
  double cyclesPerMicrosecond_;
  double busyMicroseconds_;
  PinId di_, rw_, e_, cs_[2], rst_;
  std::array<PinId, 8> d_{};

  std::array<Half, 2> halves_{};
  bool eHigh_ = false;
  bool inReset_ = false;
  uint64_t eRoseAt_ = 0;
  int instructions_ = 0, dataWrites_ = 0, writesIgnored_ = 0, busyReads_ = 0, shortStrobes_ = 0, unselected_ = 0;
};

}  // namespace qorsim
