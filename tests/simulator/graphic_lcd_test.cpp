// The two-controller graphic LCD model with its pins driven from the test and
// the cycle counter advanced by an idle loop (16F877A, 1 cycle per us).
#include <gtest/gtest.h>

#include <memory>

#include "graphic_lcd.h"
#include "pins.h"
#include "simulator.h"

namespace qorsim {
namespace {

// D/I RB0, R/W RB1, E RB2, CS1 RB3, CS2 RB4, RST RB5, data on port D; every
// pin an input the test drives. The controllers stay busy 6 us after a write;
// the idle loop advances two cycles at a time.
class GlcdBench {
 public:
  GlcdBench() {
    sim_->LoadWords(0, {0x2800});  // GOTO 0
    sim_->Attach(lcd_);
    Set("RB5", true);
  }
  GraphicLcd& lcd() { return lcd_; }
  void Set(const char* pin, bool level) { sim_->Pins().SetInput(pin, level); }
  void Wait(uint64_t microseconds) { sim_->RunUntilCycle(sim_->Cycles() + microseconds); }
  void Select(bool cs1, bool cs2) {
    Set("RB3", cs1);
    Set("RB4", cs2);
  }
  // A write: D/I, the data lines, one E pulse of 1 us; then the wait.
  void Send(bool data, uint8_t byte, uint64_t wait = 8) {
    Set("RB0", data);
    Set("RB1", false);
    for (int k = 0; k < 8; ++k) Set(("RD" + std::to_string(k)).c_str(), (byte >> k) & 1);
    Set("RB2", true);
    Wait(1);
    Set("RB2", false);
    Wait(wait);
  }
  // A read: the data lines sampled while E is high and again after it fell.
  struct Answer {
    uint8_t during, after;
  };
  Answer Read(bool data) {
    Set("RB0", data);
    Set("RB1", true);
    Set("RB2", true);
    const uint8_t during = Lines();
    Wait(1);
    Set("RB2", false);
    return {during, Lines()};
  }
  uint8_t Lines() { return sim_->Pins().Levels(sim_->Pins().PortIndex("RD")); }

 private:
  std::unique_ptr<Simulator> sim_ = Simulator::Create(Device16F877A());
  GraphicLcd lcd_{GlcdWiring::OnPort("RD", "RB0", "RB1", "RB2", "RB3", "RB4", "RB5"), 1.0, 6.0};
};

TEST(GraphicLcdTest, ResetTurnsOffAndTheCommandsAddressEachHalf) {
  GlcdBench b;
  b.Select(true, true);
  for (uint8_t command : {0x3F, 0xC5, 0xBA, 0x47}) b.Send(false, command);
  for (int half : {0, 1}) {
    EXPECT_TRUE(b.lcd().DisplayOn(half));
    EXPECT_EQ(b.lcd().StartLine(half), 5);
    EXPECT_EQ(b.lcd().Page(half), 2);
    EXPECT_EQ(b.lcd().Column(half), 7);
  }
  b.Set("RB5", false);
  b.Send(false, 0x3F);
  EXPECT_EQ(b.lcd().WritesIgnored(), 2) << "neither half takes a write in reset";
  EXPECT_EQ(b.Read(false).during, 0x30) << "status: off and in reset";
  b.Set("RB5", true);
  EXPECT_FALSE(b.lcd().DisplayOn(0));
  EXPECT_EQ(b.lcd().StartLine(1), 0);
  EXPECT_EQ(b.lcd().Page(1), 2) << "the address survives the reset";

  // Data goes to the selected half and steps its column, 63 wrapping to 0.
  b.Select(false, true);
  b.Send(false, 0x7F);
  b.Send(true, 0xA5);
  b.Send(true, 0x5A);
  EXPECT_EQ(b.lcd().Byte(2, 127), 0xA5);
  EXPECT_EQ(b.lcd().Byte(2, 64), 0x5A);
  EXPECT_EQ(b.lcd().Byte(2, 63), 0) << "the left half was not selected";
  EXPECT_TRUE(b.lcd().Pixel(127, 16));
  EXPECT_FALSE(b.lcd().Pixel(127, 17));
  EXPECT_EQ(b.lcd().PixelsSet(), 8);
}

TEST(GraphicLcdTest, ADataReadNeedsADummyReadAfterTheAddress) {
  GlcdBench b;
  b.Select(true, false);
  b.Send(false, 0xB9);
  b.Send(false, 0x40 | 10);
  b.Send(true, 0x11);
  b.Send(true, 0x22);
  b.Send(false, 0x40 | 10);
  EXPECT_EQ(b.Read(true).during, 0x00) << "the output register still holds its old byte";
  EXPECT_EQ(b.Read(true).during, 0x11);
  EXPECT_EQ(b.Read(true).during, 0x22);
  EXPECT_EQ(b.lcd().Column(0), 13);
}

// Busy for 6 us after a write; the status stays on the lines after E falls,
// so a program may test it after the strobe.
TEST(GraphicLcdTest, TheStatusAnswersBusyAfterAWriteAndStaysAfterTheStrobe) {
  GlcdBench b;
  b.Select(true, false);
  b.Send(false, 0x3F, 0);
  const GlcdBench::Answer busy = b.Read(false);
  EXPECT_EQ(busy.during, 0x80);
  EXPECT_EQ(busy.after, 0x80);
  b.Send(false, 0x3E, 0);
  EXPECT_EQ(b.lcd().WritesIgnored(), 1);
  EXPECT_TRUE(b.lcd().DisplayOn(0));
  b.Wait(6);
  EXPECT_EQ(b.Read(false).after, 0x00);
  b.Select(false, false);
  b.Send(true, 0xFF);
  EXPECT_EQ(b.lcd().Unselected(), 1);
  EXPECT_EQ(b.lcd().PixelsSet(), 0);
  EXPECT_EQ(b.lcd().ShortStrobes(), 0);
  b.Set("RB2", true);
  b.Set("RB2", false);
  EXPECT_EQ(b.lcd().ShortStrobes(), 1);
}

}  // namespace
}  // namespace qorsim
