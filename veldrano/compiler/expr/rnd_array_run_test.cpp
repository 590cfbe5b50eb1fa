// RND into an array element with a variable index, compiled from BASIC and
// run on the simulator: from the same timer value it stores what RND stores
// into a plain variable, and leaves the other elements alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "basic_program.h"
#include "sim_error.h"
#include "symbol_loader.h"
#include "tests/support/test_folder.h"
#include "veldrano/project/model/project_model.h"

namespace {

// Builds the program with timer 0 on its external clock input, which the
// simulator leaves still: the value written into it stays until RND reads it.
::testing::AssertionResult BuildWithStillTimer(const std::vector<std::string>& source, const std::string& device,
                                               const std::string& name, qorsim::BasicProgram& program) {
  const std::filesystem::path folder = veldrano::compiler::testing::TestFolder(name) / device;
  std::filesystem::remove_all(folder);
  try {
    program = qorsim::BuildBasicProgram(source, device, folder, [](veldrano::ProjectModel& m) {
      m.TimerSettings[0].Enable = 1;
      m.TimerSettings[0].Source = 1;
    });
    qorsim::LoadListingLineLabels(*program.sim, folder / "prog.LST");
  } catch (const qorsim::SimError& e) {
    return ::testing::AssertionFailure() << e.what();
  }
  return ::testing::AssertionSuccess();
}

class RndIntoArrayRun : public ::testing::TestWithParam<const char*> {};

TEST_P(RndIntoArrayRun, ElementGetsTheScalarsValue) {
  const std::string device = GetParam();
  const bool qor18 = device.rfind("18", 0) == 0;
  const std::vector<std::string> source = {
      "DIM sv AS BYTE", "DIM arr(3) AS BYTE", "DIM i AS BYTE", "i = .2", "arr(1) = .77", "arr(3) = .99",
      "first:",        "RND sv",              "second:",       "RND arr(i)", "done:", "GOTO done",
  };
  qorsim::BasicProgram program;
  ASSERT_TRUE(BuildWithStillTimer(source, device, "rnd_array_run", program));
  const auto at = qorsim::CblockAddresses(program.asmLines);
  qorsim::Simulator& sim = *program.sim;
  const std::string timer = qor18 ? "TMR0L" : "TMR0";
  const uint32_t first = sim.LabelAddress("LABEL_first");
  ASSERT_EQ(sim.RunUntilAddress(first, 10000), qorsim::StopReason::kReached);
  std::set<int> seen;
  for (int seed : {0, 1, 0x35, 0x80, 0xA7, 0xFF}) {
    sim.SetPc(first);
    sim.WriteRegister(timer, static_cast<uint8_t>(seed));
    ASSERT_EQ(sim.RunUntilLabel("LABEL_second", 10000), qorsim::StopReason::kReached);
    sim.WriteRegister(timer, static_cast<uint8_t>(seed));
    ASSERT_EQ(sim.RunUntilLabel("LABEL_done", 10000), qorsim::StopReason::kReached);
    const int scalar = sim.Read(at.at("sv"));
    EXPECT_EQ(sim.Read(at.at("arr") + 2), scalar) << "seed " << seed;
    EXPECT_EQ(sim.Read(at.at("arr") + 1), 77);
    EXPECT_EQ(sim.Read(at.at("arr") + 3), 99);
    seen.insert(scalar);
  }
  EXPECT_GT(seen.size(), 3u);
}

// The scramble worked out by hand: rotate left through a clear carry, swap
// and mask, rotate back, add the byte three times, subtract from 0x35.
int Scrambled(int t) {
  const int w = ((((t << 1) & 0xFF) >> 4) | (((t << 1) & 0x0F) << 4)) & 0xE0;
  return (0x35 - (w + 3 * t)) & 0xFF;
}

// Runs the start-up code to "first:", then, for each seed, from "first:" to
// "done:" with the still timer holding the seed, and checks the result.
void ForEachSeed(qorsim::Simulator& sim, const std::string& device, std::initializer_list<int> seeds,
                 const std::function<void(int)>& check) {
  const std::string timer = device.rfind("18", 0) == 0 ? "TMR0L" : "TMR0";
  const uint32_t first = sim.LabelAddress("LABEL_first");
  ASSERT_EQ(sim.RunUntilAddress(first, 10000), qorsim::StopReason::kReached);
  for (int seed : seeds) {
    sim.SetPc(first);
    sim.WriteRegister(timer, static_cast<uint8_t>(seed));
    ASSERT_EQ(sim.RunUntilLabel("LABEL_done", 10000), qorsim::StopReason::kReached);
    check(seed);
  }
}

class RndRun : public ::testing::TestWithParam<const char*> {};

TEST_P(RndRun, VariableGetsTheScrambledTimer) {
  const std::string device = GetParam();
  const std::vector<std::string> source = {"DIM sv AS BYTE", "first:", "RND sv", "done:", "GOTO done"};
  qorsim::BasicProgram program;
  ASSERT_TRUE(BuildWithStillTimer(source, device, "rnd_run", program));
  const auto at = qorsim::CblockAddresses(program.asmLines);
  ForEachSeed(*program.sim, device, {0, 1, 0x35, 0x80, 0xA7, 0xFF}, [&](int seed) {
    EXPECT_EQ(program.sim->Read(at.at("sv")), Scrambled(seed)) << device << " seed " << seed;
  });
}

// A constant index: the element alone gets the scrambled timer, the low byte
// of a WORD element with its high byte cleared. On the 18-series the arrays
// lie beyond the access bank.
class RndElementRun : public ::testing::TestWithParam<const char*> {};

TEST_P(RndElementRun, ConstantIndexedElementGetsTheScrambledTimer) {
  const std::string device = GetParam();
  const std::vector<std::string> source = {"DIM t(4) AS BYTE", "DIM warr(3) AS WORD", "t(2) = .11", "t(4) = .44",
                                           "warr(1) = .1111", "warr(3) = .3333", "warr(2) = .2222", "first:",
                                           "RND t(3)",         "RND warr(2)",         "done:",      "GOTO done"};
  qorsim::BasicProgram program;
  ASSERT_TRUE(BuildWithStillTimer(source, device, "rnd_constant_index_run", program));
  const auto at = qorsim::CblockAddresses(program.asmLines);
  const qorsim::Simulator& sim = *program.sim;
  ForEachSeed(*program.sim, device, {0, 0x35, 0xA7}, [&](int seed) {
    const auto value = static_cast<uint32_t>(Scrambled(seed));
    EXPECT_EQ(qorsim::VariableValue(sim, at, "t", 1, 3), value) << device << " seed " << seed;
    EXPECT_EQ(qorsim::VariableValue(sim, at, "warr", 2, 4), value) << device << " seed " << seed;
    EXPECT_EQ(qorsim::VariableValue(sim, at, "t", 1, 2), 11u);
    EXPECT_EQ(qorsim::VariableValue(sim, at, "t", 1, 4), 44u);
    EXPECT_EQ(qorsim::VariableValue(sim, at, "warr", 2, 2), 1111u);
    EXPECT_EQ(qorsim::VariableValue(sim, at, "warr", 2, 6), 3333u);
  });
}

INSTANTIATE_TEST_SUITE_P(Devices, RndRun, ::testing::Values("12F508", "16F877A", "18F452"),
                         [](const auto& info) { return std::string("D") + info.param; });

INSTANTIATE_TEST_SUITE_P(Devices, RndElementRun, ::testing::Values("16F877A", "18F452", "16F628A"),
                         [](const auto& info) { return std::string("D") + info.param; });

INSTANTIATE_TEST_SUITE_P(Devices, RndIntoArrayRun, ::testing::Values("16F877A", "18F452"),
                         [](const auto& info) { return std::string("D") + info.param; });

}  // namespace
