// COUNT counts every chosen edge from the moment it is switched on, the
// first one too, whichever level the pin rests at: pulses away from the rest
// level on each device class, for each edge, on an 8-bit and a 16-bit
// counter, down to 300 pulses of 100 cycles a half on a 16-bit counter, on
// the 18F4550 too; alike whether the port-change flag is set at every cycle
// the pins differ from the last read or at the change.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pin_waveform.h"
#include "tests/support/test_folder.h"
#include "veldrano/compiler/compile/run_matrix_cells_test_support.h"
#include "veldrano/compiler/compile/run_matrix_test_support.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler::testing::matrix;
using veldrano::compiler::testing::BuildCell;
using veldrano::compiler::testing::CellBuild;

struct Case {
  int counter;
  int width;  // the settings' BIT: 0 a byte, 1 a word
  bool rising;
  bool restHigh;
  int pulses;
  uint64_t away = 400;    // cycles away from the rest level
  uint64_t period = 1000;
};

const Case kCases[] = {
    {0, 0, false, true, 5},  {0, 0, true, true, 5},     {0, 0, true, false, 5},
    {0, 0, false, false, 5}, {3, 1, false, true, 300}, {3, 1, true, false, 300},
    {3, 1, true, false, 300, 150, 300}, {0, 0, false, true, 200, 150, 300},
    {0, 1, true, false, 300, 100, 200}, {3, 1, false, true, 300, 100, 200},
};

// The device classes and the 18F4550.
const Chip kCountChips[] = {kChips[0], kChips[1], kChips[2], kChips[3], kChips[4], {"18F4550", "PORTB", "RB", 1}};

TEST(CountFirstEdge, EveryPulseCountsFromEitherRestForEitherEdge) {
  for (const qorsim::ChangeFlag flag : {qorsim::ChangeFlag::WhileMismatch, qorsim::ChangeFlag::AtChange})
    for (const Chip& d : kCountChips) {
      // Counter 0 on GP0, or on RB4.
      const int first = std::string(d.port) == "GPIO" ? 0 : 4;
      for (const Case& k : kCases) {
        const std::string n = std::to_string(k.counter);
        const std::string pin = Pin(d, first + k.counter);
        SCOPED_TRACE(std::string(d.name) + " counter " + n + (k.rising ? " rising" : " falling") +
                     (k.restHigh ? " from high" : " from low") + ", " + std::to_string(k.away) + " cycles away" +
                     (flag == qorsim::ChangeFlag::AtChange ? ", flagged at a change" : ""));
        CellBuild b = BuildCell(
            {"COUNT " + n + " RESET", "COUNT " + n + " ON", "a:", "idle:", "GOTO idle"}, d.name,
            veldrano::compiler::testing::TestFolder("count_first_edge") / d.name, [&](ProjectModel& m) {
              m.CounterSettings[static_cast<std::size_t>(k.counter)] = {1, static_cast<int16_t>(k.width),
                                                                        static_cast<int16_t>(k.rising ? 1 : 0)};
              m.PinDirection[static_cast<std::size_t>(d.portIndex)][static_cast<std::size_t>(first + k.counter)] = 1;
            });
        ASSERT_FALSE(b.Refused()) << ::testing::PrintToString(b.diagnostics);
        ASSERT_EQ(b.assemblerErrors, "");
        LoadFactoryCalibration(*b.sim);
        b.sim->SetChangeFlag(flag);
        b.sim->Pins().SetInput(pin, k.restHigh);
        ASSERT_EQ(b.sim->RunUntilLabel("LABEL_a", 100000), qorsim::StopReason::kReached);
        const uint64_t t = b.sim->Cycles() + 500;
        std::vector<std::pair<uint64_t, bool>> steps = {{0, k.restHigh}};
        for (int p = 0; p < k.pulses; ++p) {
          const uint64_t at = t + k.period * static_cast<uint64_t>(p);
          steps.emplace_back(at, !k.restHigh);
          steps.emplace_back(at + k.away, k.restHigh);
        }
        qorsim::PinWaveform line(pin, steps);
        b.sim->Attach(line);
        b.sim->RunUntilCycle(t + k.period * static_cast<uint64_t>(k.pulses) + 1000);
        EXPECT_EQ(b.Value("COUNT" + n, k.width + 1), static_cast<uint32_t>(k.pulses));
      }
    }
}

// A counter alone: its handler changes none of the work registers, file
// pointers or table register that the main program's LONG products and
// quotients and its array reads use; the routine keeps none of them, and the
// main program finds its values right on every pass while a fast train is
// counted whole.
TEST(CountFirstEdge, TheMainProgramsArithmeticKeepsItsValuesBesideACounter) {
  constexpr int kPulses = 300;
  constexpr uint64_t kHalf = 70;
  for (const Chip& d : kCountChips) {
    SCOPED_TRACE(d.name);
    const int first = std::string(d.port) == "GPIO" ? 0 : 4;
    CellBuild b = BuildCell({"DIM mn AS LONG", "DIM ml AS LONG", "DIM mq AS LONG", "DIM ar(3) AS BYTE", "DIM i AS BYTE",
                             "DIM mv AS BYTE", "ar(0) = .5", "ar(1) = .6", "ar(2) = .7", "ar(3) = .8", "mn = .0",
                             "i = .0", "COUNT 0 RESET", "COUNT 0 ON", "a:", "top:", "mn = mn + .1", "ml = mn * .7",
                             "mq = ml / .7", "i = i + .1", "i = i AND .3", "mv = ar(i)", "check:", "GOTO top"},
                            d.name, veldrano::compiler::testing::TestFolder("count_main_values") / d.name,
                            [&](ProjectModel& m) {
                              m.CounterSettings[0] = {1, 2, 1};
                              m.PinDirection[static_cast<std::size_t>(d.portIndex)][static_cast<std::size_t>(first)] = 1;
                            });
    ASSERT_FALSE(b.Refused()) << ::testing::PrintToString(b.diagnostics);
    ASSERT_EQ(b.assemblerErrors, "");
    EXPECT_EQ(std::count(b.asmLines.begin(), b.asmLines.end(), "WREG1_temp"), 0) << "work registers kept";
    LoadFactoryCalibration(*b.sim);
    b.sim->Pins().SetInput(Pin(d, first), false);
    ASSERT_EQ(b.sim->RunUntilLabel("LABEL_a", 100000), qorsim::StopReason::kReached);
    const uint64_t t = b.sim->Cycles() + 500;
    std::vector<std::pair<uint64_t, bool>> steps = {{0, false}};
    for (uint64_t p = 0; p < kPulses; ++p) {
      steps.emplace_back(t + 2 * kHalf * p, true);
      steps.emplace_back(t + 2 * kHalf * p + kHalf, false);
    }
    qorsim::PinWaveform line(Pin(d, first), steps);
    b.sim->Attach(line);
    int passes = 0, wrong = 0;
    while (b.sim->Cycles() < t + 2 * kHalf * kPulses + 2000 || passes < 20) {
      ASSERT_EQ(b.sim->RunUntilLabel("LABEL_check", 200000), qorsim::StopReason::kReached);
      const uint32_t mn = b.Value("mn", 3);
      if (b.Value("ml", 3) != (mn * 7) % 0x1000000 || b.Value("mq", 3) != ((mn * 7) % 0x1000000) / 7 ||
          b.Value("mv") != 5 + b.Value("i"))
        ++wrong;
      ++passes;
      b.sim->Step();
    }
    EXPECT_EQ(wrong, 0) << "of " << passes << " passes";
    EXPECT_EQ(b.Value("COUNT0", 3), static_cast<uint32_t>(kPulses));
  }
}

}  // namespace
