// A SUB runs whenever its interrupt is enabled: by the program's own write of
// the enable bit with the SUB unticked, and not while the program keeps a
// ticked interrupt disabled. Timer 0 through a prescaler of 4 overflows every
// 1024 cycles; timer 1 every 65536.
#include <gtest/gtest.h>

#include <string>
#include <utility>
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

struct Source {
  const char* name;
  const char* flag18;  // the flag's name on the 18F452
  const char* flag;
  const char* enable18;
  const char* enable;
  bool peripheral;
  double period;
};

const Source kSources[] = {
    {"timer 0", "TMR0IF", "T0IF", "TMR0IE", "T0IE", false, 1024},
    {"timer 1", "TMR1IF", "TMR1IF", "TMR1IE", "TMR1IE", true, 65536},
};

void TimerZeroFast(ProjectModel& m) {
  m.TimerSettings[0].Enable = 1;
  m.TimerSettings[0].LBit = 1;
  m.TimerSettings[0].Pre = 1;
}

TEST(EnabledHandler, AnUntickedSubRunsWhenTheProgramEnablesItsInterrupt) {
  for (const Chip& d : kChips) {
    for (const Source& s : kSources) {
      if (s.peripheral && Is(d, {"16F84A"})) continue;  // no timer 1
      const bool q18 = Is(d, {"18F452"});
      const std::string flag = q18 ? s.flag18 : s.flag;
      SCOPED_TRACE(std::string(d.name) + " " + s.name);
      Lines program = {"DIM ticks AS WORD", "ticks = .0"};
      if (s.peripheral) program.insert(program.end(), {"TMR1ON = .1", "PEIE = .1"});
      program.insert(program.end(), {std::string(q18 ? s.enable18 : s.enable) + " = .1", "GIE = .1", "a:",
                                     "idle:", "GOTO idle", "SUB " + flag, "INC ticks", "END SUB"});
      CellBuild b = BuildCell(program, d.name,
                              veldrano::compiler::testing::TestFolder("enabled_handler") / d.name, TimerZeroFast);
      ASSERT_FALSE(b.Refused()) << ::testing::PrintToString(b.diagnostics);
      ASSERT_EQ(b.assemblerErrors, "");
      LoadFactoryCalibration(*b.sim);
      ASSERT_EQ(b.sim->RunUntilLabel("LABEL_a", 100000), qorsim::StopReason::kReached);
      const uint64_t from = b.sim->Cycles();
      b.sim->RunUntilCycle(from + static_cast<uint64_t>(s.period * 6));
      EXPECT_GE(b.Value("ticks", 2), 5u);
      EXPECT_LE(b.Value("ticks", 2), 7u);
    }
  }
}

// Timer 0's SUB ticked in the Interrupt window; the program switches its
// enable off, waits, then on again. Meanwhile a COUNT counter's pin changes,
// so the routine is entered with timer 0's flag set.
TEST(EnabledHandler, ATickedInterruptTheProgramDisablesIsNotServed) {
  for (const Chip& d : kChips) {
    const bool q18 = Is(d, {"18F452"});
    const std::string flag = q18 ? "TMR0IF" : "T0IF";
    const std::string enable = q18 ? "TMR0IE" : "T0IE";
    const int pin = std::string(d.port) == "GPIO" ? 0 : 4;
    SCOPED_TRACE(d.name);
    CellBuild b = BuildCell({"DIM ticks AS WORD", "ticks = .0", enable + " = .0", "COUNT 0 ON", "PAUSE 30000", "off:",
                             enable + " = .1", "on:", "idle:", "GOTO idle", "SUB " + flag, "INC ticks", "END SUB"},
                            d.name, veldrano::compiler::testing::TestFolder("disabled_handler") / d.name,
                            [flag, d, pin](ProjectModel& m) {
                              TimerZeroFast(m);
                              m.InterruptFlagBits[0] = flag;
                              m.InterruptEnabled[0] = 1;
                              m.AnyInterruptEnabled = true;
                              m.CounterSettings[0] = {1, 1, 1};
                              m.PinDirection[static_cast<std::size_t>(d.portIndex)][static_cast<std::size_t>(pin)] = 1;
                            });
    ASSERT_FALSE(b.Refused()) << ::testing::PrintToString(b.diagnostics);
    ASSERT_EQ(b.assemblerErrors, "");
    LoadFactoryCalibration(*b.sim);
    std::vector<std::pair<uint64_t, bool>> steps = {{0, false}};
    for (uint64_t at = 2000; at < 40000; at += 1500) steps.insert(steps.end(), {{at, true}, {at + 700, false}});
    qorsim::PinWaveform line(Pin(d, pin), steps);
    b.sim->Attach(line);
    ASSERT_EQ(b.sim->RunUntilLabel("LABEL_off", 400000), qorsim::StopReason::kReached);
    EXPECT_EQ(b.Value("ticks", 2), 0u);
    EXPECT_GT(b.Value("COUNT0", 2), 5u) << "at " << b.sim->Cycles();
    ASSERT_EQ(b.sim->RunUntilLabel("LABEL_on", 1000), qorsim::StopReason::kReached);
    const uint64_t from = b.sim->Cycles();
    b.sim->RunUntilCycle(from + 1024 * 10);
    EXPECT_GE(b.Value("ticks", 2), 9u);
  }
}

// The port-change interrupt enabled by the program, its SUB unticked: the
// SUB reads the port (ending the change) and runs once at each change of a
// change pin (RB4; GP0, its change bit set in IOC, on the 12F675).
TEST(EnabledHandler, AnUntickedPortChangeSubRunsAtEachChange) {
  for (const Chip& d : kChips) {
    const bool gpio = std::string(d.port) == "GPIO";
    const int pin = gpio ? 0 : 4;
    SCOPED_TRACE(d.name);
    Lines program = {"DIM ticks AS WORD", "DIM seen AS BYTE", "ticks = .0"};
    if (gpio) program.push_back("IOC = .1");
    program.insert(program.end(), {std::string(gpio ? "GPIE" : "RBIE") + " = .1", "GIE = .1", "a:", "idle:",
                                   "GOTO idle", std::string("SUB ") + (gpio ? "GPIF" : "RBIF"), "INC ticks",
                                   std::string("seen = ") + d.port, "END SUB"});
    CellBuild b = BuildCell(program, d.name, veldrano::compiler::testing::TestFolder("enabled_change") / d.name,
                            [d, pin](ProjectModel& m) {
                              m.PinDirection[static_cast<std::size_t>(d.portIndex)][static_cast<std::size_t>(pin)] = 1;
                            });
    ASSERT_FALSE(b.Refused()) << ::testing::PrintToString(b.diagnostics);
    ASSERT_EQ(b.assemblerErrors, "");
    LoadFactoryCalibration(*b.sim);
    b.sim->Pins().SetInput(Pin(d, pin), false);
    ASSERT_EQ(b.sim->RunUntilLabel("LABEL_a", 100000), qorsim::StopReason::kReached);
    const uint64_t from = b.sim->Cycles();
    std::vector<std::pair<uint64_t, bool>> steps = {{0, false}};
    for (uint64_t at = from + 500; at < from + 20000; at += 1500) steps.insert(steps.end(), {{at, true}, {at + 700, false}});
    qorsim::PinWaveform line(Pin(d, pin), steps);
    b.sim->Attach(line);
    b.sim->RunUntilCycle(from + 22000);
    EXPECT_EQ(b.Value("ticks", 2), steps.size() - 1);
  }
}

}  // namespace
