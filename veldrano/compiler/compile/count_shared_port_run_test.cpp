// Two and three COUNT counters on one port: each counter's edges come a few
// cycles before or after the others', inside the port-change handler of the
// other's edge too, and every edge is counted on each device class, whether
// the port-change flag lasts while the pins differ from the last read or is
// set once at a change.
#include <gtest/gtest.h>

#include <memory>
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

struct Counter {
  int number;
  bool rising;
};

// The counters of a run, each with its edge; a falling counter's pin rests high.
const std::vector<std::vector<Counter>> kSets = {
    {{1, true}, {3, false}},
    {{0, false}, {1, true}, {3, true}},
};

// The lag between one counter's edge and the next one's, in cycles: every
// fourth cycle up to 160 in turn, pulse by pulse, so that an edge falls at
// each point of the handler of another's; odd pulses turn the order round.
constexpr int kPulses = 80;
int Lag(int pulse) { return (pulse % 2 == 0 ? 1 : -1) * (1 + 4 * (pulse / 2)); }
constexpr uint64_t kPeriod = 1500;
constexpr uint64_t kWidth = 500;

TEST(CountSharedPort, EveryEdgeOfEachCounterIsCounted) {
  for (const qorsim::ChangeFlag flag : {qorsim::ChangeFlag::WhileMismatch, qorsim::ChangeFlag::AtChange})
    for (const Chip& d : kChips) {
      const int first = std::string(d.port) == "GPIO" ? 0 : 4;
      for (const std::vector<Counter>& set : kSets) {
        std::vector<std::string> lines;
        std::string names;
        for (const Counter& k : set) {
          lines.push_back("COUNT " + std::to_string(k.number) + " RESET");
          lines.push_back("COUNT " + std::to_string(k.number) + " ON");
          names += " " + std::to_string(k.number) + (k.rising ? "r" : "f");
        }
        lines.insert(lines.end(), {"a:", "idle:", "GOTO idle"});
        SCOPED_TRACE(std::string(d.name) + " counters" + names +
                     (flag == qorsim::ChangeFlag::AtChange ? ", flagged at a change" : ""));
        CellBuild b = BuildCell(
            lines, d.name, veldrano::compiler::testing::TestFolder("count_shared_port") / d.name,
            [&](ProjectModel& m) {
              for (const Counter& k : set) {
                m.CounterSettings[static_cast<std::size_t>(k.number)] = {1, 0, static_cast<int16_t>(k.rising ? 1 : 0)};
                m.PinDirection[static_cast<std::size_t>(d.portIndex)][static_cast<std::size_t>(first + k.number)] = 1;
              }
            });
        ASSERT_FALSE(b.Refused()) << ::testing::PrintToString(b.diagnostics);
        ASSERT_EQ(b.assemblerErrors, "");
        LoadFactoryCalibration(*b.sim);
        b.sim->SetChangeFlag(flag);
        for (const Counter& k : set) b.sim->Pins().SetInput(Pin(d, first + k.number), !k.rising);
        ASSERT_EQ(b.sim->RunUntilLabel("LABEL_a", 100000), qorsim::StopReason::kReached);
        const uint64_t t = b.sim->Cycles() + 500;
        std::vector<std::unique_ptr<qorsim::PinWaveform>> waves;
        for (std::size_t i = 0; i < set.size(); ++i) {
          const bool rest = !set[i].rising;
          std::vector<std::pair<uint64_t, bool>> steps = {{0, rest}};
          for (int p = 0; p < kPulses; ++p) {
            const int lag = Lag(p);
            const int64_t shift =
                lag >= 0 ? lag * static_cast<int64_t>(i) : -lag * static_cast<int64_t>(set.size() - 1 - i);
            const uint64_t at = t + kPeriod * static_cast<uint64_t>(p) + static_cast<uint64_t>(shift);
            steps.emplace_back(at, !rest);
            steps.emplace_back(at + kWidth, rest);
          }
          waves.push_back(std::make_unique<qorsim::PinWaveform>(Pin(d, first + set[i].number), steps));
          b.sim->Attach(*waves.back());
        }
        b.sim->RunUntilCycle(t + kPeriod * kPulses + 2000);
        for (const Counter& k : set)
          EXPECT_EQ(b.Value("COUNT" + std::to_string(k.number), 1), static_cast<uint32_t>(kPulses))
              << "counter " << k.number;
      }
    }
}

}  // namespace
