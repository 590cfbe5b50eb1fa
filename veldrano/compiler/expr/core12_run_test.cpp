// Comparisons and the byte multiply on the 12-bit core, compiled from BASIC
// and run on the simulator: that core has no SUBLW and returns with RETLW.
#include <gtest/gtest.h>

#include <filesystem>

#include "basic_program.h"
#include "sim_error.h"
#include "symbol_loader.h"
#include "tests/support/test_folder.h"

namespace {

using Lines = std::vector<std::string>;

// Bit k of r1 (against the literal), of r2 (against bb) and of r3 (the word
// wv against the literal .300) is set when the k-th operator holds. The word
// comparisons jump over more than nine lines once SUBLW is replaced; the
// 10F200 has no room for them.
const char* const kOperators[] = {"=", "<>", ">", "<", ">=", "<="};

bool Holds(int k, int l, int r) {
  switch (k) {
    case 0: return l == r;
    case 1: return l != r;
    case 2: return l > r;
    case 3: return l < r;
    case 4: return l >= r;
    default: return l <= r;
  }
}

Lines Source(bool words) {
  Lines source = {"DIM a AS BYTE", "DIM bb AS BYTE", "DIM r1 AS BYTE", "DIM r2 AS BYTE", "DIM x AS BYTE"};
  if (words) source.insert(source.end(), {"DIM r3 AS BYTE", "DIM wv AS WORD"});
  source.insert(source.end(), {"top:", "r1 = .0", "r2 = .0"});
  if (words) source.push_back("r3 = .0");
  for (int k = 0; k < 6; ++k) {
    const std::string bit = "." + std::to_string(1 << k);
    source.push_back(std::string("IF a ") + kOperators[k] + " .20 THEN r1 = r1 IOR " + bit);
    source.push_back(std::string("IF a ") + kOperators[k] + " bb THEN r2 = r2 IOR " + bit);
    if (words) source.push_back(std::string("IF wv ") + kOperators[k] + " .300 THEN r3 = r3 IOR " + bit);
  }
  source.insert(source.end(), {"x = a * bb", "done:", "GOTO done"});
  return source;
}

class TwelveBitCoreRun : public ::testing::TestWithParam<const char*> {};

TEST_P(TwelveBitCoreRun, ComparisonsTakeTheRightBranchAndTheMultiplyKeepsItsProduct) {
  const std::string device = GetParam();
  const bool words = device != "10F200";
  const std::filesystem::path folder = veldrano::compiler::testing::TestFolder("core12_run") / device;
  std::filesystem::remove_all(folder);
  qorsim::BasicProgram program;
  try {
    program = qorsim::BuildBasicProgram(Source(words), device, folder);
    qorsim::LoadListingLineLabels(*program.sim, folder / "prog.LST");
  } catch (const qorsim::SimError& e) {
    FAIL() << e.what();
  }
  for (const std::string& line : program.asmLines) {
    EXPECT_EQ(line.find("sublw"), std::string::npos) << line;
    EXPECT_EQ(line.find("retfie"), std::string::npos) << line;
    EXPECT_EQ(line.find("PCLATH"), std::string::npos) << line;
  }
  const auto at = qorsim::CblockAddresses(program.asmLines);
  qorsim::Simulator& sim = *program.sim;
  const uint32_t top = sim.LabelAddress("LABEL_top");
  ASSERT_EQ(sim.RunUntilAddress(top, 10000), qorsim::StopReason::kReached);
  const int cases[][3] = {{20, 3, 300},   {19, 20, 299}, {20, 20, 301}, {21, 20, 0},
                          {0, 255, 65535}, {255, 0, 44},  {255, 255, 556}, {7, 9, 256}};
  for (const auto& [a, b, w] : cases) {
    sim.SetPc(top);
    sim.Write(at.at("a"), static_cast<uint8_t>(a));
    sim.Write(at.at("bb"), static_cast<uint8_t>(b));
    if (words) {
      sim.Write(at.at("wv"), static_cast<uint8_t>(w & 0xFF));
      sim.Write(at.at("wv") + 1, static_cast<uint8_t>(w >> 8));
    }
    ASSERT_EQ(sim.RunUntilLabel("LABEL_done", 20000), qorsim::StopReason::kReached) << a << " " << b;
    int r1 = 0, r2 = 0, r3 = 0;
    for (int k = 0; k < 6; ++k) {
      r1 |= Holds(k, a, 20) << k;
      r2 |= Holds(k, a, b) << k;
      r3 |= Holds(k, w, 300) << k;
    }
    EXPECT_EQ(sim.Read(at.at("r1")), r1) << a << " against .20";
    EXPECT_EQ(sim.Read(at.at("r2")), r2) << a << " against " << b;
    if (words) {
      EXPECT_EQ(sim.Read(at.at("r3")), r3) << w << " against .300";
    }
    EXPECT_EQ(sim.Read(at.at("x")), (a * b) & 0xFF) << a << " * " << b;
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, TwelveBitCoreRun, ::testing::Values("12F508", "10F200"),
                         [](const auto& info) { return std::string("D") + info.param; });

}  // namespace
