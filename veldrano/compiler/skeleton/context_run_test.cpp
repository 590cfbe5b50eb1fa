// Programs whose main loop and timer handler run the same run-time routines
// (array access, the long multiply), compiled from BASIC and run on the
// simulator: the handler's use never disturbs the main loop's results.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "basic_program.h"
#include "sim_error.h"
#include "symbol_loader.h"
#include "tests/support/test_folder.h"
#include "veldrano/base/message_box.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/model/settings_file.h"

namespace {

using Lines = std::vector<std::string>;

// The flag string is used twice, as the project's interrupt flag bit and as the name of the BASIC
// SUB that handles it, so both must match the device's own spelling.
struct Target {
  const char* device;
  const char* flag;
};

void PrintTo(const Target& t, std::ostream* os) { *os << t.device; }

// The least simulated time: the array test loops until it is reached, the multiply test checks it
// after its fixed 2000 rounds.
constexpr uint64_t kRunCycles = 1000000;

class SharedRoutinesUnderInterrupts : public ::testing::TestWithParam<Target> {
 protected:
  // Compiles with the timer-0 interrupt on, timer 0 counting instruction
  // cycles through the prescaler setting `pre`.
  qorsim::BasicProgram Build(const Lines& source, const std::string& name, uint8_t pre) {
    const Target t = GetParam();
    // Test name and device together give each instance a folder of its own.
    const std::filesystem::path folder =
        veldrano::compiler::testing::TestFolder("context_run") / name / t.device;
    std::filesystem::remove_all(folder);
    qorsim::BasicProgram program = qorsim::BuildBasicProgram(source, t.device, folder, [&](veldrano::ProjectModel& m) {
      m.InterruptFlagBits[0] = t.flag;
      m.InterruptEnabled[0] = 1;
      m.AnyInterruptEnabled = true;
      m.TimerSettings[0].Enable = 1;
      m.TimerSettings[0].LBit = 1;  // 8-bit timer 0 on the 18-series
      m.TimerSettings[0].Pre = pre;
      veldrano::MemoryMessageBox messages;
      // A fatal assertion needs a function returning void; it can stand in this lambda but not in
      // Build, which returns the program.
      ASSERT_TRUE(veldrano::SaveProjectSettings(m, messages).ok());
    });
    qorsim::LoadListingLineLabels(*program.sim, folder / "prog.LST");
    return program;
  }
};

TEST_P(SharedRoutinesUnderInterrupts, HandlerArrayStoresLeaveTheMainLoopsElements) {
  const Target t = GetParam();
  // The handler masks its own index: after har(7), INC j gives 8, and 8 AND 7 is 0, so its stores
  // stay inside har.
  const Lines source = {
      "DIM ar(7) AS BYTE", "DIM har(7) AS BYTE", "DIM i AS BYTE", "DIM j AS BYTE",
      "DIM seed AS BYTE", "DIM ticks AS BYTE",
      "seed = .0", "j = .0", "ticks = .0",
      "top:", "INC seed", "FOR i = .0 TO .7", "ar(i) = seed + i", "NEXT", "check:", "GOTO top",
      std::string("SUB ") + t.flag, "INC ticks", "har(j) = ticks", "INC j", "j = j AND .7", "END SUB",
  };
  qorsim::BasicProgram program;
  try {
    program = Build(source, "arrays", 0);
  } catch (const qorsim::SimError& e) {
    FAIL() << e.what();
  }
  const auto at = qorsim::CblockAddresses(program.asmLines);
  qorsim::Simulator& sim = *program.sim;
  int passes = 0;
  while (sim.Cycles() < kRunCycles) {
    ASSERT_EQ(sim.RunUntilLabel("LABEL_check", 20000), qorsim::StopReason::kReached) << passes;
    const int seed = sim.Read(at.at("seed"));
    // Element and sum are bytes, so the expected value wraps as well: seed 250 with k 7 gives 257,
    // stored as 1. The stop comes before INC seed, so seed still belongs to the pass just written.
    for (int k = 0; k < 8; ++k) ASSERT_EQ(sim.Read(at.at("ar") + k), (seed + k) & 0xFF) << "ar(" << k << ")";
    ++passes;
    sim.Step();
  }
  // With no handler run ticks would stay 0, and the element checks would have proved nothing.
  EXPECT_GT(sim.Read(at.at("ticks")), 0);
  EXPECT_GT(passes, 100);
}

TEST_P(SharedRoutinesUnderInterrupts, LongMultipliesOnBothSidesKeepTheirProducts) {
  const Target t = GetParam();
  // ma is incremented only after check, so there mp still belongs to the current ma. It runs from
  // 1000 to 2999, and the products from 37000 to 110963, so the third byte takes part too.
  const Lines source = {
      "DIM ma AS LONG", "DIM mb AS LONG", "DIM mp AS LONG", "DIM ha AS LONG", "DIM hb AS LONG", "DIM hp AS LONG",
      "DIM loops AS WORD", "ma = .1000", "mb = .37", "ha = .3", "hb = .5", "loops = .0",
      "top:", "mp = ma * mb", "check:", "INC ma", "INC loops", "IF loops < .2000 THEN GOTO top", "finished:",
      "GOTO finished",
      std::string("SUB ") + t.flag, "hp = ha * hb", "INC ha", "END SUB",
  };
  qorsim::BasicProgram program;
  try {
    program = Build(source, "multiply", 3);
  } catch (const qorsim::SimError& e) {
    FAIL() << e.what();
  }
  const auto at = qorsim::CblockAddresses(program.asmLines);
  qorsim::Simulator& sim = *program.sim;
  // Joins the three bytes of a LONG, lowest address first.
  auto value = [&](const char* name) {
    const uint32_t a = at.at(name);
    return sim.Read(a) | sim.Read(a + 1) << 8 | sim.Read(a + 2) << 16;
  };
  const uint32_t end = sim.LabelAddress("LABEL_finished");
  for (int k = 0; k < 2000; ++k) {
    ASSERT_EQ(sim.RunUntilLabel("LABEL_check", 100000), qorsim::StopReason::kReached) << k;
    ASSERT_EQ(value("mp"), value("ma") * 37u) << k;
    // The handler increments ha after multiplying: its first run stores 3 * 5 = 15 and leaves ha
    // at 4, hence the minus one. While ha is still 3 there is no product to compare.
    if (value("ha") > 3) {
      ASSERT_EQ(value("hp"), (value("ha") - 1) * 5u) << k;
    }
    sim.Step();
  }
  ASSERT_EQ(sim.RunUntilAddress(end, 100000), qorsim::StopReason::kReached);
  EXPECT_GE(sim.Cycles(), kRunCycles);
  // From a start of 3, this needs at least 98 handler runs.
  EXPECT_GT(value("ha"), 100u);
}

INSTANTIATE_TEST_SUITE_P(Devices, SharedRoutinesUnderInterrupts,
                         ::testing::Values(Target{"16F877A", "T0IF"}, Target{"16F628A", "T0IF"},
                                           Target{"18F452", "TMR0IF"}),
                         [](const auto& info) { return std::string("D") + info.param.device; });

}  // namespace
