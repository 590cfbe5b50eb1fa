// Names longer than the assembler reads: one with no twin in its first 32
// characters builds and runs; a twin is the compile's one error, at its DIM.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "veldrano/compiler/compile/run_matrix_test_support.h"

namespace {

using veldrano::compiler::testing::BuildCell;
using veldrano::compiler::testing::CellBuild;
using veldrano::compiler::testing::CellFolder;
using Lines = std::vector<std::string>;

const std::string kCounter = "Reading_of_the_left_wheel_sensor_counter";  // 40 characters
const std::string kTotal = "Reading_of_the_left_wheel_sensoR";          // 32, a twin of kCounter
const std::string kSum = "Reading_of_the_left_wheel_senso_total";      // alike in 31

}  // namespace

TEST(LongNames, ANameWithNoTwinRunsAndATwinIsOneErrorAtItsDim) {
  const Lines program = {"DIM " + kCounter + " AS BYTE",
                         "DIM " + kSum + " AS WORD",
                         "\t" + kCounter + " = .5 ' five",
                         "FOR " + kCounter + " = .5 TO .7",
                         "\t" + kSum + " = " + kSum + " + .100",
                         "NEXT",
                         "IF " + kSum + " = .300 THEN INC " + kCounter,
                         "done:",
                         "GOTO done"};
  for (const char* chip : {"16F84A", "16F628A", "12F675", "16F877A", "18F452"}) {
    SCOPED_TRACE(chip);
    const CellBuild b = BuildCell(program, chip, CellFolder("long_names", chip), nullptr);
    ASSERT_FALSE(b.Refused()) << ::testing::PrintToString(b.diagnostics);
    ASSERT_EQ(b.assemblerErrors, "");
    ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 100000), qorsim::StopReason::kReached);
    EXPECT_EQ(b.Value(kCounter), 8u);  // left at 7 by the FOR, then INC
    EXPECT_EQ(b.Value(kSum, 2), 300u);

    Lines twin = program;
    twin.insert(twin.begin() + 2, {"DIM " + kTotal + " AS BYTE", kTotal + " = .1"});
    const CellBuild refused = BuildCell(twin, chip, CellFolder("long_names", std::string(chip) + "twin"), nullptr);
    EXPECT_EQ(refused.errors, 1) << ::testing::PrintToString(refused.diagnostics);
    EXPECT_EQ(refused.linesWithDiagnostics, std::set<long>{2}) << ::testing::PrintToString(refused.diagnostics);
    ASSERT_FALSE(refused.diagnostics.empty());
    EXPECT_EQ(refused.diagnostics[0].find("2 - " + kTotal + " "), 0u) << refused.diagnostics[0];
  }
}

// Names of the longest length the compiler takes: every generated line that
// names them, two to a line, stays within the assembler's line, and runs.
TEST(LongNames, TheLongestNamesBuildAndRun) {
  const std::string first = "First_" + std::string(74, 'f');   // 80 characters
  const std::string second = "Second_" + std::string(73, 's');
  const std::string label = "Target_" + std::string(73, 't');
  const Lines program = {"DIM " + first + " AS WORD", "DIM " + second + " AS WORD", first + " = .300",
                         second + " = " + first + " + " + first, "IF " + second + " = .600 THEN GOTO " + label,
                         second + " = .1", label + ":", "done:", "GOTO done"};
  for (const char* chip : {"16F84A", "16F628A", "12F675", "16F877A", "18F452"}) {
    SCOPED_TRACE(chip);
    const CellBuild b = BuildCell(program, chip, CellFolder("long_names", std::string(chip) + "longest"), nullptr);
    ASSERT_FALSE(b.Refused()) << ::testing::PrintToString(b.diagnostics);
    ASSERT_EQ(b.assemblerErrors, "");
    ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 100000), qorsim::StopReason::kReached);
    EXPECT_EQ(b.Value(second, 2), 600u);
  }
}
