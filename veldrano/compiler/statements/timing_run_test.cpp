// PAUSE, SLEEP, SOUND and ON TIMER compiled from BASIC, assembled with
// Halvoren and run on the simulator: the cycles between labels, the timer-0
// handler's rate, the wraps of the timer and the tone on the pin; and the
// program of every statement through Build all.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>

#include "basic_program.h"
#include "pins.h"
#include "sim_error.h"
#include "symbol_loader.h"
#include "tests/support/test_folder.h"
#include "veldrano/compiler/statements/run_program_support.h"
#include "veldrano/project/model/project_model.h"

namespace {

using Lines = std::vector<std::string>;
using Configure = std::function<void(veldrano::ProjectModel&)>;

std::filesystem::path Folder(const std::string& name) {
  const std::filesystem::path folder = veldrano::compiler::testing::TestFolder("timing_run") / name;
  std::filesystem::remove_all(folder);
  return folder;
}

// The program built, or a test failure and an empty program.
qorsim::BasicProgram Build(const Lines& source, const std::string& device, const std::string& name,
                           const Configure& configure) {
  try {
    const std::filesystem::path folder = Folder(name + "_" + device);
    qorsim::BasicProgram p = qorsim::BuildBasicProgram(source, device, folder, configure);
    qorsim::LoadListingLineLabels(*p.sim, folder / "prog.LST");
    return p;
  } catch (const qorsim::SimError& e) {
    ADD_FAILURE() << device << ": " << e.what();
    return {};
  }
}

Configure Clock(const std::string& hz) {
  return [hz](veldrano::ProjectModel& m) { m.OscillatorHz = hz; };
}

// ---- PAUSE: the cycles between the labels around each PAUSE, at five
// clocks (2 us is one cycle at 3 MHz); the longest, 299,658 cycles, is a
// count near 300,000 that the delay loops build exactly at every clock.

struct PauseClock {
  const char* device;
  int64_t hz;
};

class PauseRun : public ::testing::TestWithParam<PauseClock> {};

TEST_P(PauseRun, EachPauseTakesItsExactCycles) {
  const PauseClock k = GetParam();
  // Times in tenths of a microsecond, written as whole microseconds.
  std::vector<int64_t> tenths = {20, 40, 70, 1000, 5620, 100000};
  tenths.push_back(299658LL * 4000000 / k.hz * 10);
  Lines source;
  for (std::size_t i = 0; i < tenths.size(); ++i) {
    source.push_back("p" + std::to_string(i) + ":");
    const int64_t t = tenths[i];
    source.push_back("PAUSE " + std::to_string(t / 10) + (t % 10 != 0 ? "." + std::to_string(t % 10) : ""));
  }
  source.push_back("p" + std::to_string(tenths.size()) + ":");
  const std::string name = "pause_" + std::to_string(k.hz);
  qorsim::BasicProgram p = Build(source, k.device, name, Clock(std::to_string(k.hz)));
  ASSERT_TRUE(p.sim);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_p0", 100000), qorsim::StopReason::kReached);
  for (std::size_t i = 0; i < tenths.size(); ++i) {
    // Whole cycles of the time: t / 10 us * F / 4 MHz, rounded down.
    const int64_t cycles = tenths[i] * k.hz / 40000000;
    const uint64_t start = p.sim->Cycles();
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_p" + std::to_string(i + 1), 2000000), qorsim::StopReason::kReached);
    EXPECT_EQ(p.sim->Cycles() - start, static_cast<uint64_t>(cycles)) << tenths[i] << " tenths of a us";
  }
}

const PauseClock kPauseClocks[] = {
    {"16F877A", 3000000}, {"16F877A", 3579545}, {"16F877A", 4000000}, {"16F877A", 12000000},
    {"16F877A", 20000000}, {"18F452", 3000000}, {"18F452", 3579545},  {"18F452", 4000000},
    {"18F452", 12000000},  {"18F452", 20000000},
};

INSTANTIATE_TEST_SUITE_P(Clocks, PauseRun, ::testing::ValuesIn(kPauseClocks), [](const auto& info) {
  return std::string("P") + info.param.device + "_" + std::to_string(info.param.hz);
});

// ---- ON TIMER: the handler's statement every 10 ms at 4 MHz.

// The period's allowed deviation: the search counts the cycles up to the
// handler's call; the reload that follows adds two cycles per overflow on
// the 14-bit core (the "(+82)" that ON TIMER reports) and five on the
// 18-series, whose entry path the latency counts to the cycle. An overflow
// that falls into a two-cycle instruction of the main loop enters one cycle
// later: up to one cycle more for each of the 40 overflows of a tick.
struct TimerDevice {
  const char* device;
  double slack;
};

class OnTimerRun : public ::testing::TestWithParam<TimerDevice> {};

// The cycles at which the byte at `address` changes while the program runs
// `cycles` more, or until it reaches `stop` (when given).
std::vector<uint64_t> Changes(qorsim::Simulator& sim, uint32_t address, uint64_t cycles,
                              std::optional<uint32_t> stop = std::nullopt) {
  std::vector<uint64_t> at;
  uint8_t last = sim.Read(address);
  const uint64_t end = sim.Cycles() + cycles;
  while (sim.Cycles() < end && !(stop && sim.Pc() == *stop)) {
    sim.Step();
    const uint8_t now = sim.Read(address);
    if (now != last) at.push_back(sim.Cycles());
    last = now;
  }
  return at;
}

TEST_P(OnTimerRun, HandlerTicksEveryPeriodAndTimerOffStopsIt) {
  const Lines source = {"DIM ticks AS BYTE", "DIM x AS WORD",        "DIM y AS WORD",  "DIM cnt AS WORD",
                        "ticks = .0",        "ON TIMER 10 INC ticks", "TIMER ON",       "spin:",
                        "x = x + .3",        "y = y + .3",           "IF ticks < .5 THEN GOTO spin", "stopped:",
                        "TIMER OFF",         "FOR cnt = .1 TO .300",   "PAUSE 100",      "NEXT",
                        "restart:",          "TIMER ON",             "idle:",          "x = x + .3",
                        "y = y + .3",        "GOTO idle"};
  const TimerDevice k = GetParam();
  qorsim::BasicProgram p = Build(source, k.device, "ontimer", Clock("4000000"));
  ASSERT_TRUE(p.sim);
  qorsim::Simulator& sim = *p.sim;
  const qorsim::NameAddresses at = qorsim::CblockAddresses(p.asmLines);
  const uint32_t ticks = at.at("ticks"), x = at.at("x"), y = at.at("y");

  ASSERT_EQ(sim.RunUntilLabel("LABEL_TIMER", 100000), qorsim::StopReason::kReached);
  const uint32_t stopped = sim.LabelAddress("LABEL_stopped");
  const std::vector<uint64_t> first = Changes(sim, ticks, 60000, stopped);
  ASSERT_EQ(sim.Pc(), stopped);
  ASSERT_EQ(first.size(), 5u);
  for (std::size_t i = 1; i < first.size(); ++i)
    EXPECT_NEAR(static_cast<double>(first[i] - first[i - 1]), 10000, k.slack) << i;
  EXPECT_EQ(sim.Read(ticks), 5);
  // The main loop's words stay in step across the interrupts.
  const auto word = [&](uint32_t a) { return sim.Read(a) | (sim.Read(a + 1) << 8); };
  EXPECT_GT(word(x), 0);
  EXPECT_EQ(word(x), word(y));

  // Stopped: 300 pauses of 100 cycles and not one tick.
  ASSERT_EQ(sim.RunUntilLabel("LABEL_restart", 200000), qorsim::StopReason::kReached);
  EXPECT_GT(sim.Cycles(), first.back() + 30000);
  EXPECT_EQ(sim.Read(ticks), 5);

  // TIMER ON loads the timer itself: the first overflow has no entry path.
  const uint64_t restart = sim.Cycles();
  const std::vector<uint64_t> again = Changes(sim, ticks, 25000);
  ASSERT_EQ(again.size(), 2u);
  EXPECT_NEAR(static_cast<double>(again[0] - restart), 10000, 150);
  EXPECT_NEAR(static_cast<double>(again[1] - again[0]), 10000, k.slack);
  ASSERT_EQ(sim.RunUntilLabel("LABEL_idle", 1000), qorsim::StopReason::kReached);
  EXPECT_EQ(word(x), word(y));
}

INSTANTIATE_TEST_SUITE_P(Devices, OnTimerRun, ::testing::Values(TimerDevice{"16F877A", 130}, TimerDevice{"18F452", 210}),
                         [](const auto& info) { return std::string("P") + info.param.device; });

// ---- SLEEP: the timer's increments, never a wrap late.

struct SleepCase {
  const char* device;
  const char* microseconds;
  int psa, pre;  // prescaler factor 1 with psa 1, else 2^(pre + 1)
  int64_t increments;  // the runs: 255 for each full one, 256 - preload for the last
};

class SleepRun : public ::testing::TestWithParam<SleepCase> {};

TEST_P(SleepRun, WaitEndsAtTheWrap) {
  const SleepCase k = GetParam();
  const int factor = k.psa == 1 ? 1 : 1 << (k.pre + 1);
  const Lines source = {"s0:", std::string("SLEEP ") + k.microseconds, "s1:", "GOTO s1"};
  qorsim::BasicProgram p =
      Build(source, k.device, std::string("sleep_") + k.microseconds + "_" + std::to_string(factor),
            [&](veldrano::ProjectModel& m) {
              m.OscillatorHz = "4000000";
              m.TimerSettings[0].Psa = static_cast<uint8_t>(k.psa);
              m.TimerSettings[0].Pre = static_cast<uint8_t>(k.pre);
              m.TimerSettings[0].Enable = 1;
              m.TimerSettings[0].LBit = 1;
            });
  ASSERT_TRUE(p.sim);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_s0", 100000), qorsim::StopReason::kReached);
  const uint64_t start = p.sim->Cycles();
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_s1", 1000000), qorsim::StopReason::kReached);
  const int64_t elapsed = static_cast<int64_t>(p.sim->Cycles() - start);
  const int64_t runs = k.increments / 255 + 1;
  // Each run adds its load, the timer's hold after the write, at most one
  // prescaler period and one pass of the poll loop.
  EXPECT_GE(elapsed, k.increments * factor);
  EXPECT_LE(elapsed, k.increments * factor + runs * (factor + 16)) << "a wrap is " << 256 * factor;
}

const SleepCase kSleeps[] = {
    {"16F877A", "100", 1, 0, 101},      // preload 155
    {"16F877A", "100", 0, 0, 51},       // factor 2: 50 counts, preload 205
    {"16F877A", "1000", 1, 0, 3 * 255 + 233},  // three full runs, then 232 + 1
    {"16F877A", "1000", 0, 0, 255 + 245},      // factor 2: 500 counts, one full run, preload 11
    {"16F877A", "100000", 0, 7, 255 + 135},    // factor 256: 390 counts, preload 121
    {"18F452", "100", 1, 0, 101},
    {"18F452", "1000", 0, 0, 255 + 245},
};

INSTANTIATE_TEST_SUITE_P(Prescalers, SleepRun, ::testing::ValuesIn(kSleeps), [](const auto& info) {
  return std::string("P") + info.param.device + "_" + info.param.microseconds + "_" +
         std::to_string(info.param.psa == 1 ? 1 : 1 << (info.param.pre + 1));
});

// ---- SOUND: the tone's periods on the pin.

struct SoundCase {
  const char* device;
  int megahertz;
  const char* frequency;
  const char* duration;
  int periods;
};

class SoundRun : public ::testing::TestWithParam<SoundCase> {};

// As many periods as fit into the duration; every period as long as the
// tone's (each tone here a whole number of cycles), the one that ends a run
// of the period loop's count (256 periods) too; both halves within 10 % of
// half of it.
TEST_P(SoundRun, PinTogglesForTheTonesPeriods) {
  const SoundCase k = GetParam();
  const std::string pin = std::string(k.device) == "12F675" ? "GP0" : "RB0";
  const std::string port = std::string(k.device) == "12F675" ? "GPIO" : "PORTB";
  const std::string tris = std::string(k.device) == "12F675" ? "TRISIO" : "TRISB";
  const Lines source = {tris + " = .0", port + " = .0", "s0:",
                        "SOUND " + pin + ", " + k.frequency + ", " + k.duration, "s1:", "GOTO s1"};
  qorsim::BasicProgram p =
      Build(source, k.device, std::string("sound_") + k.frequency + "_" + k.duration + "_" + std::to_string(k.megahertz),
            Clock(std::to_string(k.megahertz * 1000000)));
  ASSERT_TRUE(p.sim);
  // The factory's oscillator calibration in the last word, which start-up calls.
  if (p.sim->Registers().count("OSCCAL")) p.sim->LoadWords(p.sim->Device().programWords - 1, {0x3480});
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_s1", 20000000), qorsim::StopReason::kReached);
  const auto history = p.sim->Pins().History(pin);
  std::vector<uint64_t> rises, falls;
  for (const auto& [cycle, level] : history) (level ? rises : falls).push_back(cycle);
  ASSERT_EQ(rises.size(), static_cast<std::size_t>(k.periods));
  ASSERT_EQ(falls.size(), rises.size());
  const double period = k.megahertz * 1e6 / 4 / std::stod(k.frequency);
  std::size_t off = 0;
  for (std::size_t i = 0; i < rises.size(); ++i) {
    EXPECT_NEAR(static_cast<double>(falls[i] - rises[i]), period / 2, 0.1 * period / 2) << i;
    if (i == 0) continue;
    const double length = static_cast<double>(rises[i] - rises[i - 1]);
    if (length != period && ++off <= 3) ADD_FAILURE() << "period " << i << " lasts " << length << " cycles";
  }
  EXPECT_EQ(off, 0u) << "periods off the tone";
}

// Short tones (one run) and long ones: counts around the runs of 255 and 256
// periods, the help's example (500 periods) and the longest count.
const SoundCase kTones[] = {
    {"16F84A", 4, "2000", "20000", 40},       {"16F84A", 20, "5000", "110000", 550},
    {"16F628A", 4, "2000", "20000", 40},      {"16F628A", 20, "5000", "110000", 550},
    {"12F675", 4, "2000", "20000", 40},       {"12F675", 20, "5000", "110000", 550},
    {"16F877A", 4, "2000", "20000", 40},      {"16F877A", 4, "5000", "110000", 550},
    {"16F877A", 20, "2000", "20000", 40},     {"18F452", 4, "2000", "20000", 40},
    {"18F452", 20, "5000", "110000", 550},
    {"16F877A", 4, "1000", "500000", 500},    {"18F452", 4, "1000", "500000", 500},
    {"16F84A", 4, "1000", "500000", 500},     {"16F628A", 4, "1000", "500000", 500},
    {"12F675", 4, "1000", "500000", 500},     {"16F877A", 4, "1000", "255000", 255},
    {"16F877A", 4, "1000", "256000", 256},    {"16F877A", 4, "1000", "510000", 510},
    {"16F877A", 4, "1000", "511999", 511},    {"18F452", 4, "1000", "256000", 256},
    {"18F452", 4, "1000", "511000", 511},     {"16F84A", 4, "1000", "256000", 256},
    {"16F84A", 4, "1000", "510000", 510},     {"12F675", 4, "1000", "511000", 511},
    {"16F628A", 4, "1000", "512000", 512},    {"16F877A", 4, "10000", "6553600", 65536},
    {"18F452", 4, "10000", "4000100", 40001}, {"16F84A", 4, "10000", "3000000", 30000},
    // 10 kHz on 4 MHz: 100 cycles, periods 256 and 512 included.
    {"16F877A", 4, "10000", "76800", 768},    {"18F452", 4, "10000", "76800", 768},
    {"16F628A", 4, "10000", "76800", 768},    {"16F84A", 4, "10000", "76800", 768},
};

INSTANTIATE_TEST_SUITE_P(Tones, SoundRun, ::testing::ValuesIn(kTones), [](const auto& info) {
  return std::string("P") + info.param.device + "_" + std::to_string(info.param.megahertz) + "MHz_F" +
         info.param.frequency + "_T" + info.param.duration;
});

// The highest tones at 4 MHz (one cycle a microsecond). A period's loop is
// the pin set, a call and return, the pin clear, a call and return, clrwdt,
// decfsz and goto (14 cycles), three bank selections (one cycle each on a
// device of two banks and on the 18-series, two on a device of four) and on
// a mid-range device of more than one page three page selections of two
// cycles; an odd sum gets a nop. The shortest period is 18 cycles (55556 Hz,
// a half period of 9 us), 20 (50000 Hz) or 26 (38462 Hz); a tone whose half
// period is one microsecond shorter is refused.
struct ToneLimit {
  const char* device;
  int shortestHalf;  // microseconds
};

class SoundLimit : public ::testing::TestWithParam<ToneLimit> {};

std::string ToneOfHalfPeriod(int microseconds) { return std::to_string(std::lround(1e6 / (2.0 * microseconds))); }

TEST_P(SoundLimit, HighestTonesAreExactAndAHigherOneIsRefused) {
  const ToneLimit k = GetParam();
  const bool gpio = std::string(k.device) == "12F675";
  const std::string pin = gpio ? "GP0" : "RB0";
  const std::string head = (gpio ? "TRISIO" : "TRISB") + std::string(" = .0");
  constexpr int kPeriods = 20;
  const auto sound = [&](int half) {
    return "SOUND " + pin + ", " + ToneOfHalfPeriod(half) + ", " + std::to_string(2 * half * kPeriods);
  };
  const Lines source = {head, sound(k.shortestHalf), sound(k.shortestHalf + 1), "s1:", "GOTO s1"};
  qorsim::BasicProgram p = Build(source, k.device, "sound_limit", Clock("4000000"));
  ASSERT_TRUE(p.sim);
  if (p.sim->Registers().count("OSCCAL")) p.sim->LoadWords(p.sim->Device().programWords - 1, {0x3480});
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_s1", 1000000), qorsim::StopReason::kReached);
  std::vector<uint64_t> rises;
  for (const auto& [cycle, level] : p.sim->Pins().History(pin))
    if (level) rises.push_back(cycle);
  ASSERT_EQ(rises.size(), 2u * kPeriods);
  for (std::size_t i = 1; i < rises.size(); ++i) {
    if (i == kPeriods) continue;  // between the two statements
    const int half = k.shortestHalf + (i < kPeriods ? 0 : 1);
    EXPECT_EQ(rises[i] - rises[i - 1], static_cast<uint64_t>(2 * half)) << i;
  }

  try {
    qorsim::BuildBasicProgram({head, sound(k.shortestHalf - 1)}, k.device, Folder(std::string("sound_over_limit_") + k.device),
                              Clock("4000000"));
    ADD_FAILURE() << "a tone above the highest one compiled";
  } catch (const qorsim::SimError& e) {
    EXPECT_NE(std::string(e.what()).find("Frequency or lasted not you plan or you plan with error"), std::string::npos)
        << e.what();
  }
}

const ToneLimit kToneLimits[] = {
    {"16F84A", 9}, {"12F675", 9}, {"18F452", 9}, {"16F628A", 10}, {"16F877A", 13},
};

INSTANTIATE_TEST_SUITE_P(Limits, SoundLimit, ::testing::ValuesIn(kToneLimits),
                         [](const auto& info) { return std::string("P") + info.param.device; });

// ---- Build all (SLEEP, which takes timer 0 beside no ON TIMER, is built by
// the SLEEP runs)

TEST(TimingBuildAll, ProgramWithEveryStatementAssemblesWithoutErrors) {
  for (const auto& [device, pin] : {std::pair<const char*, const char*>{"16F877A", "RB0"},
                                    {"18F452", "RB0"},
                                    {"12F675", "GP0"}}) {
    SCOPED_TRACE(device);
    const Lines source = {"DIM ticks AS BYTE",
                          "ON TIMER 5 INC ticks",
                          "TIMER ON",
                          "PAUSE 250",
                          "PAUSE 100000",
                          std::string("SOUND ") + pin + ", 1000, 20000",
                          std::string("SOUND ") + pin + ", 3000, 500000",
                          "TIMER OFF"};
    qorsim::BasicProgram p = Build(source, device, "build_all", [](veldrano::ProjectModel& m) {
      m.OscillatorHz = "4000000";
      m.TimerSettings[0].Pre = 1;
    });
    if (!p.sim) continue;
    veldrano::compiler::testing::ExpectBuildAllAssembles(p.asmFile, device);
  }
}

}  // namespace
