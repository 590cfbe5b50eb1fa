#pragma once
// A character LCD with the common dot-matrix controller on port pins: RS, RW
// (tied low when not wired) and E, and eight or four data lines (D4..D7; D0..D3
// then unconnected and read as 0). The controller latches a write on the
// falling edge of E and drives the data lines while E is high in a read. It
// powers up in 8-bit mode, one line, display off, busy for 10 ms; every
// instruction keeps it busy for its execution time, and a write that comes
// while it is busy is counted and ignored. It takes the power-on as one its
// reset circuit did not initialise: the first function set after power-on
// keeps it busy for 4.1 ms and the second for 100 us, with the busy flag not
// showing it (it reads 0 then). The display shows 4 lines of 20
// characters from the display-data addresses 0x00, 0x40, 0x14 and 0x54.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "peripheral.h"

namespace qorsim {

struct LcdWiring {
  std::string rs, rw, e;         // pin names ("RB0"); rw empty: tied low
  std::array<std::string, 8> d;  // D0..D7; empty: unconnected
  // Eight data lines on port bits 0..7 of `portPrefix` ("RD"), or four on
  // bits 0..3 or 4..7 wired to D4..D7.
  static LcdWiring EightBit(std::string rs, std::string rw, std::string e, const std::string& portPrefix);
  static LcdWiring FourBit(std::string rs, std::string rw, std::string e, const std::string& portPrefix,
                           int firstBit);
};

class CharacterLcd : public Peripheral {
 public:
  static constexpr int kLines = 4;
  static constexpr int kColumns = 20;

  // A byte written to the controller (one nibble while in 8-bit mode on a
  // 4-bit bus): the cycle E fell, RS, the value, and whether it was taken.
  struct Write {
    uint64_t cycle = 0;
    bool data = false;
    uint8_t value = 0;
    bool taken = false;
  };

  // `cyclesPerMicrosecond`: instruction cycles of the program per microsecond;
  // `powerOnMicroseconds`: how long it is busy after power-on.
  CharacterLcd(LcdWiring wiring, double cyclesPerMicrosecond, double powerOnMicroseconds = 10000);

  void Attached(Simulator& sim) override;
  void Reset(Simulator& sim) override;
  void PinChanged(Simulator& sim, PinId pin, bool level) override;

  // What line 1..4 shows, trailing blanks removed; empty while the display is off.
  std::string Line(int line) const;
  uint8_t Ddram(int address) const { return ddram_[static_cast<std::size_t>(address & 0x7F)]; }
  uint8_t AddressCounter() const { return address_; }
  bool DisplayOn() const { return displayOn_; }
  bool CursorOn() const { return cursorOn_; }
  bool BlinkOn() const { return blinkOn_; }
  bool EightBitMode() const { return eightBit_; }
  bool TwoLines() const { return twoLines_; }
  int DisplayShift() const { return shift_; }
  // Bytes taken (instructions and characters), and writes ignored as busy.
  int Instructions() const { return instructions_; }
  int Characters() const { return characters_; }
  int WritesWhileBusy() const { return writesWhileBusy_; }
  // Busy-flag reads that found the controller busy.
  int BusyReads() const { return busyReads_; }
  // Every write since power-on, in order.
  const std::vector<Write>& Writes() const { return writes_; }

 private:
  void PowerOn(Simulator& sim);
  bool Level(Simulator& sim, const PinId& pin) const;
  uint8_t DataLines(Simulator& sim) const;
  void Drive(Simulator& sim, uint8_t value);
  void Release(Simulator& sim);
  void Take(Simulator& sim, bool data, uint8_t value);
  void Instruction(uint8_t value);
  void Character(uint8_t value);
  void Advance(bool increment);
  void Busy(Simulator& sim, double microseconds);

  LcdWiring wiring_;
  double cyclesPerMicrosecond_;
  double powerOnMicroseconds_;
  PinId rs_, rw_, e_;
  std::array<PinId, 8> d_{};
  std::array<bool, 8> connected_{};
  bool rwWired_ = false;

  std::array<uint8_t, 128> ddram_{};
  uint8_t address_ = 0;
  bool cgram_ = false;
  bool eightBit_ = true, twoLines_ = false;
  bool displayOn_ = false, cursorOn_ = false, blinkOn_ = false;
  bool increment_ = true, shiftWithWrite_ = false;
  int shift_ = 0;
  bool secondNibble_ = false;  // 4-bit mode: the next transfer is the low nibble
  uint8_t highNibble_ = 0;
  bool eHigh_ = false;
  uint64_t busyUntil_ = 0;
  bool flagHidden_ = false;  // busy from a wake-up function set: the flag reads 0
  int functionSets_ = 0;     // function sets taken since power-on
  int instructions_ = 0, characters_ = 0, writesWhileBusy_ = 0, busyReads_ = 0;
  std::vector<Write> writes_;
};

}  // namespace qorsim
