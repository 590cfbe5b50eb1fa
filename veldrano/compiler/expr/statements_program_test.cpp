// Assignments, INC/DEC and bit statements compiled from BASIC, assembled with
// Halvoren and run on the simulator for one pass of the main program.
#include <gtest/gtest.h>

#include "symbol_loader.h"
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>

#include "basic_program.h"
#include "sim_error.h"
#include "veldrano/base/runtime_text.h"

namespace {

const std::vector<std::string> kSource = {
    "DIM small AS BYTE",   "DIM total AS BYTE",  "DIM wide AS WORD",     "DIM wide2 AS WORD",
    "DIM big AS LONG",     "DIM big2 AS LONG",   "DIM table(3) AS WORD", "DIM idx AS BYTE",
    "DIM lamp AS BIT",     "DIM mirror AS BIT",  "DIM calls AS BYTE",    "small = .5",           "total = .200",
    "wide = total",        "big = 0x123456",     "big2 = 0xFFFFFF",      "INC big2",
    "wide2 = .256",        "DEC wide2",          "table(2) = .255",     "lamp = .1",          "mirror = lamp",
    "calls = small",
};

// The element with a variable index. On the 18-series the array pass loads
// the address with "lfsr FSR0,...", which needs FSR0 in the device include,
// not there yet; the 14-bit devices run it.
const std::vector<std::string> kVariableIndex = {"idx = .2", "INC table(idx)"};

class StatementsProgram : public ::testing::TestWithParam<const char*> {};

TEST_P(StatementsProgram, VariablesHoldTheAssignedValuesAfterOnePass) {
  const std::string device = GetParam();
  // A short folder: the assembler refuses paths beyond 62 characters.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("vp" + std::to_string(::getpid()) + "_" + device);
  std::filesystem::remove_all(folder);
  qorsim::BasicProgram p;
  try {
    std::vector<std::string> source = kSource;
    if (device.rfind("18", 0) != 0) source.insert(source.end(), kVariableIndex.begin(), kVariableIndex.end());
    p = qorsim::BuildBasicProgram(source, device, folder);
    qorsim::LoadListingLineLabels(*p.sim, folder / "prog.LST");
    std::filesystem::remove_all(folder);
  } catch (const qorsim::SimError& e) {
    FAIL() << e.what();
  }
  qorsim::Simulator& sim = *p.sim;
  const auto at = qorsim::CblockAddresses(p.asmLines);
  ASSERT_EQ(sim.RunUntilLabel("LABELmain", 200000), qorsim::StopReason::kReached);
  sim.Step();
  ASSERT_EQ(sim.RunUntilLabel("LABELmain", 200000), qorsim::StopReason::kReached);
  EXPECT_EQ(qorsim::VariableValue(sim, at, "small", 1), 5u);
  EXPECT_EQ(qorsim::VariableValue(sim, at, "total", 1), 200u);
  EXPECT_EQ(qorsim::VariableValue(sim, at, "wide", 2), 200u);
  EXPECT_EQ(qorsim::VariableValue(sim, at, "big", 3), 0x123456u);
  EXPECT_EQ(qorsim::VariableValue(sim, at, "big2", 3), 0u);
  EXPECT_EQ(qorsim::VariableValue(sim, at, "wide2", 2), 0x00FFu);
  EXPECT_EQ(qorsim::VariableValue(sim, at, "table", 2, 4), device.rfind("18", 0) == 0 ? 0x00FFu : 0x0100u);
  EXPECT_EQ(qorsim::VariableValue(sim, at, "table", 2, 2), 0u);
  EXPECT_EQ(qorsim::VariableValue(sim, at, "WREG5", 1) & 3u, 3u);  // lamp and mirror
  EXPECT_EQ(qorsim::VariableValue(sim, at, "calls", 1), 5u);        // named like a call, on a device with pages
}

INSTANTIATE_TEST_SUITE_P(Devices, StatementsProgram, ::testing::Values("16F877A", "18F452"));

}  // namespace
