// Programs with nested IF, FOR, DO/LOOP and SELECT compiled from BASIC,
// assembled with Halvoren and run on the simulator: each body counts its
// passes in a byte variable.
#include <gtest/gtest.h>

#include "symbol_loader.h"
#include "tests/support/test_folder.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "basic_program.h"
#include "sim_error.h"
#include "veldrano/base/runtime_text.h"

namespace {

using Lines = std::vector<std::string>;

const Lines kDeclarations = {
    "DIM i AS BYTE",    "DIM j AS BYTE",   "DIM x AS BYTE",   "DIM y AS BYTE",  "DIM wcount AS WORD",
    "DIM nested AS BYTE", "DIM once AS BYTE", "DIM wide AS BYTE", "DIM whiles AS BYTE", "DIM exits AS BYTE",
    "DIM forexit AS BYTE", "DIM lo AS BYTE",  "DIM eq AS BYTE",  "DIM hi AS BYTE",  "DIM pick AS BYTE",
    "DIM t1 AS BYTE",   "DIM t2 AS BYTE",  "DIM t3 AS BYTE",  "DIM t4 AS BYTE",  "DIM t5 AS BYTE",
    "DIM pa AS BYTE",   "DIM pb AS BYTE",  "DIM pc AS BYTE",  "DIM pd AS BYTE",
};

const Lines kBody = {
    "nested = .0", "once = .0", "wide = .0", "whiles = .0", "exits = .0", "forexit = .0", "lo = .0", "eq = .0",
    "hi = .0", "t1 = .0", "t2 = .0", "t3 = .0", "t4 = .0", "t5 = .0",
    // FOR in FOR: 3 x 4 passes.
    "FOR i = .1 TO .3", "FOR j = .2 TO .5", "INC nested", "NEXT j", "NEXT i",
    // Start equal to the limit: one pass.
    "FOR i = .5 TO .5", "INC once", "NEXT",
    // A word loop variable: 300 passes, counted modulo 256.
    "FOR wcount = .1 TO .300", "INC wide", "NEXT",
    // DO ... LOOP UNTIL, then LOOP WHILE on the same variable.
    "x = .0", "DO", "INC x", "LOOP UNTIL x = .7",
    "DO", "INC x", "INC whiles", "LOOP WHILE x < .10",
    // An endless DO left by EXIT DO from a single-line IF.
    "DO", "INC exits", "IF exits = .4 THEN EXIT DO", "LOOP",
    // EXIT FOR out of a DO inside the FOR.
    "FOR i = .1 TO .10", "DO", "INC forexit", "IF i = .3 THEN EXIT FOR", "LOOP UNTIL i = i", "NEXT",
    // SELECT inside FOR: i = 1, 2 low; 3 equal; 4, 5, 6 else.
    "FOR i = .1 TO .6", "SELECT CASE i", "CASE IS < .3", "INC lo", "CASE IS = .3", "INC eq", "CASE ELSE",
    "INC hi", "END SELECT", "NEXT",
    // SELECT without CASE ELSE, nested in IF; no case holds for 9.
    "y = .9", "pick = .0",
    "IF y > .0 THEN", "SELECT CASE y", "CASE IS = .1", "pick = .1", "CASE IS < .5", "pick = .2", "END SELECT",
    "END IF",
    // Conditions with AND and OR.
    "pa = .1", "pb = .1", "pc = .2", "pd = .3",
    "IF pa = pb AND pc = pd THEN", "t1 = .1", "END IF",
    "IF pa = pb OR pc = pd THEN", "t2 = .1", "END IF",
    "IF pc = pd OR pa = pb AND pc < pd THEN", "t3 = .1", "END IF",
    "IF pa <> pb OR pc > pd THEN", "t4 = .1", "END IF",
    "IF pa = pb THEN", "IF pc < pd THEN", "t5 = .1", "END IF", "END IF",
};

class BlockRun : public ::testing::TestWithParam<const char*> {
 protected:
  // Builds the program and runs it to the end of the main code.
  bool Build(const Lines& body, const std::string& name) {
    const std::string device = GetParam();
    const std::filesystem::path folder = veldrano::compiler::testing::TestFolder("block_run") / name / device;
    std::filesystem::remove_all(folder);
    Lines source = kDeclarations;
    source.insert(source.end(), body.begin(), body.end());
    try {
      program_ = qorsim::BuildBasicProgram(source, device, folder);
      qorsim::LoadListingLineLabels(*program_.sim, folder / "prog.LST");
    } catch (const qorsim::SimError& e) {
      ADD_FAILURE() << e.what();
      return false;
    }
    at_ = qorsim::CblockAddresses(program_.asmLines);
    return true;
  }
  // One pass of the main code: from the start of LABELmain back to it.
  bool RunToMainEnd() {
    qorsim::Simulator& sim = *program_.sim;
    if (sim.RunUntilLabel("LABELmain", 10000) != qorsim::StopReason::kReached) return false;
    sim.Step();
    return sim.RunUntilLabel("LABELmain", 2000000) == qorsim::StopReason::kReached;
  }
  uint32_t Byte(const std::string& name) {
    auto it = at_.find(name);
    if (it == at_.end()) {
      ADD_FAILURE() << "no address for " << name;
      return 0;
    }
    return program_.sim->Read(it->second);
  }

  qorsim::BasicProgram program_;
  qorsim::NameAddresses at_;
};

TEST_P(BlockRun, BodiesRunTheirCountsAndBranchesFollowTheirConditions) {
  ASSERT_TRUE(Build(kBody, "blocks"));
  ASSERT_TRUE(RunToMainEnd());
  const std::pair<const char*, uint32_t> expected[] = {
      {"nested", 12}, {"once", 1},  {"wide", 300 % 256}, {"x", 10}, {"whiles", 3}, {"exits", 4},
      {"forexit", 3}, {"lo", 2},    {"eq", 1},           {"hi", 3}, {"pick", 0},   {"t1", 0},
      {"t2", 1},      {"t3", 1},    {"t4", 0},           {"t5", 1},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(Byte(name), value) << name;
}

// FOR with STEP: NEXT adds a step other than one with the addition emitter,
// in any form.
TEST_P(BlockRun, ForWithStepCountsItsPasses) {
  ASSERT_TRUE(Build({"once = .0", "lo = .0", "FOR i = .1 TO .9 STEP .2", "INC once", "NEXT",
                     "FOR j = .0 TO .20 STEP 0x5", "INC lo", "NEXT"},
                    "step"));
  ASSERT_TRUE(RunToMainEnd());
  EXPECT_EQ(Byte("once"), 5u);
  EXPECT_EQ(Byte("lo"), 5u);
}

INSTANTIATE_TEST_SUITE_P(Devices, BlockRun, ::testing::Values("16F877A", "18F452"));

// Blocks nested five deep as a user writes them: lower and mixed case, tabs,
// comments, hex bounds, CASE ELSE, and EXIT FOR and EXIT DO from the innermost.
using NestedBlockRun = BlockRun;

TEST_P(NestedBlockRun, FiveDeepBlocksRunTheirCounts) {
  ASSERT_TRUE(Build({"t1 = .0", "t2 = .0", "t3 = .0", "t4 = .0", "y = .0",
                     "for i = .1 to 0x3 ' three passes",
                     "\tx = .0",
                     "\tDo",
                     "\t\tinc x",
                     "\t\tIf x < 0x4 Then",
                     "\t\t\tselect case x",
                     "\t\t\tcase is = .1",
                     "\t\t\t\tFOR j = .1 TO .2",
                     "\t\t\t\t\tINC t1",
                     "\t\t\t\tNEXT j ' inner",
                     "\t\t\tCase Is = .2",
                     "\t\t\t\tinc t2",
                     "\t\t\tcase else",
                     "\t\t\t\tif x = .3 then inc t3",
                     "\t\t\tend select",
                     "\t\tend if",
                     "\tloop until x = .5",
                     "next i",
                     // EXIT FOR from five blocks deep: three passes, then out at i = 4.
                     "FOR i = .1 TO .10",
                     "DO",
                     "IF i = .4 THEN",
                     "SELECT CASE i",
                     "CASE ELSE",
                     "IF i = 0x4 THEN",
                     "EXIT FOR",
                     "END IF",
                     "END SELECT",
                     "END IF",
                     "INC t4",
                     "LOOP UNTIL t4 = t4",
                     "NEXT",
                     // EXIT DO from a one-line IF inside an IF inside a FOR.
                     "DO",
                     "FOR j = .1 TO .3",
                     "IF j = .2 THEN",
                     "IF y = .2 THEN EXIT DO",
                     "END IF",
                     "NEXT",
                     "INC y",
                     "LOOP",
                     "done:",
                     "GOTO done"},
                    "nested"));
  // The 12F675's calibration word is a retlw.
  qorsim::Simulator& sim = *program_.sim;
  if (sim.Registers().count("OSCCAL")) sim.LoadWords(sim.Device().programWords - 1, {0x3480});
  ASSERT_EQ(sim.RunUntilLabel("LABEL_done", 2000000), qorsim::StopReason::kReached);
  const std::pair<const char*, uint32_t> expected[] = {
      {"t1", 6}, {"t2", 3}, {"t3", 3}, {"x", 5}, {"t4", 3}, {"i", 4}, {"y", 2}, {"j", 2},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(Byte(name), value) << name;
}

INSTANTIATE_TEST_SUITE_P(Devices, NestedBlockRun, ::testing::Values("16F84A", "16F628A", "12F675", "16F877A", "18F452"));

}  // namespace
