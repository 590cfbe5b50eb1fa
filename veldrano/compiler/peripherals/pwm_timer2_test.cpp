// The PWM period calculator: the worked values, the prescaler boundaries and
// the refusals with their one message box.
#include "veldrano/compiler/peripherals/pwm_timer2.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "veldrano/base/message_box.h"

using namespace veldrano;
using namespace veldrano::compiler;

namespace {

const bool kEnglish = setenv("VELDRANO_LANG", "en", 1) == 0;

struct Case {
  const char* oscillator;
  int64_t frequency;
  int16_t prescaler, period, resolution;
  bool message;
};

TEST(PwmTimer2, WorkedValuesAndBoundaries) {
  const Case cases[] = {
      {"4000000", 1000, 4, 249, 10, false},
      {"4000000", 16000, 1, 62, 8, false},  // 61.5 rounds to the even 62
      {"4000000", 250, 16, 249, 10, false},
      {"4000000", 50, 64, 1249, 0, true},
      // The highest frequency is the instruction clock: period 0, prescaler 1.
      {"4000000", 1000000, 1, 0, 2, false},
      {"4000000", 1000001, 0, 257, 0, true},
      {"4000000", 2000000, 0, 257, 0, true},  // its period -0.5 would round to 0
      {"4000000", 4000000, 0, 257, 0, true},
      {"20000000", 5000000, 1, 0, 2, false},
      {"20000000", 5000001, 0, 257, 0, true},
      {"20000000", 10000000, 0, 257, 0, true},
      {"20000000", 1000, 64, 312, 0, true},
      {"20000000", 5000, 4, 249, 10, false},
      {"1024000", 1000, 1, 255, 10, false},  // exactly 255 keeps prescaler 1
      {"1028000", 1000, 4, 63, 8, false},   // 256 moves on to prescaler 4
      {"4000000000", 536870912, 64, 257, 0, true},  // the timer clock product leaves 32 bits at every prescaler
      {"4000000 Hz", 1000, 64, 257, 0, true},    // not wholly a number: no prescaler fits
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.oscillator) + " / " + std::to_string(k.frequency));
    MemoryMessageBox box;
    const PwmTimer2 r = ComputePwmTimer2(k.oscillator, k.frequency, 10, box);
    EXPECT_EQ(r.prescaler, k.prescaler);
    EXPECT_EQ(r.period, k.period);
    EXPECT_EQ(r.resolution, k.resolution);
    EXPECT_EQ(r.served, !k.message);
    ASSERT_EQ(box.shown.size(), k.message ? 1u : 0u);
    if (k.message) {
      EXPECT_EQ(box.shown[0].text, "Non possible Pwm with this frequency");
      EXPECT_EQ(box.shown[0].icon, MessageIcon::Critical);
      EXPECT_EQ(box.shown[0].buttons, MessageButtons::Ok);
    }
  }
}

// Inputs that are not above 0: refused before any prescaler is tried.
TEST(PwmTimer2, RefusesEmptyOscillatorAndFrequencyNotAboveZero) {
  const std::pair<const char*, int64_t> inputs[] = {{"4000000", 0}, {"", 1000}, {"-4000000", 1000}, {"4000000", -5}};
  for (const auto& [oscillator, frequency] : inputs) {
    SCOPED_TRACE(std::string(oscillator) + " / " + std::to_string(frequency));
    MemoryMessageBox box;
    const PwmTimer2 r = ComputePwmTimer2(oscillator, frequency, 10, box);
    EXPECT_EQ(r.period, 257);
    EXPECT_EQ(r.prescaler, 0);
    EXPECT_EQ(r.resolution, 0);
    EXPECT_FALSE(r.served);
    EXPECT_EQ(box.shown.size(), 1u);
  }
}

// A device whose PWM has fewer bits caps the resolution without a message.
TEST(PwmTimer2, ResolutionCappedByTheDevice) {
  MemoryMessageBox box;
  const PwmTimer2 r = ComputePwmTimer2("4000000", 1000, 8, box);
  EXPECT_EQ(r.resolution, 8);
  EXPECT_TRUE(r.served);
  EXPECT_TRUE(box.shown.empty());
}

}  // namespace
