// The interrupt axis of the pairing matrix: each cycle-timed library routine
// with an interrupt running beside it (ON TIMER at its shortest period, or a
// timer-0 SUB on a fast timer) on each device class. A cell is built and run
// on the simulator; the routine's model judges what it did, and the
// interrupt's count shows that its events were served meanwhile.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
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
  const std::string flag = Timer0Flag(chip.name);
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

// The timer-0 SUB toggling a pin of the port that carries the I2C lines
// (port C beside the MSSP's RC3 and RC4, else the chip's port beside its
// pins 4 and 5): a bit write that reads the lines.
Beside TimerSubWritingPort(const Chip& chip) {
  Beside b = TimerSub(chip);
  b.name = "timer_sub_port";
  b.tail.insert(b.tail.end() - 1, "TOGGLE " + (HasMsspMaster(chip) ? std::string("RC5") : Pin(chip, 2)));
  return b;
}

// ---- The routines that are long by nature hold interrupts for a part of
// their run: an interrupt served meanwhile lengthens the part it falls
// between, and these runs allow for that. Software PWM, PULSEOUT and
// PULSEIN hold a whole period, pulse or measurement and keep the runs of
// the matrix without an interrupt.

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
    all["GET/PUT"] = I2cVariants;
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

// Periods run after the routine's end: each must see its event, but the
// one that fell in the routine's last hold.
constexpr int kPeriodsAfter = 8;
// Of the events while the routine runs, the share that must be served and
// the few that may be missed besides: a routine that loses one in two fails.
constexpr double kServedShare = 0.8;
constexpr double kEventsMissed = 3;

// Builds and runs a cell: the variant's program with the interrupt beside it.
// The routine's run judges what it did; every event during it is served
// within a period of the one before (a hold shorter than the period), and
// after it the interrupt is served again at each event.
void RunPairingCell(const Pairing& p, const Chip& chip, const Variant& v, const Lines& after = {}) {
  const Beside beside = p.beside(chip);
  const std::string cell = p.form + " / " + beside.name + " on " + chip.name + (v.name.empty() ? "" : " (" + v.name + ")");
  SCOPED_TRACE(cell);
  Lines program = beside.head;
  for (std::string line : v.program) {
    if (!line.empty() && line[0] == '>') line.erase(0, 1);
    program.push_back(line);
  }
  program.insert(program.end(), after.begin(), after.end());
  program.insert(program.end(), {"done:", "GOTO done"});
  program.insert(program.end(), beside.tail.begin(), beside.tail.end());
  std::string folder = cell + (after.empty() ? "" : " after");
  std::replace_if(folder.begin(), folder.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
  const Configure wire = v.wire, more = beside.configure;
  CellBuild b = BuildCell(program, chip.name, veldrano::compiler::testing::TestFolder("pairing_interrupt") / folder,
                          [wire, more](ProjectModel& m) {
                            if (wire) wire(m);
                            if (more) more(m);
                          });
  if (b.Refused() && v.refusedOn.contains(chip.name)) return;
  ASSERT_FALSE(b.Refused()) << ::testing::PrintToString(b.diagnostics);
  ASSERT_EQ(b.assemblerErrors, "");
  LoadFactoryCalibration(*b.sim);
  Cell c{chip, b};
  v.run(c);
  if (::testing::Test::HasFatalFailure()) return;
  if (p.everyEvent) {
    // The events of the run, the start-up's time among them: all served but
    // a few, at the start and where a hold outlasts a period.
    const double events = static_cast<double>(c.sim().Cycles()) / beside.period;
    EXPECT_GE(c.Var("ticks", 2), kServedShare * events - kEventsMissed)
        << "events served while the routine ran: " << c.Var("ticks", 2) << " in " << c.sim().Cycles() << " cycles";
  }
  // Runs that stop inside the program go on to its end.
  if (!c.RunTo("done", 200000)) return;
  const uint32_t before = c.Var("ticks", 2);
  c.sim().RunUntilCycle(c.sim().Cycles() + static_cast<uint64_t>(kPeriodsAfter * beside.period));
  EXPECT_GE(c.Var("ticks", 2) - before, static_cast<uint32_t>(kPeriodsAfter - 1))
      << "events served in the " << kPeriodsAfter << " periods after the routine";
}

class InterruptPairing : public ::testing::TestWithParam<Pairing> {};

TEST_P(InterruptPairing, RoutineRunsRightAndTheInterruptIsServed) {
  const Pairing p = GetParam();
  const auto found = Runs().find(p.form);
  ASSERT_NE(found, Runs().end()) << p.form;
  int runs = 0;
  for (const Chip& chip : kChips) {
    for (const Variant& v : found->second(chip)) {
      // A variant of a chip without the module or the pins is no cell.
      if (!v.run || v.name.starts_with("no_")) continue;
      RunPairingCell(p, chip, v);
      ++runs;
    }
  }
  EXPECT_GT(runs, 0);
}

// A routine that leaves interrupts off after it fails its cell, though its
// events were served while it ran: the held forms and one served whole.
TEST(InterruptPairingCheck, FailsForARoutineThatLeavesInterruptsOff) {
  for (const char* form : {"PULSEOUT", "PWM", "OWOUT"}) {
    for (auto beside : {&OnTimer, &TimerSub}) {
      const Pairing p{form, beside, std::string(form) == "OWOUT"};
      const Chip& chip = kChips[0];
      const Variant v = Runs().at(form)(chip).front();
      const Lines off = {"GIE = .0"};
      SCOPED_TRACE(std::string(form) + " / " + beside(chip).name);
      ::testing::TestPartResultArray failures;
      {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        RunPairingCell(p, chip, v, off);
      }
      std::vector<std::string> texts;
      for (int i = 0; i < failures.size(); ++i) texts.push_back(failures.GetTestPartResult(i).message());
      ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
      EXPECT_NE(texts[0].find("after the routine"), std::string::npos) << texts[0];
    }
  }
}

// A routine that holds interrupts for two periods at a time, and so serves
// one event in two, fails its cell on the events served while it ran.
TEST(InterruptPairingCheck, FailsForARoutineThatLosesOneEventInTwo) {
  const Variant lossy{"lossy",
                      {"DIM k AS BYTE", "FOR k = .1 TO .30", "GIE = .0", "PAUSE 1900", "GIE = .1", "NEXT"},
                      nullptr,
                      [](Cell& c) { c.RunTo("done"); }};
  for (auto beside : {&OnTimer, &TimerSub}) {
    const Chip& chip = kChips[0];
    SCOPED_TRACE(beside(chip).name);
    ::testing::TestPartResultArray failures;
    {
      ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      RunPairingCell({"lossy", beside}, chip, lossy);
    }
    std::vector<std::string> texts;
    for (int i = 0; i < failures.size(); ++i) texts.push_back(failures.GetTestPartResult(i).message());
    ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
    EXPECT_NE(texts[0].find("events served while the routine ran"), std::string::npos) << texts[0];
  }
}

std::vector<Pairing> Pairings() {
  std::vector<Pairing> all;
  // A hold longer than the interrupt's period: RC5IN a frame, software PWM
  // a period, PULSEOUT a pulse, PULSEIN its measurement.
  const std::set<std::string> heldWhole = {"RC5IN", "PWM", "PULSEOUT", "PULSEIN"};
  for (const char* form : {"DS1820IN", "OWRESET", "OWOUT", "OWIN", "USART SEND", "USART RECEIVE", "PWM", "SOUND",
                           "PULSEIN", "PULSEOUT", "COUNT", "RC5IN"})
    for (auto beside : {&OnTimer, &TimerSub}) {
      // ON TIMER reloads its timer when it is served, so each wait for the
      // end of a tone period is dropped from its tick: its count falls behind.
      const bool soundBesideOnTimer = std::string(form) == "SOUND" && beside == &OnTimer;
      all.push_back({form, beside, !heldWhole.contains(form) && !soundBesideOnTimer});
    }
  // Each transfer holds interrupts from its start to its stop.
  for (auto beside : {&OnTimer, &TimerSubWritingPort}) all.push_back({"GET/PUT", beside});
  return all;
}

std::string TestName(const ::testing::TestParamInfo<Pairing>& info) {
  std::string name;
  for (char ch : info.param.form) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name + "_" + info.param.beside(kChips[0]).name;
}

INSTANTIATE_TEST_SUITE_P(Routines, InterruptPairing, ::testing::ValuesIn(Pairings()), TestName);

}  // namespace
