// PULSEOUT, PULSEIN, COUNT and the stepper motors compiled from BASIC,
// assembled with Halvoren and run on the simulator: the pulse on the pin's
// trace, a driven pulse measured, edges counted by the port-change handler,
// the patterns on a motor's lines; and a program of every statement of
// pulses, counters, codec and motors through Build all.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "basic_program.h"
#include "pin_waveform.h"
#include "pins.h"
#include "symbol_loader.h"
#include "veldrano/compiler/statements/run_program_support.h"
#include "veldrano/project/model/project_model.h"

namespace {

using Lines = std::vector<std::string>;
using Configure = std::function<void(veldrano::ProjectModel&)>;

constexpr int kPortB = 1;
constexpr uint64_t kMillisecond = 1000;  // cycles at 4 MHz

// A device and its clock; PULSEOUT on bit 1 of the port, PULSEIN on bit 0,
// the counters on the bits from `counterBit` on (RB4 up, GP0 up on 12F675).
struct Clocked {
  const char* device;
  int megahertz;
  int port = kPortB;  // index of the port in the settings: 1 PORTB, 0 GPIO
  const char* prefix = "RB";
  int counterBit = 4;
  const char* changeFlag = "RBIF";
};
void PrintTo(const Clocked& k, std::ostream* out) { *out << k.device << " at " << k.megahertz << " MHz"; }

qorsim::BasicProgram Build(const Lines& source, const std::string& device, const std::string& name,
                           const Configure& configure = {}) {
  return veldrano::compiler::testing::BuildRunProgram("pulse_motor_run", source, device, name, configure);
}

uint32_t Value(const qorsim::BasicProgram& p, const std::string& name, int bytes) {
  const uint32_t at = qorsim::CblockAddresses(p.asmLines).at(name);
  uint32_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = v << 8 | p.sim->Read(at + static_cast<uint32_t>(k));
  return v;
}

class PulseRun : public ::testing::TestWithParam<Clocked> {
 protected:
  // Cycles of the time at the case's clock, given in cycles at 4 MHz.
  static uint64_t At(uint64_t cycles4MHz) { return cycles4MHz * static_cast<uint64_t>(GetParam().megahertz) / 4; }
  static std::string Pin(int bit) { return GetParam().prefix + std::to_string(bit); }
  static qorsim::BasicProgram BuildAt(const Lines& source, const std::string& name, const Configure& configure) {
    return Build(source, GetParam().device, name + "_" + std::to_string(GetParam().megahertz), [&](veldrano::ProjectModel& m) {
      configure(m);
      m.OscillatorHz = std::to_string(GetParam().megahertz * 1000000);
    });
  }
};

// ---- PULSEOUT: the pin away from its resting level for k passes of a
// millisecond, within 2 %; a length of 0 gives no pass.

TEST_P(PulseRun, PulseOutHoldsThePinForItsMilliseconds) {
  const std::string out = Pin(1);
  const Lines source = {"DIM wv AS WORD", "wv = .300", "p0:", "PULSEOUT " + out + " 0 .20", "ON " + out,
                        "p1:", "PULSEOUT " + out + " 1 wv", "p2:", "PULSEOUT " + out + " 1 .0", "p3:", "GOTO p3"};
  qorsim::BasicProgram p = BuildAt(source, "pulseout", [](veldrano::ProjectModel& m) {
    m.PinDirection[GetParam().port][1] = 0;
  });
  ASSERT_TRUE(p.sim);
  qorsim::Simulator& sim = *p.sim;
  ASSERT_EQ(sim.RunUntilLabel("LABEL_p0", At(100000)), qorsim::StopReason::kReached);
  const uint64_t start = sim.Cycles();
  ASSERT_EQ(sim.RunUntilLabel("LABEL_p3", 400 * At(kMillisecond)), qorsim::StopReason::kReached);
  std::vector<std::pair<uint64_t, bool>> h;
  for (const auto& change : sim.Pins().History(out))
    if (change.first >= start) h.push_back(change);
  ASSERT_EQ(h.size(), 7u);  // up, down, up (ON), down, up, down, up
  EXPECT_TRUE(h[0].second);
  const double high = static_cast<double>(h[1].first - h[0].first);
  EXPECT_NEAR(high, 20.0 * At(kMillisecond), 0.02 * 20 * At(kMillisecond));
  EXPECT_FALSE(h[3].second);
  const double low = static_cast<double>(h[4].first - h[3].first);
  EXPECT_NEAR(low, 300.0 * At(kMillisecond), 0.02 * 300 * At(kMillisecond));
  EXPECT_LT(h[6].first - h[5].first, At(40));
  EXPECT_TRUE(sim.Pins().Level(out));
}

// ---- PULSEIN: a pin driven high for 25 ms, then low for 120 ms.

TEST_P(PulseRun, PulseInCountsTheMillisecondsOfADrivenPulse) {
  const std::string in = Pin(0);
  const Lines source = {"DIM v AS BYTE", "DIM wv AS WORD",       "m0:",    "PULSEIN " + in + " 0 v",
                        "m1:",           "PULSEIN " + in + " 1 wv", "m2:", "GOTO m2"};
  qorsim::BasicProgram p = BuildAt(source, "pulsein", [](veldrano::ProjectModel& m) {
    m.PinDirection[GetParam().port][0] = 1;
  });
  ASSERT_TRUE(p.sim);
  qorsim::Simulator& sim = *p.sim;
  sim.Pins().SetInput(in, false);
  ASSERT_EQ(sim.RunUntilLabel("LABEL_m0", At(100000)), qorsim::StopReason::kReached);
  const uint64_t t = sim.Cycles() + 3 * At(kMillisecond);
  // High for 25 ms, then low for 120 ms: the second PULSEIN finds the pin
  // already away from its resting level and counts at once.
  qorsim::PinWaveform line(in, {{0, false},
                                   {t, true},
                                   {t + 25 * At(kMillisecond), false},
                                   {t + 145 * At(kMillisecond), true}});
  sim.Attach(line);
  ASSERT_EQ(sim.RunUntilLabel("LABEL_m1", 40 * At(kMillisecond)), qorsim::StopReason::kReached);
  EXPECT_NEAR(static_cast<double>(Value(p, "v", 1)), 25, 1);
  ASSERT_EQ(sim.RunUntilLabel("LABEL_m2", 200 * At(kMillisecond)), qorsim::StopReason::kReached);
  EXPECT_NEAR(static_cast<double>(Value(p, "wv", 2)), 120, 1);
}

// ---- COUNT: counter 0 counts rising edges on RB4 (GP0) while it is on,
// counter 1 falling edges on RB5 (GP1); the port-change handler does the
// counting.

TEST_P(PulseRun, CountersCountTheEdgesOfTheirPinsWhileOn) {
  const Lines source = {"COUNT 0 RESET", "COUNT 1 RESET", "COUNT 0 ON", "COUNT 1 ON", "c0:", "PAUSE 40000",
                        "COUNT 0 OFF",   "c1:",           "PAUSE 30000", "c2:",       "GOTO c2"};
  const int bit = GetParam().counterBit;
  const std::string first = Pin(bit), second = Pin(bit + 1);
  qorsim::BasicProgram p = BuildAt(source, "count", [bit](veldrano::ProjectModel& m) {
    m.CounterSettings[0] = {1, 0, 1};  // BYTE, rising
    m.CounterSettings[1] = {1, 1, 0};  // WORD, falling
    m.PinDirection[GetParam().port][static_cast<std::size_t>(bit)] = 1;
    m.PinDirection[GetParam().port][static_cast<std::size_t>(bit) + 1] = 1;
    m.InterruptFlagBits[0] = GetParam().changeFlag;
    m.InterruptEnabled[0] = 1;
    if (GetParam().port != kPortB) {
      // GPIO: the change interrupt only for the pins IOC selects.
      m.InterruptFlagBits[1] = "IOC" + std::to_string(bit);
      m.InterruptFlagBits[2] = "IOC" + std::to_string(bit + 1);
      m.InterruptEnabled[1] = m.InterruptEnabled[2] = 1;
    }
  });
  ASSERT_TRUE(p.sim);
  qorsim::Simulator& sim = *p.sim;
  sim.Pins().SetInput(first, false);
  sim.Pins().SetInput(second, true);
  ASSERT_EQ(sim.RunUntilLabel("LABEL_c0", At(100000)), qorsim::StopReason::kReached);
  // First pin: 13 pulses while counter 0 is on, 5 after it is off (the handler's
  // runs make the first pause some 3 ms longer). Second: 9 low pulses, all
  // while counter 1 is on.
  const uint64_t t = sim.Cycles() + At(1000);
  std::vector<std::pair<uint64_t, bool>> rb4 = {{0, false}}, rb5 = {{0, true}};
  for (int k = 0; k < 13; ++k) {
    rb4.emplace_back(t + At(2500 * k), true);
    rb4.emplace_back(t + At(2500 * k + 1200), false);
  }
  for (int k = 0; k < 5; ++k) {
    rb4.emplace_back(t + At(50000 + 2500 * k), true);
    rb4.emplace_back(t + At(50000 + 2500 * k + 1200), false);
  }
  for (int k = 0; k < 9; ++k) {
    rb5.emplace_back(t + At(700 + 3000 * k), false);
    rb5.emplace_back(t + At(700 + 3000 * k + 1500), true);
  }
  qorsim::PinWaveform line4(first, rb4), line5(second, rb5);
  sim.Attach(line4);
  sim.Attach(line5);
  ASSERT_EQ(sim.RunUntilLabel("LABEL_c1", 60 * At(kMillisecond)), qorsim::StopReason::kReached);
  EXPECT_EQ(Value(p, "COUNT0", 1), 13u);
  ASSERT_EQ(sim.RunUntilLabel("LABEL_c2", 40 * At(kMillisecond)), qorsim::StopReason::kReached);
  EXPECT_EQ(Value(p, "COUNT0", 1), 13u);
  EXPECT_EQ(Value(p, "COUNT1", 2), 9u);
}

// The counter set up from the Counter page alone, nothing ticked in the
// Interrupt window: the start-up code enables the port-change interrupt
// (and on GPIO the change enable of the counter's pin) itself.
TEST_P(PulseRun, CounterCountsWithNothingTickedInTheInterruptWindow) {
  const Lines source = {"COUNT 0 RESET", "COUNT 0 ON", "c0:", "PAUSE 40000", "c1:", "GOTO c1"};
  const int bit = GetParam().counterBit;
  const std::string pin = Pin(bit);
  qorsim::BasicProgram p = BuildAt(source, "count_page", [bit](veldrano::ProjectModel& m) {
    m.CounterSettings[0] = {1, 0, 1};  // BYTE, rising
    m.PinDirection[GetParam().port][static_cast<std::size_t>(bit)] = 1;
  });
  ASSERT_TRUE(p.sim);
  qorsim::Simulator& sim = *p.sim;
  sim.Pins().SetInput(pin, false);
  ASSERT_EQ(sim.RunUntilLabel("LABEL_c0", At(100000)), qorsim::StopReason::kReached);
  const uint64_t t = sim.Cycles() + At(1000);
  std::vector<std::pair<uint64_t, bool>> edges = {{0, false}};
  for (int k = 0; k < 10; ++k) {
    edges.emplace_back(t + At(2500 * k), true);
    edges.emplace_back(t + At(2500 * k + 1200), false);
  }
  qorsim::PinWaveform line(pin, edges);
  sim.Attach(line);
  ASSERT_EQ(sim.RunUntilLabel("LABEL_c1", 60 * At(kMillisecond)), qorsim::StopReason::kReached);
  EXPECT_EQ(Value(p, "COUNT0", 1), 10u);
}

INSTANTIATE_TEST_SUITE_P(Devices, PulseRun,
                         ::testing::Values(Clocked{"16F84A", 4}, Clocked{"16F84A", 20}, Clocked{"16F628A", 4},
                                           Clocked{"16F628A", 20}, Clocked{"16F877A", 4}, Clocked{"16F877A", 20},
                                           Clocked{"18F452", 4}, Clocked{"18F452", 20},
                                           Clocked{"12F675", 4, 0, "GP", 0, "GPIF"},
                                           Clocked{"12F675", 20, 0, "GP", 0, "GPIF"}),
                         [](const auto& info) {
                           return std::string("P") + info.param.device + "_" + std::to_string(info.param.megahertz);
                         });

// ---- Motors: motor 1 on the low nibble of port B, motor 2 on the high one.

class MotorRun : public ::testing::TestWithParam<const char*> {};

void Motors(veldrano::ProjectModel& m) {
  m.Mot[0] = {0, 1, "100", "PORTB0/3"};
  m.Mot[1] = {0, 1, "250", "PORTB4/7"};
}

TEST_P(MotorRun, StepsPutTheirSequencesOnEachMotorsNibble) {
  Lines source = {"MOTORON 1", "MOTORON 2"};
  for (int k = 0; k < 8; ++k) {
    source.push_back("h" + std::to_string(k) + ":");
    source.push_back("MOTORSTEP 1 LEFT HALF");
    if (k < 4) source.push_back("MOTORSTEP 2 RIGHT FULL");
  }
  source.insert(source.end(), {"h8:", "MOTORSTEP 2 1 1", "MOTORSTEP 1 0 0", "h9:", "MOTOROFF 2", "h10:", "GOTO h10"});
  qorsim::BasicProgram p = Build(source, GetParam(), "motor_steps", Motors);
  ASSERT_TRUE(p.sim);
  qorsim::Simulator& sim = *p.sim;
  ASSERT_EQ(sim.RunUntilLabel("LABEL_h0", 100000), qorsim::StopReason::kReached);
  EXPECT_EQ(sim.ReadRegister("TRISB"), 0x00);
  EXPECT_EQ(sim.Pins().Levels(kPortB), 0x88);
  const int left[] = {9, 1, 3, 2, 6, 4, 12, 8};
  const int right[] = {4, 2, 1, 8};
  for (int k = 0; k < 8; ++k) {
    ASSERT_EQ(sim.RunUntilLabel("LABEL_h" + std::to_string(k + 1), 1000), qorsim::StopReason::kReached) << k;
    EXPECT_EQ(sim.Pins().Levels(kPortB) & 0x0F, left[k]) << k;
    EXPECT_EQ(sim.Pins().Levels(kPortB) >> 4, right[std::min(k, 3)]) << k;
  }
  // A full step left from 8 gives 1; a half step right from 8 gives 12.
  ASSERT_EQ(sim.RunUntilLabel("LABEL_h9", 1000), qorsim::StopReason::kReached);
  EXPECT_EQ(sim.Pins().Levels(kPortB), 0x1C);
  ASSERT_EQ(sim.RunUntilLabel("LABEL_h10", 1000), qorsim::StopReason::kReached);
  EXPECT_EQ(sim.ReadRegister("TRISB"), 0xF0);
}

// A count: that many steps, each followed by one step period (10 ms at
// 100 Hz); a count of 0 runs none.
TEST_P(MotorRun, StepsWithACountRunAtTheMotorsRate) {
  const Lines source = {"DIM steps AS BYTE", "steps = .3", "MOTORON 1", "s0:", "MOTORSTEP 1 RIGHT HALF steps",
                        "s1:", "MOTORSTEP 1 RIGHT HALF .0", "s2:", "GOTO s2"};
  qorsim::BasicProgram p = Build(source, GetParam(), "motor_count", Motors);
  ASSERT_TRUE(p.sim);
  qorsim::Simulator& sim = *p.sim;
  ASSERT_EQ(sim.RunUntilLabel("LABEL_s0", 100000), qorsim::StopReason::kReached);
  const uint64_t start = sim.Cycles();
  ASSERT_EQ(sim.RunUntilLabel("LABEL_s1", 50 * kMillisecond), qorsim::StopReason::kReached);
  EXPECT_NEAR(static_cast<double>(sim.Cycles() - start), 30.0 * kMillisecond, 0.02 * 30 * kMillisecond);
  EXPECT_EQ(sim.Pins().Levels(kPortB) & 0x0F, 6);  // 8, 12, 4, 6
  ASSERT_EQ(sim.RunUntilLabel("LABEL_s2", 200), qorsim::StopReason::kReached);
  EXPECT_EQ(sim.Pins().Levels(kPortB) & 0x0F, 6);
}

// At the fastest rates a step is all but its 80 cycles: 100 more steps
// take 100 periods more, each chip's step of 80 cycles short of none.
class MotorRate : public ::testing::TestWithParam<const char*> {};

TEST_P(MotorRate, EveryStepTakesOnePeriodAtFastRates) {
  const std::string lines = GetParam() == std::string("12F675") ? "GPIO0/3" : "PORTB0/3";
  for (const std::string step : {"RIGHT HALF", "LEFT FULL"}) {
    for (const int rate : {1000, 12500}) {
      SCOPED_TRACE(step + " at " + std::to_string(rate) + " steps a second");
      const Lines source = {"MOTORON 1", "ta:", "MOTORSTEP 1 " + step + " .1", "tb:", "MOTORSTEP 1 " + step + " .101",
                            "tc:",       "GOTO tc"};
      const std::string name = "motor_rate" + std::to_string(rate) + step.substr(0, 4);
      qorsim::BasicProgram p = Build(source, GetParam(), name, [&](veldrano::ProjectModel& m) {
        m.Mot[0] = {0, 1, std::to_string(rate), lines};
      });
      ASSERT_TRUE(p.sim);
      // The loop's exit, skipped on every pass, is one word on the 18 series:
      // a skip over it takes two cycles whichever way a simulator counts.
      if (GetParam() == std::string("18F452"))
        for (const std::string& line : p.asmLines)
          if (!line.empty() && line[0] == ' ' && line.find("LABELNEXT") != std::string::npos)
            EXPECT_EQ(line.find_first_not_of(' '), line.find("bra")) << line;
      uint64_t at[3] = {};
      const char* labels[] = {"LABEL_ta", "LABEL_tb", "LABEL_tc"};
      for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(p.sim->RunUntilLabel(labels[k], 200 * kMillisecond), qorsim::StopReason::kReached) << labels[k];
        at[k] = p.sim->Cycles();
      }
      const double period = 4000000.0 / 4 / rate;
      const double cycles = static_cast<double>((at[2] - at[1]) - (at[1] - at[0])) / 100;
      EXPECT_NEAR(cycles, period, 0.01 * period);
      EXPECT_NEAR(cycles, period, 0.5) << "cycles a step";
    }
  }
}

// A motor is on whatever value but 0 its settings file holds (the page writes
// 1): its work register is declared, its start pattern written and its steps
// driven, as for 1.
TEST_P(MotorRate, AnyEnableButZeroRunsTheMotor) {
  const bool gpio = GetParam() == std::string("12F675");
  // GP3 is an input only: its bit is not driven.
  const int mask = gpio ? 0x07 : 0x0F;
  for (const int16_t enable : {1, 2, -1}) {
    SCOPED_TRACE(enable);
    const Lines source = {"MOTORON 1", "ta:", "MOTORSTEP 1 LEFT HALF", "tb:", "GOTO tb"};
    qorsim::BasicProgram p = Build(source, GetParam(), "motor_enable" + std::to_string(enable + 1),
                                   [&](veldrano::ProjectModel& m) {
                                     m.Mot[0] = {0, enable, "100", gpio ? "GPIO0/3" : "PORTB0/3"};
                                   });
    ASSERT_TRUE(p.sim);
    const int port = gpio ? 0 : kPortB;
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_ta", 100000), qorsim::StopReason::kReached);
    EXPECT_EQ(p.sim->Pins().Levels(port) & mask, 8 & mask);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_tb", 100000), qorsim::StopReason::kReached);
    EXPECT_EQ(p.sim->Pins().Levels(port) & mask, 9 & mask);
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, MotorRun, ::testing::Values("16F877A", "18F452"));
INSTANTIATE_TEST_SUITE_P(Devices, MotorRate, ::testing::Values("16F84A", "16F628A", "12F675", "16F877A", "18F452"));

// ---- Build all

TEST(PulseMotorBuildAll, ProgramWithEveryStatementAssemblesWithoutErrors) {
  const Lines source = {"DIM v AS BYTE",       "DIM wv AS WORD",        "DIM lg AS LONG",
                        "PULSEIN RB0 1 v",     "PULSEIN RB0 0 lg",     "PULSEOUT RB1 1 wv",
                        "PULSEOUT RB1 0 .0",   "COUNT 0 ON",           "COUNT 0 RESET",
                        "COUNT 2 OFF",         "COUNT 2 RESET",        "DEC53200 wv",
                        "DEC53200 v 1",        "COD53200 .1234",       "COD53200 wv",
                        "MOTORON 1",           "MOTORSTEP 1 LEFT HALF", "MOTORSTEP 1 RIGHT FULL wv",
                        "MOTORSTEP 2 1 1 .7",  "MOTOROFF 2",           "MOTOROFF 1"};
  for (const char* device : {"16F877A", "18F452"}) {
    SCOPED_TRACE(device);
    qorsim::BasicProgram p = Build(source, device, "build_all", [](veldrano::ProjectModel& m) {
      m.CounterSettings[0] = {1, 0, 1};
      m.CounterSettings[2] = {1, 2, 0};
      m.Mm53200Settings = {12, "PORTB,2", "PORTB,3", 1000, true, 0};
      m.Mot[0] = {0, 1, "100", "PORTC0/3"};
      m.Mot[1] = {0, 1, "200", "PORTD4/7"};
    });
    if (!p.sim) continue;
    veldrano::compiler::testing::ExpectBuildAllAssembles(p.asmFile, device);
  }
}

}  // namespace
