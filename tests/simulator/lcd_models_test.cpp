// The character LCD and key-matrix models, with the pins driven from the test
// and the cycle counter advanced by an idle loop (16F877A, 1 cycle per us).
#include <gtest/gtest.h>

#include <memory>

#include "character_lcd.h"
#include "key_matrix.h"
#include "pins.h"
#include "simulator.h"

namespace qorsim {
namespace {

// RS RB0, RW RB1, E RB2, data on port D; every pin an input the test drives.
class LcdBench {
 public:
  explicit LcdBench(bool fourBit)
      : lcd_(fourBit ? LcdWiring::FourBit("RB0", "RB1", "RB2", "RD", 4) : LcdWiring::EightBit("RB0", "RB1", "RB2", "RD"),
             1.0),
        fourBit_(fourBit) {
    sim_->LoadWords(0, {0x2800});  // GOTO 0
    sim_->Attach(lcd_);
  }
  CharacterLcd& lcd() { return lcd_; }
  PinModel& pins() { return sim_->Pins(); }
  void Wait(uint64_t microseconds) { sim_->RunUntilCycle(sim_->Cycles() + microseconds); }

  // One E pulse with RS as given and D7..D0 (D7..D4 on the 4-bit bus) = lines.
  void Pulse(bool rs, uint8_t lines) {
    pins().SetInput("RB0", rs);
    pins().SetInput("RB1", false);
    for (int k = 0; k < 8; ++k) pins().SetInput("RD" + std::to_string(k), (lines >> k) & 1);
    pins().SetInput("RB2", true);
    pins().SetInput("RB2", false);
  }
  // A byte: one pulse, or two nibbles high first; then the wait.
  void Send(bool rs, uint8_t byte, uint64_t wait = 50) {
    if (fourBit_) {
      Pulse(rs, byte & 0xF0);
      Pulse(rs, static_cast<uint8_t>(byte << 4));
    } else {
      Pulse(rs, byte);
    }
    Wait(wait);
  }
  void Text(const std::string& text) {
    for (char ch : text) Send(true, static_cast<uint8_t>(ch));
  }
  // D7 of a status read: E high, sample, E low (and the second nibble's pulse).
  bool BusyFlag() {
    pins().SetInput("RB0", false);
    pins().SetInput("RB1", true);
    pins().SetInput("RB2", true);
    const bool busy = pins().Level("RD7");
    pins().SetInput("RB2", false);
    if (fourBit_) {
      pins().SetInput("RB2", true);
      pins().SetInput("RB2", false);
    }
    pins().SetInput("RB1", false);
    return busy;
  }

 private:
  std::unique_ptr<Simulator> sim_ = Simulator::Create(Device16F877A());
  CharacterLcd lcd_;
  bool fourBit_;
};

TEST(CharacterLcdTest, EightBitBusShowsTheFourLinesAfterThePowerOnWait) {
  LcdBench b(false);
  b.Send(false, 0x38);  // inside the 10 ms after power-on: ignored
  EXPECT_EQ(b.lcd().WritesWhileBusy(), 1);
  EXPECT_TRUE(b.BusyFlag());
  b.Wait(10000);
  EXPECT_FALSE(b.BusyFlag());
  b.Send(false, 0x30, 4100);
  b.Send(false, 0x30, 100);
  for (uint8_t command : {0x30, 0x38, 0x0E, 0x06}) b.Send(false, command);
  b.Send(false, 0x01, 1600);
  EXPECT_TRUE(b.lcd().TwoLines());
  EXPECT_TRUE(b.lcd().CursorOn());
  EXPECT_FALSE(b.lcd().BlinkOn());
  b.Text("ONE");
  const std::pair<uint8_t, const char*> lines[] = {{0xC0, "TWO"}, {0x94, "THREE"}, {0xD4 + 2, "FOUR"}};
  for (const auto& [address, text] : lines) {
    b.Send(false, address);
    b.Text(text);
  }
  EXPECT_EQ(b.lcd().Line(1), "ONE");
  EXPECT_EQ(b.lcd().Line(2), "TWO");
  EXPECT_EQ(b.lcd().Line(3), "THREE");
  EXPECT_EQ(b.lcd().Line(4), "  FOUR");
  EXPECT_EQ(b.lcd().WritesWhileBusy(), 1);
  // A write right after another is lost; the busy flag shows why.
  b.Send(false, 0x80, 0);
  EXPECT_TRUE(b.BusyFlag());
  b.Send(true, 'X', 0);
  EXPECT_EQ(b.lcd().WritesWhileBusy(), 2);
  b.Wait(50);
  b.Send(false, 0x18);  // display shift left: line 3's first address comes into view
  EXPECT_EQ(b.lcd().Line(1), "NE                 T");
  b.Send(false, 0x08);
  EXPECT_EQ(b.lcd().Line(1), "");
  b.Send(false, 0x01, 1600);
  b.Send(false, 0x0C);
  for (int line = 1; line <= 4; ++line) EXPECT_EQ(b.lcd().Line(line), "") << line;
}

TEST(CharacterLcdTest, FourBitBusNeedsTheWakeUpFromPowerOn) {
  // The 4-bit function set as two nibbles straight after power-on: the first
  // nibble already switches to 4 bits, and the rest is out of step.
  LcdBench raw(true);
  raw.Wait(10000);
  for (uint8_t nibble : {0x20, 0x80, 0x00, 0xC0}) {
    raw.Pulse(false, nibble);
    raw.Wait(5000);
  }
  EXPECT_EQ(raw.lcd().Instructions(), 2);
  EXPECT_FALSE(raw.lcd().EightBitMode());
  EXPECT_FALSE(raw.lcd().DisplayOn());

  LcdBench b(true);
  b.Wait(10000);
  for (uint8_t nibble : {0x30, 0x30, 0x30, 0x20}) {
    b.Pulse(false, nibble);
    b.Wait(5000);
  }
  for (uint8_t command : {0x28, 0x0F, 0x06}) b.Send(false, command);
  EXPECT_TRUE(b.lcd().TwoLines());
  EXPECT_TRUE(b.lcd().DisplayOn() && b.lcd().CursorOn() && b.lcd().BlinkOn());
  b.Send(false, 0xC3, 0);
  EXPECT_TRUE(b.BusyFlag());  // both nibbles of the status read
  b.Wait(50);
  EXPECT_FALSE(b.BusyFlag());
  b.Text("OK");
  EXPECT_EQ(b.lcd().Line(2), "   OK");
  EXPECT_EQ(b.lcd().AddressCounter(), 0x45);
  EXPECT_EQ(b.lcd().WritesWhileBusy(), 0);
  // The wake-up brings the nibbles in step again from 4-bit mode too.
  b.Pulse(false, 0x30);
  for (uint8_t nibble : {0x30, 0x30, 0x20}) {
    b.Wait(5000);
    b.Pulse(false, nibble);
  }
  b.Wait(50);
  b.Send(false, 0x28);
  b.Send(false, 0x80);
  b.Text("A");
  EXPECT_EQ(b.lcd().Line(1), "A");
}

// From power-on nothing is taken for granted: the first function set needs
// 4.1 ms and the second 100 us, and the busy flag does not show those waits.
TEST(CharacterLcdTest, TheWakeUpFunctionSetsNeedTheirWaitsWithoutTheBusyFlag) {
  LcdBench b(false);
  b.Wait(10000);
  b.Send(false, 0x30, 0);
  EXPECT_FALSE(b.BusyFlag());
  // A function set `early` us after the last one taken is lost (the count
  // so far `lost`); `late` us after that, `next` is taken.
  const auto lostThenTaken = [&b](int early, int lost, int late, uint8_t next) {
    b.Wait(early);
    b.Send(false, 0x30, 0);
    EXPECT_EQ(b.lcd().WritesWhileBusy(), lost);
    b.Wait(late);
    b.Send(false, next, 0);
  };
  lostThenTaken(4090, 1, 20, 0x30);  // 4.09 ms after the first: lost
  EXPECT_FALSE(b.BusyFlag());
  lostThenTaken(95, 2, 10, 0x38);  // 95 us after the second: lost
  EXPECT_TRUE(b.BusyFlag());  // from the third on, the flag shows the wait
  b.Wait(37);
  EXPECT_FALSE(b.BusyFlag());
  EXPECT_TRUE(b.lcd().TwoLines());
  EXPECT_EQ(b.lcd().Instructions(), 3);
  // A later function set is an ordinary instruction.
  b.Send(false, 0x30, 40);
  b.Send(false, 0x0C, 40);
  EXPECT_TRUE(b.lcd().DisplayOn());
  EXPECT_EQ(b.lcd().WritesWhileBusy(), 2);
}

// Output lines RB0..RB3 (outputs), input lines RB4..RB7.
TEST(KeyMatrixTest, AHeldKeyPullsItsInputLowWhileItsOutputDrivesLow) {
  auto sim = Simulator::Create(Device16F877A());
  KeyMatrix keys({"RB0", "RB1", "RB2", "RB3"}, {"RB4", "RB5", "RB6", "RB7"});
  sim->Attach(keys);
  sim->WriteRegister("TRISB", 0xF0);
  sim->WriteRegister("PORTB", 0x0E);  // RB0 low
  keys.Press(*sim, 0, 2);
  EXPECT_EQ(sim->Pins().Levels(1) & 0xF0, 0xB0);
  keys.Press(*sim, 1, 2);  // RB1 drives high
  EXPECT_EQ(sim->Pins().Levels(1) & 0xF0, 0xF0);
  keys.Press(*sim, 0, 3);
  EXPECT_EQ(sim->Pins().Levels(1) & 0xF0, 0x70);
  keys.Release(*sim);
  EXPECT_EQ(sim->Pins().Levels(1) & 0xF0, 0xF0);
}

}  // namespace
}  // namespace qorsim
