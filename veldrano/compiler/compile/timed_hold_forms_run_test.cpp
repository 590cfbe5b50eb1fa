// The timed statements that hold interrupts, written as users write them
// beside a handler: in a one-line IF, with comments and tabs after their
// operands, back to back in a loop, beside two priorities; run on the
// simulator.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pin_waveform.h"
#include "serial_line.h"
#include "tests/support/test_folder.h"
#include "veldrano/compiler/compile/run_matrix_cells_test_support.h"
#include "veldrano/compiler/compile/run_matrix_test_support.h"
#include "veldrano/compiler/compile/soft_usart_run_test_support.h"
#include "veldrano/compiler/statements/run_program_support.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler::testing::matrix;
using veldrano::compiler::testing::BuildCell;
using veldrano::compiler::testing::CellBuild;

CellBuild Build(const Lines& program, const Chip& chip, const std::string& test, const Configure& configure) {
  CellBuild b = BuildCell(program, chip.name, veldrano::compiler::testing::TestFolder("timed_hold_forms") /
                                                  (test + "_" + chip.name),
                          configure);
  EXPECT_FALSE(b.Refused()) << ::testing::PrintToString(b.diagnostics);
  EXPECT_EQ(b.assemblerErrors, "");
  if (b.sim) LoadFactoryCalibration(*b.sim);
  return b;
}

int Gie(qorsim::Simulator& sim) { return sim.Bit("INTCON", 7); }

// The rising and falling edges of a pin.
struct Edges {
  std::vector<uint64_t> rises, falls;
};
Edges EdgesOf(qorsim::Simulator& sim, const std::string& pin) {
  Edges e;
  for (const auto& [cycle, level] : sim.Pins().History(pin)) (level ? e.rises : e.falls).push_back(cycle);
  return e;
}

// PULSEIN, PULSEOUT and PWM in a one-line IF beside ON TIMER, with a comment
// and a tab after the last operand: the pulse is as long as asked, the pulse
// in is measured, and the timer ticks on afterwards.
TEST(TimedHoldForms, PulsesAndPwmInAOneLineIfBesideOnTimer) {
  for (const Chip& chip : kChips) {
    SCOPED_TRACE(chip.name);
    const bool softPwm = Is(chip, {"16F84A", "12F675"});
    Lines program = {"DIM ticks AS WORD", "DIM v AS BYTE", "DIM d AS BYTE", "DIM gate AS BIT", "gate = .1", "d = .25",
                     "ticks = .0", "ON TIMER 1 INC ticks", "TIMER ON",
                     "IF gate = .1 THEN PULSEOUT " + Pin(chip, 0) + " 0 .3\t' three passes", "a:",
                     "IF gate = .1 THEN PULSEIN " + Pin(chip, 1) + " 0 v ' low at rest"};
    if (softPwm) program.push_back("IF gate = .1 THEN PWM " + Pin(chip, 0) + " 2000 d\t' a quarter");
    program.insert(program.end(), {"done:", "GOTO done"});
    CellBuild b = Build(program, chip, "one_line_if", [&](ProjectModel& m) {
      m.PinDirection[static_cast<std::size_t>(chip.portIndex)][0] = 0;
      m.PinDirection[static_cast<std::size_t>(chip.portIndex)][1] = 1;
      m.PwmSettings.PWMresa = 100;
    });
    if (!b.sim) continue;
    b.sim->Pins().SetInput(Pin(chip, 1), false);
    ASSERT_EQ(b.sim->RunUntilLabel("LABEL_a", 40000), qorsim::StopReason::kReached);
    const Edges out = EdgesOf(*b.sim, Pin(chip, 0));
    ASSERT_EQ(out.rises.size(), 1u);
    ASSERT_EQ(out.falls.size(), 1u);
    EXPECT_NEAR(static_cast<double>(out.falls[0] - out.rises[0]), 3000, 40);
    const uint64_t rise = b.sim->Cycles() + 3000;
    qorsim::PinWaveform line(Pin(chip, 1), {{0, false}, {rise, true}, {rise + 4500, false}});
    b.sim->Attach(line);
    ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 200000), qorsim::StopReason::kReached);
    EXPECT_EQ(b.Value("v"), 5u);
    if (softPwm) {
      const Edges pwm = EdgesOf(*b.sim, Pin(chip, 0));
      ASSERT_GE(pwm.falls.size(), 2u);
      ASSERT_GE(pwm.rises.size(), 2u);
    }
    EXPECT_EQ(Gie(*b.sim), 1);
    const uint32_t before = b.Value("ticks", 2);
    b.sim->RunUntilCycle(b.sim->Cycles() + 20000);
    EXPECT_GE(b.Value("ticks", 2), before + 15);
  }
}

struct Rate {
  const char* baud;
  const char* hz;
};

// The receive loop of a stream beside ON TIMER, and its line's settings.
Lines StreamProgram(const Chip& chip) {
  return {"DIM ticks AS WORD", "DIM got(16) AS BYTE", "DIM k AS BYTE", "k = .0", "ticks = .0",
          "ON TIMER 1 INC ticks", "TIMER ON", "a:", "top:", "IF " + Pin(chip, 2) + " = .1 THEN GOTO top",
          "USART RECEIVE got(k)", "INC k", "IF k < .16 THEN GOTO top", "done:", "GOTO done"};
}
constexpr long kStreamReceiveLine = 10;
Configure StreamLine(const Chip& chip, const Rate& r) {
  return [&chip, r](ProjectModel& m) {
    compiler::testing::WireUsart(m, Setting(chip, 2), Setting(chip, 1), static_cast<std::size_t>(chip.portIndex));
    m.Rs232Settings.Cob3 = r.baud;
    m.OscillatorHz = r.hz;
  };
}

// A stream of bytes with no idle between the frames, received in a loop
// beside ON TIMER: every byte comes in right, the zero bytes (which end the
// receive at the stop bit) too, and the timer is served between the frames.
void ExpectStreamReceived(const Rate& r) {
  const std::vector<uint8_t> kStream = {0x00, 0x00, 0xFF, 0x80, 0x01, 0x55, 0xAA, 0x00, 0x7F, 0xFE,
                                        0x00, 0x3C, 0xC3, 0x00, 0x10, 0x08};
  for (const Chip& chip : kChips) {
    if (!Is(chip, {"16F84A", "12F675"})) continue;
    SCOPED_TRACE(std::string(chip.name) + " " + r.baud + " baud at " + r.hz);
    CellBuild b = Build(StreamProgram(chip), chip, std::string("stream_") + r.baud + "_" + r.hz, StreamLine(chip, r));
    if (!b.sim) continue;
    const double bit = std::stod(r.hz) / 4 / std::stod(r.baud);
    b.sim->Pins().SetInput(Pin(chip, 2), true);
    ASSERT_EQ(b.sim->RunUntilLabel("LABEL_a", 100000), qorsim::StopReason::kReached);
    qorsim::PinWaveform line(Pin(chip, 2), qorsim::SerialFrameLevels(kStream, b.sim->Cycles() + 997, bit));
    b.sim->Attach(line);
    b.sim->RunUntilLabel("LABEL_done", static_cast<uint64_t>(bit * 10 * 17 + 5000));
    std::vector<uint8_t> got;
    for (std::size_t i = 0; i < kStream.size(); ++i)
      got.push_back(static_cast<uint8_t>(qorsim::VariableValue(*b.sim, b.variables, "got", 1, static_cast<int>(i))));
    EXPECT_EQ(got, kStream);
    EXPECT_GT(b.Value("ticks", 2), 0u);
    EXPECT_EQ(Gie(*b.sim), 1);
  }
}

TEST(TimedHoldForms, SoftReceiveOfAStreamWithoutIdleBesideOnTimer) {
  for (const Rate& r : {Rate{"2400", "4000000"}, Rate{"9600", "20000000"}, Rate{"19200", "20000000"}})
    ExpectStreamReceived(r);
}

// At 9600 baud on 4 MHz the timer's handler (about 80 cycles with its
// saves) served after a frame, and the loop's own lines, would make the call
// for the next frame more than a bit late: the rate is one error, at the
// first USART line.
TEST(TimedHoldForms, SoftReceiveOfAStreamAt9600On4MHzBesideOnTimer) {
  const Rate r{"9600", "4000000"};
  for (const Chip& chip : kChips) {
    if (!Is(chip, {"16F84A", "12F675"})) continue;
    SCOPED_TRACE(chip.name);
    const CellBuild b = BuildCell(StreamProgram(chip), chip.name,
                                  veldrano::compiler::testing::TestFolder("timed_hold_forms") /
                                      (std::string("stream_refused_") + chip.name),
                                  StreamLine(chip, r));
    compiler::testing::ExpectOneErrorNamingTheRate(b, r.baud);
    const std::string named = "USART " + std::string(r.baud) + " - " + LoadText(18);
    for (std::size_t i = 0; i < b.diagnostics.size(); ++i)
      if (b.diagnostics[i].ends_with(named)) EXPECT_EQ(b.diagnosticLines[i], kStreamReceiveLine) << Dump(b);
  }
}

// The 18F452 with a high and a low handler (timer 1 low, the INT pin high):
// a pulse out and a pulse in hold both, every edge on the INT pin during
// them is served after, and both enables are on afterwards.
TEST(TimedHoldForms, PulsesBesideTwoPriorities) {
  const Chip& chip = kChips[4];
  CellBuild b = Build({"DIM ticks AS BYTE", "DIM edges AS BYTE", "DIM v AS BYTE", "ticks = .0", "edges = .0",
                       "PULSEOUT RB1 0 .4", "a:", "PULSEIN RB2 0 v", "done:", "GOTO done", "SUB INT0IF",
                       "\tINC edges", "END SUB", "SUB TMR1IF", "\tINC ticks", "END SUB"},
                      chip, "priorities", [](ProjectModel& m) {
                        m.PinDirection[1][0] = 1;
                        m.PinDirection[1][1] = 0;
                        m.PinDirection[1][2] = 1;
                        const char* flags[] = {"INT0IF", "TMR1IF"};
                        for (std::size_t k = 0; k < 2; ++k) {
                          m.InterruptFlagBits[k] = flags[k];
                          m.InterruptEnabled[k] = 1;
                        }
                        m.InterruptLowPriority[1] = 1;
                        m.AnyLowPriority = true;
                        m.AnyInterruptEnabled = true;
                        m.TimerSettings[1].Enable = 1;
                      });
  if (!b.sim) return;
  b.sim->Pins().SetInput("RB2", false);
  // An INT0 edge every 700 cycles for 12 ms.
  qorsim::PinLevels int0 = {{0, false}};
  int edges = 0;
  for (uint64_t at = 1500; at < 13500; at += 700, ++edges) {
    int0.emplace_back(at, true);
    int0.emplace_back(at + 350, false);
  }
  qorsim::PinWaveform rb0("RB0", int0);
  b.sim->Attach(rb0);
  ASSERT_EQ(b.sim->RunUntilLabel("LABEL_a", 40000), qorsim::StopReason::kReached);
  const uint64_t rise = b.sim->Cycles() + 1000;
  qorsim::PinWaveform rb2("RB2", {{0, false}, {rise, true}, {rise + 3500, false}});
  b.sim->Attach(rb2);
  ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 40000), qorsim::StopReason::kReached);
  b.sim->RunUntilCycle(140000);
  EXPECT_EQ(b.Value("v"), 4u);
  EXPECT_GE(b.Value("edges"), 5u);
  EXPECT_EQ(Gie(*b.sim), 1);
  EXPECT_EQ(b.sim->Bit("INTCON", 6), 1);
  EXPECT_GT(b.Value("ticks"), 0u);
}

// Software PWM called back to back in a loop beside an INT-pin handler and
// ON TIMER: every period's high part is as long as the others, an edge that
// comes during a period is served after it, and the timer ticks between.
TEST(TimedHoldForms, SoftPwmBackToBackBesideTheIntPin) {
  for (const Chip& chip : kChips) {
    if (!Is(chip, {"16F84A", "12F675"})) continue;
    SCOPED_TRACE(chip.name);
    const std::string intPin = Is(chip, {"12F675"}) ? "GP2" : "RB0";
    CellBuild b = Build({"DIM edges AS BYTE", "DIM d AS BYTE", "DIM k AS BYTE", "edges = .0", "d = .40", "k = .0",
                         "top:", "\tPWM " + Pin(chip, 1) + " 2000 d\t' 40 of 100", "\tINC k",
                         "IF k < .12 THEN GOTO top", "done:", "GOTO done", "SUB INTF", "\tINC edges", "END SUB"},
                        chip, "pwm_loop", [&](ProjectModel& m) {
                          m.PinDirection[static_cast<std::size_t>(chip.portIndex)][1] = 0;
                          m.PinDirection[static_cast<std::size_t>(chip.portIndex)][Is(chip, {"12F675"}) ? 2 : 0] = 1;
                          m.PwmSettings.PWMresa = 100;
                          m.InterruptFlagBits[0] = "INTF";
                          m.InterruptEnabled[0] = 1;
                          m.AnyInterruptEnabled = true;
                        });
    if (!b.sim) continue;
    // An edge every 2600 cycles, each but the first inside a period of 2000.
    qorsim::PinLevels levels = {{0, false}};
    int edges = 0;
    for (uint64_t at = 3000; at < 21000; at += 2600, ++edges) {
      levels.emplace_back(at, true);
      levels.emplace_back(at + 100, false);
    }
    qorsim::PinWaveform line(intPin, levels);
    b.sim->Attach(line);
    ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 100000), qorsim::StopReason::kReached);
    EXPECT_EQ(b.Value("edges"), static_cast<uint32_t>(edges));
    const Edges pwm = EdgesOf(*b.sim, Pin(chip, 1));
    ASSERT_EQ(pwm.rises.size(), 12u);
    ASSERT_EQ(pwm.falls.size(), 12u);
    for (std::size_t i = 0; i < 12; ++i) EXPECT_NEAR(static_cast<double>(pwm.falls[i] - pwm.rises[i]), 803, 4) << i;
    EXPECT_EQ(Gie(*b.sim), 1);
  }
}

}  // namespace
