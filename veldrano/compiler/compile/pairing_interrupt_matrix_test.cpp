// The interrupt axis of the pairing matrix: each cycle-timed library routine
// with an interrupt running beside it (ON TIMER at its shortest period, or a
// timer-0 SUB on a fast timer) on each device class. A cell is built and run
// on the simulator; the routine's model judges what it did, and the
// interrupt's count shows that its events were served meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "pin_waveform.h"
#include "veldrano/compiler/compile/run_matrix_cells_test_support.h"
#include "veldrano/compiler/compile/run_matrix_test_support.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler::testing::matrix;
using veldrano::compiler::testing::BuildCell;
using veldrano::compiler::testing::CellBuild;

// An interrupt beside the routine: lines before it, lines after the
// program's end, its settings, and the cycles between its events.
struct Beside {
  const char* name;
  Lines head;
  Lines tail;
  Configure configure;
  double period;
};

Beside OnTimer(const Chip&) {
  return {"on_timer", {"DIM ticks AS WORD", "ticks = .0", "ON TIMER 1 INC ticks", "TIMER ON"}, {}, nullptr, 1000};
}

// Timer 0 through a prescaler of 4: an overflow every 1024 cycles.
Beside TimerSub(const Chip& chip) {
  const std::string flag = Is(chip, {"18F452"}) ? "TMR0IF" : "T0IF";
  return {"timer_sub", {"DIM ticks AS WORD", "ticks = .0"}, {"SUB " + flag, "INC ticks", "END SUB"},
          [flag](ProjectModel& m) {
            m.InterruptFlagBits[0] = flag;
            m.InterruptEnabled[0] = 1;
            m.AnyInterruptEnabled = true;
            m.TimerSettings[0].Enable = 1;
            m.TimerSettings[0].LBit = 1;
            m.TimerSettings[0].Pre = 1;
          },
          1024};
}

// ---- The routines that are long by nature hold interrupts for a part of
// their run or not at all: an interrupt served meanwhile lengthens the part
// it falls between, and these runs allow for that.

// The pin's changes from `from` on.
std::vector<std::pair<uint64_t, bool>> ChangesFrom(Cell& c, int bit, uint64_t from) {
  std::vector<std::pair<uint64_t, bool>> h;
  for (const auto& change : c.sim().Pins().History(Pin(c.chip, bit)))
    if (change.first >= from) h.push_back(change);
  return h;
}

// 2 kHz for 20 ms: 40 periods, each held whole: the high halves within 10 %,
// a period no shorter than 500 cycles and no longer than one served
// interrupt makes it.
Run SoundBeside() {
  return [](Cell& c) {
    if (!c.RunTo("done", 100000)) return;
    std::vector<uint64_t> rises, falls;
    for (const auto& [cycle, level] : ChangesFrom(c, 0, 0)) (level ? rises : falls).push_back(cycle);
    ASSERT_EQ(rises.size(), 40u);
    ASSERT_EQ(falls.size(), 40u);
    for (std::size_t i = 0; i < rises.size(); ++i) {
      EXPECT_NEAR(static_cast<double>(falls[i] - rises[i]), 250, 25) << i;
      if (i > 0) {
        EXPECT_GE(rises[i] - rises[i - 1], 500u) << i;
        EXPECT_LE(rises[i] - rises[i - 1], 500u + 400u) << i;
      }
    }
  };
}

// Software PWM of 30 steps in 100 over 20 ms: interrupts lengthen the period
// and its high part alike, so the duty stays within 3 %.
Run SoftPwmBeside() {
  return [](Cell& c) {
    if (!c.RunTo("a")) return;
    const uint64_t begin = c.sim().Cycles();
    if (!c.RunTo("done", 60000)) return;
    const double period = static_cast<double>(c.sim().Cycles() - begin);
    const auto h = ChangesFrom(c, 2, begin);
    ASSERT_EQ(h.size(), 2u);
    EXPECT_TRUE(h[0].second);
    EXPECT_GE(period, 19800);
    EXPECT_LE(period, 20000 * 1.4);
    EXPECT_NEAR(static_cast<double>(h[1].first - h[0].first) / period, 0.30, 0.03);
  };
}

// A pulse of 20 passes of 1 ms: no shorter, and longer by what the
// interrupts served meanwhile took.
Run PulseOutBeside() {
  return [](Cell& c) {
    if (!c.RunTo("a")) return;
    const uint64_t start = c.sim().Cycles();
    if (!c.RunTo("b", 60000)) return;
    const auto h = ChangesFrom(c, 1, start);
    ASSERT_EQ(h.size(), 2u);
    EXPECT_TRUE(h[0].second);
    EXPECT_GE(h[1].first - h[0].first, 19600u);
    EXPECT_LE(h[1].first - h[0].first, 20000u * 14 / 10);
  };
}

// 25 ms high: 25 passes of 1 ms, less the time the interrupts took.
Run PulseInBeside() {
  return [](Cell& c) {
    c.sim().Pins().SetInput(Pin(c.chip, 0), false);
    if (!c.RunTo("a")) return;
    const uint64_t t = c.sim().Cycles() + 3000;
    qorsim::PinWaveform line(Pin(c.chip, 0), {{0, false}, {t, true}, {t + 25000, false}});
    c.sim().Attach(line);
    if (!c.RunTo("done", 60000)) return;
    EXPECT_LE(c.Var("v"), 26u);
    EXPECT_GE(c.Var("v"), 18u);
  };
}

// The shared variants with the runs above in place of the exact ones.
Variants WithRun(Variants shared, const std::string& variant, Run run) {
  return [shared, variant, run](const Chip& chip) {
    std::vector<Variant> variants = shared(chip);
    for (Variant& v : variants)
      if (v.name == variant && v.run) v.run = run;
    return variants;
  };
}

const std::map<std::string, Variants>& Runs() {
  static const std::map<std::string, Variants> runs = [] {
    std::map<std::string, Variants> all;
    for (const auto& part : {PinRuns(), UsartRuns(), OneWireRuns(), OnChipRuns(), PortDeviceRuns()})
      all.insert(part.begin(), part.end());
    all["SOUND"] = WithRun(all["SOUND"], "", SoundBeside());
    all["PWM"] = WithRun(all["PWM"], "software", SoftPwmBeside());
    all["PULSEOUT"] = WithRun(all["PULSEOUT"], "", PulseOutBeside());
    all["PULSEIN"] = WithRun(all["PULSEIN"], "", PulseInBeside());
    // A real sender leaves the line idle between frames: the receiver's idle
    // check, lengthened by the interrupts served in it, still ends before the frame.
    all["RC5IN"] = [](const Chip& chip) { return std::vector<Variant>{Rc5Loop(chip, 12)}; };
    return all;
  }();
  return runs;
}

struct Pairing {
  std::string form;
  Beside (*beside)(const Chip&);
  // Whether every event of the interrupt is served; otherwise (a frame held
  // whole) the events of one hold are served as one.
  bool everyEvent = true;
};

void PrintTo(const Pairing& p, std::ostream* os) { *os << p.form << " / " << p.beside(kChips[0]).name; }

class InterruptPairing : public ::testing::TestWithParam<Pairing> {};

TEST_P(InterruptPairing, RoutineRunsRightAndTheInterruptIsServed) {
  const Pairing p = GetParam();
  const auto found = Runs().find(p.form);
  ASSERT_NE(found, Runs().end()) << p.form;
  int runs = 0;
  for (const Chip& chip : kChips) {
    const Beside beside = p.beside(chip);
    for (const Variant& v : found->second(chip)) {
      // A variant of a chip without the module or the pins is no cell.
      if (!v.run || v.name.starts_with("no_")) continue;
      const std::string cell = p.form + " / " + beside.name + " on " + chip.name + (v.name.empty() ? "" : " (" + v.name + ")");
      SCOPED_TRACE(cell);
      Lines program = beside.head;
      for (std::string line : v.program) {
        if (!line.empty() && line[0] == '>') line.erase(0, 1);
        program.push_back(line);
      }
      program.insert(program.end(), {"done:", "GOTO done"});
      program.insert(program.end(), beside.tail.begin(), beside.tail.end());
      std::string folder = cell;
      std::replace_if(folder.begin(), folder.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
      const Configure wire = v.wire, more = beside.configure;
      CellBuild b = BuildCell(program, chip.name, std::filesystem::path(VELDRANO_BINARY_DIR) / "pairing_interrupt" / folder,
                              [wire, more](ProjectModel& m) {
                                if (wire) wire(m);
                                if (more) more(m);
                              });
      if (b.Refused() && v.refusedOn.contains(chip.name)) continue;
      ASSERT_FALSE(b.Refused()) << ::testing::PrintToString(b.diagnostics);
      ASSERT_EQ(b.assemblerErrors, "");
      LoadFactoryCalibration(*b.sim);
      Cell c{chip, b};
      v.run(c);
      // Every event served within a period of the one before it (a hold is
      // shorter than the period), or at least the interrupt served.
      const double ticks = c.Var("ticks", 2);
      if (p.everyEvent) {
        EXPECT_GE(ticks, static_cast<double>(c.sim().Cycles()) / (2 * beside.period) - 1)
            << "after " << c.sim().Cycles() << " cycles";
      } else {
        EXPECT_GT(ticks, 0);
      }
      ++runs;
    }
  }
  EXPECT_GT(runs, 0);
}

std::vector<Pairing> Pairings() {
  std::vector<Pairing> all;
  for (const char* form : {"DS1820IN", "OWRESET", "OWOUT", "OWIN", "USART SEND", "USART RECEIVE", "PWM", "SOUND",
                           "PULSEIN", "PULSEOUT", "COUNT", "RC5IN"})
    for (auto beside : {&OnTimer, &TimerSub}) all.push_back({form, beside, std::string(form) != "RC5IN"});
  return all;
}

std::string TestName(const ::testing::TestParamInfo<Pairing>& info) {
  std::string name;
  for (char ch : info.param.form) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name + "_" + info.param.beside(kChips[0]).name;
}

INSTANTIATE_TEST_SUITE_P(Routines, InterruptPairing, ::testing::ValuesIn(Pairings()), TestName);

}  // namespace
