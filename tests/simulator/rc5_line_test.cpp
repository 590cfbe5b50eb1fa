// The RC5 line model: the envelope the driver plays, bursts grouped from
// carrier pulses, and the decoder reading back what the driver played.
#include <gtest/gtest.h>

#include "rc5_line.h"

namespace qorsim {
namespace {

// 1 start bit, the toggle, one address and one command bit; half bits of 10.
const Rc5Format kTiny{10, 1, 1, 1};

TEST(Rc5Line, DriverPlaysEachBitAsTwoHalves) {
  Rc5Frame frame;
  frame.toggle = false;
  frame.address = 1;
  frame.command = 0;
  // Bits 1 0 1 0 from cycle 100: silence, burst | burst, silence | silence, burst | burst, silence.
  EXPECT_EQ(Rc5FrameLevels(frame, kTiny, 100),
            (PinLevels{{0, true}, {110, false}, {130, true}, {150, false}, {170, true}}));
}

TEST(Rc5Line, DecoderReadsWhatTheDriverPlays) {
  const Rc5Format format{889.7, 2, 5, 6};
  for (const bool toggle : {false, true}) {
    Rc5Frame sent;
    sent.toggle = toggle;
    sent.address = toggle ? 0x1F : 0x05;
    sent.command = toggle ? 0x00 : 0x2A;
    const std::vector<Rc5Frame> got = DecodeRc5Frames(Rc5FrameLevels(sent, format, 5000), format);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].start, 5000u);
    EXPECT_TRUE(got[0].startBits && got[0].coded);
    EXPECT_EQ(got[0].toggle, toggle);
    EXPECT_EQ(got[0].address, sent.address);
    EXPECT_EQ(got[0].command, sent.command);
  }
}

// Pulses 3 cycles high every 10 make one burst; a pause of 50 starts the next.
TEST(Rc5Line, CarrierPulsesGroupIntoBurstsAndAnEnvelope) {
  PinLevels carrier;
  for (uint64_t start : {100, 110, 120, 200, 210})
    carrier.insert(carrier.end(), {{start, true}, {start + 3, false}});
  const std::vector<Rc5Burst> bursts = CarrierBursts(carrier, 20);
  ASSERT_EQ(bursts.size(), 2u);
  EXPECT_EQ(bursts[0].start, 100u);
  EXPECT_EQ(bursts[0].end, 123u);
  EXPECT_EQ(bursts[0].pulses, 3);
  EXPECT_EQ(bursts[1].pulses, 2);
  EXPECT_EQ(Rc5Envelope(bursts), (PinLevels{{0, true}, {100, false}, {123, true}, {200, false}, {213, true}}));
  // A 0 half where a 1 belongs breaks the coding: both halves of the toggle silent.
  const PinLevels broken = {{0, true}, {110, false}, {120, true}, {150, false}, {160, true}};
  const std::vector<Rc5Frame> got = DecodeRc5Frames(broken, kTiny);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FALSE(got[0].coded);
}

}  // namespace
}  // namespace qorsim
