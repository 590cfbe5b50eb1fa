// The software PWM burst compiled from BASIC for a device without a CCP
// module, run on the simulator: the pin's levels and their lengths.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "basic_program.h"
#include "pins.h"
#include "sim_error.h"
#include "simulator.h"
#include "symbol_loader.h"
#include "veldrano/project/model/project_model.h"

namespace {

using Lines = std::vector<std::string>;

std::filesystem::path Folder(const std::string& name) {
  const std::filesystem::path folder = std::filesystem::path(VELDRANO_BINARY_DIR) / "soft_pwm_run" / name;
  std::filesystem::remove_all(folder);
  return folder;
}

qorsim::BasicProgram Build(const Lines& source, const std::string& name, int16_t edge) {
  try {
    const std::filesystem::path folder = Folder(name);
    qorsim::BasicProgram p = qorsim::BuildBasicProgram(source, "16F84A", folder, [&](veldrano::ProjectModel& m) {
      m.OscillatorHz = "4000000";
      m.PwmSettings.PWMresa = 100;
      m.PwmSettings.PWMedga = edge;
    });
    qorsim::LoadListingLineLabels(*p.sim, folder / "prog.LST");
    return p;
  } catch (const qorsim::SimError& e) {
    ADD_FAILURE() << e.what();
    return {};
  }
}

}  // namespace

// PWM RB0 20000 d with 100 steps at 4 MHz: a step of 200 us, 188 cycles of
// wait and 12 of loop. The pin takes its starting level 7 cycles into the
// statement, changes 3 cycles before the end of step d (the change costs
// the step one cycle more) and the period ends after the hundredth step. A
// duty of 0 wraps the countdown and never changes the level.
TEST(SoftPwmRun, PinHoldsEachLevelForItsSteps) {
  constexpr uint64_t kStart = 7, kStep = 200;
  using Trace = std::vector<std::pair<uint64_t, bool>>;
  struct Case {
    int duty;
    int16_t edge;
    Trace trace;
  };
  const Case cases[] = {{30, 0, {{kStart, true}, {kStart + 30 * kStep - 3, false}}},
                        {100, 0, {{kStart, true}, {kStart + 100 * kStep - 3, false}}},
                        {1, 1, {{kStart + kStep - 3, true}}},  // starts low, as the pin already is
                        {0, 0, {{kStart, true}}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.duty);
    qorsim::BasicProgram p = Build({"DIM d AS BYTE", "d = ." + std::to_string(k.duty), "start:", "PWM RB0 20000 d",
                                    "done:", "GOTO done"},
                                   "duty" + std::to_string(k.duty), k.edge);
    ASSERT_TRUE(p.sim);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_start", 100000), qorsim::StopReason::kReached);
    p.sim->Pins().ClearTrace();
    const uint64_t begin = p.sim->Cycles();
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 100000), qorsim::StopReason::kReached);
    EXPECT_EQ(p.sim->Cycles() - begin, kStart + 100 * kStep + (k.duty > 0 ? 1 : 0));
    Trace trace;
    for (const auto& [cycle, level] : p.sim->Pins().History("RB0")) trace.emplace_back(cycle - begin, level);
    EXPECT_EQ(trace, k.trace);
  }
}
