// A comment after every kind of statement: the program compiles without an
// error, keeps its comments as assembler comments and runs to the same values
// as without them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "basic_program.h"
#include "sim_error.h"
#include "symbol_loader.h"

namespace {

// Checks one BASIC program twice, first as text and then by running it. The program is built for
// the device under test, its assembler lines are searched for the comments, and the simulator then
// runs it so that variables can be read by name. The source uses its variables as counters and
// results, so a statement lost or changed by its comment shows up as a wrong value. A new
// statement here usually means new expected values in the test.
const std::vector<std::string> kSource = {
    "' A comment after every statement",
    "DIM va AS BYTE ' counter",
    "DIM vb AS BYTE 'b",
    "DIM total AS BYTE ' sum",
    "DIM letter AS BYTE ' a letter",
    "DIM bits AS BYTE ' binary",
    "DIM hits AS BYTE ' tests passed",
    "DIM spins AS BYTE ' DO rounds",
    "DIM g1 AS BYTE ' digit",
    "DIM g2 AS BYTE ' digit",
    "DIM g3 AS BYTE ' digit",
    "DIM wide AS WORD ' a word",
    "total = .0 ' start",
    "hits = .0 'none",
    "spins = .0 ' none",
    "letter = 'A' ' a letter",
    "bits = b'101' ' five",
    "wide = .300 ' three hundred",
    "DO ' the loop",
    "INC spins ' one more",
    "LOOP WHILE spins < .3 ' three",
    "DO ' again",
    "INC spins",
    "IF spins = .5 THEN EXIT DO ' leave",
    "LOOP ' round",
    "FOR va = .1 TO .4 ' four times",
    "total = total + va ' add",
    "NEXT ' next",
    "FOR vb = .1 TO .3 STEP .2 'odd",
    "INC hits ' count",
    "NEXT vb ' named",
    "IF total = .10 THEN ' test",
    "INC hits ' ten",
    "END IF ' done",
    "IF letter = .65 THEN INC hits ' one line",
    "SELECT CASE bits ' which",
    "CASE IS = .5 ' five",
    "INC hits ' yes",
    "CASE ELSE ' other",
    "DEC hits ' no",
    "END SELECT ' end",
    "DEC total ' nine",
    "DECASC total g1 g2 g3 ' like this",
    "NOT bits ' invert",
    "ASM nop ' wait",
    "ASM movlw 'A' ' a letter in W",
    "GOTO skip ' jump",
    "INC hits ' skipped",
    "skip: ' label",
    "CALL bump ' call",
    "GOTO done ' jump",
    "bump: ' subroutine",
    "INC hits ' in",
    "RETURN ' back",
    "done: ' end",
};

class CommentsRun : public ::testing::TestWithParam<const char*> {};

TEST_P(CommentsRun, EveryStatementWithACommentRunsToItsValues) {
  const std::string device = GetParam();
  // A short folder: the assembler refuses paths beyond 62 characters.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("vc" + std::to_string(::getpid()) + "_" + device);
  // A folder left by an earlier process with the same id would otherwise mix its files into this
  // build.
  std::filesystem::remove_all(folder);
  qorsim::BasicProgram p;
  try {
    p = qorsim::BuildBasicProgram(kSource, device, folder);
    std::filesystem::remove_all(folder);
  } catch (const qorsim::SimError& e) {
    // FAIL leaves the test here, so p.sim is not dereferenced after a failed build.
    FAIL() << e.what();
  }
  // The comments stay in the program, on the statements' own lines.
  for (const char* line : {";DO ' the loop", ";NEXT vb ' named", ";IF total = .10 THEN ' test",
                           ";DECASC total g1 g2 g3 ' like this"})
    EXPECT_NE(std::find(p.asmLines.begin(), p.asmLines.end(), line), p.asmLines.end()) << line;

  // An ASM statement's comment goes on as the assembler's.
  for (const char* end : {"nop ; wait", "'A' ; a letter in W"})
    EXPECT_NE(std::find_if(p.asmLines.begin(), p.asmLines.end(),
                           [&](const std::string& l) { return l.ends_with(end); }),
              p.asmLines.end())
        << end;

  qorsim::Simulator& sim = *p.sim;
  const auto at = qorsim::CblockAddresses(p.asmLines);
  ASSERT_EQ(sim.RunUntilLabel("LABELmain", 400000), qorsim::StopReason::kReached);
  // Steps off the label, so that the second arrival comes after a whole round of the main program
  // and before its assignments start again.
  sim.Step();
  ASSERT_EQ(sim.RunUntilLabel("LABELmain", 400000), qorsim::StopReason::kReached);
  // The first loop ends at 3 and the second counts on from there, leaving at 5.
  EXPECT_EQ(qorsim::VariableValue(sim, at, "spins"), 5u);
  // 1 + 2 + 3 + 4 gives 10, which the block IF tests before DEC makes it 9.
  EXPECT_EQ(qorsim::VariableValue(sim, at, "total"), 9u);
  EXPECT_EQ(qorsim::VariableValue(sim, at, "letter"), 65u);
  // Binary 101 is 5, which selects the CASE; NOT then inverts all eight bits, 0x05 to 0xFA.
  EXPECT_EQ(qorsim::VariableValue(sim, at, "bits"), 0xFAu);
  // 300 is 0x12C and needs both bytes of the WORD, hence the size of 2.
  EXPECT_EQ(qorsim::VariableValue(sim, at, "wide", 2), 300u);
  // Two FOR rounds, the block IF, the one-line IF, the CASE and the CALL.
  EXPECT_EQ(qorsim::VariableValue(sim, at, "hits"), 6u);
  // DECASC runs after the DEC, so it writes 9 as three characters with leading zeros.
  EXPECT_EQ(qorsim::VariableValue(sim, at, "g1"), static_cast<uint32_t>('0'));
  EXPECT_EQ(qorsim::VariableValue(sim, at, "g2"), static_cast<uint32_t>('0'));
  EXPECT_EQ(qorsim::VariableValue(sim, at, "g3"), static_cast<uint32_t>('9'));
}

// The names also become part of the temporary folder's name, so they must be short and valid in a
// path.
INSTANTIATE_TEST_SUITE_P(Devices, CommentsRun, ::testing::Values("16F877A", "18F452"));

}  // namespace
