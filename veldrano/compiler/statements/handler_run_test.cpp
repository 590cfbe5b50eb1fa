// A program with a timer-0 handler, compiled from BASIC, assembled with
// Halvoren and run on the simulator: the handler counts while the main loop
// runs, and the main loop's variables keep their invariants throughout.
#include <gtest/gtest.h>

#include "symbol_loader.h"
#include "tests/support/test_folder.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <regex>

#include "basic_program.h"
#include "sim_error.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/base/message_box.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/model/settings_file.h"

namespace {

using Lines = std::vector<std::string>;

struct Target {
  const char* device;
  const char* flag;
};

void PrintTo(const Target& t, std::ostream* os) { *os << t.device; }

class HandlerRun : public ::testing::TestWithParam<Target> {};

// The program built with timer 0 and its interrupt on, in a folder of the test
// and device; empty (and a failure) when it does not build.
qorsim::BasicProgram BuildWithTimerInterrupt(const Lines& source, const Target& t, const std::string& test) {
  const std::filesystem::path folder = veldrano::compiler::testing::TestFolder("handler_run") / test / t.device;
  std::filesystem::remove_all(folder);
  qorsim::BasicProgram program;
  try {
    program = qorsim::BuildBasicProgram(source, t.device, folder, [&t](veldrano::ProjectModel& m) {
      m.InterruptFlagBits[0] = t.flag;
      m.InterruptEnabled[0] = 1;
      m.AnyInterruptEnabled = true;
      m.TimerSettings[0].Enable = 1;
      m.TimerSettings[0].LBit = 1;  // 8-bit timer 0 on the 18-series
      // The compile reads the interrupt choices back from the settings file.
      veldrano::MemoryMessageBox messages;
      ASSERT_TRUE(veldrano::SaveProjectSettings(m, messages).ok());
    });
    qorsim::LoadListingLineLabels(*program.sim, folder / "prog.LST");
  } catch (const qorsim::SimError& e) {
    ADD_FAILURE() << e.what();
    return {};
  }
  return program;
}

TEST_P(HandlerRun, TimerHandlerCountsWhileTheMainLoopKeepsItsState) {
  const Target t = GetParam();
  const Lines source = {
      "DIM ticks AS BYTE", "DIM ca AS BYTE", "DIM cb AS BYTE", "DIM cw AS WORD",
      "ticks = .0", "ca = .0", "cb = .0", "cw = .0",
      "top:", "INC ca", "INC cw", "CALL work", "check:", "GOTO top",
      "work:", "cb = ca", "INC cb", "INC cb", "ASM incf cb,1", "RETURN",
      std::string("SUB ") + t.flag, "INC ticks", "END SUB",
  };
  qorsim::BasicProgram program = BuildWithTimerInterrupt(source, t, "counts");
  ASSERT_TRUE(program.sim);
  const auto at = qorsim::CblockAddresses(program.asmLines);
  ASSERT_TRUE(at.count("ticks") && at.count("ca") && at.count("cb") && at.count("cw"));
  qorsim::Simulator& sim = *program.sim;
  auto byte = [&](const char* name) { return static_cast<int>(sim.Read(at.at(name))); };

  ASSERT_EQ(sim.RunUntilLabel("LABEL_check", 20000), qorsim::StopReason::kReached);
  int lastA = byte("ca");
  for (int pass = 0; pass < 2000; ++pass) {
    // Through the top of the loop: an interrupt taken at the check returns to it.
    sim.Step();
    ASSERT_EQ(sim.RunUntilLabel("LABEL_top", 20000), qorsim::StopReason::kReached) << pass;
    ASSERT_EQ(sim.RunUntilLabel("LABEL_check", 20000), qorsim::StopReason::kReached) << pass;
    const int a = byte("ca");
    ASSERT_EQ(a, (lastA + 1) & 0xFF) << pass;
    ASSERT_EQ(byte("cb"), (a + 3) & 0xFF) << pass;
    ASSERT_EQ(byte("cw") + 256 * sim.Read(at.at("cw") + 1), pass + 2) << pass;
    ASSERT_EQ(byte("ca"), byte("cw")) << pass;
    lastA = a;
  }
  EXPECT_GT(byte("ticks"), 10);
}

// The handler is compiled in a pass of its own, after the main program: the
// comments of either, whatever words they hold, and the blank and comment
// lines before a CASE change nothing in what it does.
TEST_P(HandlerRun, CommentsAroundTheHandlerAndItsSelectChangeNothing) {
  const Target t = GetParam();
  const Lines source = {
      "' the handler below: SUB, END SUB", "DIM ticks AS BYTE", "DIM third AS BYTE", "ticks = .0", "third = .0",
      "  ' END SUB", "\t' FUNCTION f AS BYTE", "top: ' loop", "GOTO top", std::string("SUB ") + t.flag + " ' handler",
      "  ' END SUB in a comment", "\t' END FUNCTION", "  INC ticks ' count", "  SELECT CASE ticks", "",
      "  ' which tick", "\t", "  CASE IS = .3 ' the third", "    INC third", "  END SELECT", "END SUB ' done",
      "' END SUB again",
  };
  qorsim::BasicProgram program = BuildWithTimerInterrupt(source, t, "comments");
  ASSERT_TRUE(program.sim);
  const auto at = qorsim::CblockAddresses(program.asmLines);
  ASSERT_TRUE(at.count("ticks") && at.count("third"));
  qorsim::Simulator& sim = *program.sim;
  while (sim.Read(at.at("ticks")) < 10 && sim.Cycles() < 2000000) sim.RunUntilCycle(sim.Cycles() + 1000);
  EXPECT_GE(sim.Read(at.at("ticks")), 10);
  EXPECT_EQ(sim.Read(at.at("third")), 1);
}

INSTANTIATE_TEST_SUITE_P(Devices, HandlerRun,
                         ::testing::Values(Target{"16F877A", "T0IF"}, Target{"18F452", "TMR0IF"}),
                         [](const auto& info) { return std::string("D") + info.param.device; });

}  // namespace
