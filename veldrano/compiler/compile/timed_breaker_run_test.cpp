// Cycle-timed library statements in programs with interrupts, written as a
// user writes them and run on the simulator: the interrupt enable is left as
// the program had it, the interrupts go on being served after the statement,
// and the statement still does its work.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include "one_wire_sensor.h"
#include "pin_waveform.h"
#include "rc5_line.h"
#include "serial_line.h"
#include "veldrano/compiler/compile/run_matrix_cells_test_support.h"
#include "veldrano/compiler/compile/run_matrix_test_support.h"
#include "veldrano/compiler/statements/run_program_support.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler::testing::matrix;
using veldrano::compiler::testing::BuildCell;
using veldrano::compiler::testing::CellBuild;

std::filesystem::path Folder(const std::string& test, const Chip& chip) {
  return std::filesystem::path(VELDRANO_BINARY_DIR) / "timed_breaker" / (test + "_" + chip.name);
}

CellBuild Build(const Lines& program, const Chip& chip, const std::string& test, const Configure& configure) {
  CellBuild b = BuildCell(program, chip.name, Folder(test, chip), configure);
  EXPECT_FALSE(b.Refused()) << ::testing::PrintToString(b.diagnostics);
  EXPECT_EQ(b.assemblerErrors, "");
  if (b.sim) LoadFactoryCalibration(*b.sim);
  return b;
}

int Gie(qorsim::Simulator& sim) { return sim.Bit("INTCON", 7); }

}  // namespace

namespace {

// RC5 received on pin 0 at the defaults (562 bits a second), one start bit.
void WireRc5(ProjectModel& m, const Chip& chip) {
  m.Rc5.Enabled = true;
  m.Rc5.Rx_port = Setting(chip, 0);
  m.Rc5.Tx_port = Setting(chip, 1);
  m.Rc5.StartBit = 1;
  m.PinDirection[static_cast<std::size_t>(chip.portIndex)][1] = 0;
  m.PinDirection[static_cast<std::size_t>(chip.portIndex)][0] = 1;
}

// A short low on the idle line (a receiver module's glitch) before a real
// frame: RC5IN passes over the glitch and reads the frame, and ON TIMER goes
// on ticking after it returns.
TEST(TimedBreaker, Rc5InAfterAGlitchLeavesInterruptsOn) {
  for (const Chip& chip : kChips) {
    SCOPED_TRACE(chip.name);
    CellBuild b = Build({"DIM ticks AS WORD", "DIM a AS BYTE", "DIM k AS BYTE", "ticks = .0", "ON TIMER 1 INC ticks",
                         "TIMER ON", "RC5IN a, k", "back:", "done:", "GOTO done"},
                        chip, "rc5_glitch", [&](ProjectModel& m) { WireRc5(m, chip); });
    if (!b.sim) continue;
    const qorsim::Rc5Format format{1e6 / 562 / 2, 1, 5, 6};
    b.sim->Pins().SetInput(Pin(chip, 0), true);
    ASSERT_EQ(b.sim->RunUntilAddress(b.sim->LabelAddress("LABEL_RC5_Rx"), 100000), qorsim::StopReason::kReached);
    const uint64_t glitch = b.sim->Cycles() + static_cast<uint64_t>(format.halfBitCycles * 5);
    qorsim::PinLevels levels = {{0, true}, {glitch, false}, {glitch + 60, true}};
    qorsim::Rc5Frame frame;
    frame.address = 5;
    frame.command = 0x2A;
    for (const auto& step : qorsim::Rc5FrameLevels(frame, format, glitch + 20000))
      if (step.first > 0) levels.push_back(step);
    qorsim::PinWaveform line(Pin(chip, 0), levels);
    b.sim->Attach(line);
    ASSERT_EQ(b.sim->RunUntilLabel("LABEL_back", 200000), qorsim::StopReason::kReached);
    EXPECT_EQ(b.Value("a"), 5u);
    EXPECT_EQ(b.Value("k"), 0x2Au);
    EXPECT_EQ(Gie(*b.sim), 1);
    const uint32_t before = b.Value("ticks", 2);
    b.sim->RunUntilCycle(b.sim->Cycles() + 20000);
    EXPECT_GE(b.Value("ticks", 2), before + 15) << "ON TIMER stopped after RC5IN";
  }
}

}  // namespace
