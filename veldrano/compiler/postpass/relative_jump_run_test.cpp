// ASM statements with "$+n" and "$-n" jumps, compiled from BASIC and run on
// the simulator: each jump lands where the assembler counts, every
// instruction of the chip by its size (bytes on the 18 series), whatever
// the passes insert between.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "basic_program.h"
#include "sim_error.h"
#include "symbol_loader.h"

namespace {

using Lines = std::vector<std::string>;

struct Jump {
  const char* name;
  const char* device;
  Lines asmLines;  // after cv = 0
  unsigned cv;     // what the program leaves in cv
};

Lines Times(int n, const std::string& line) { return Lines(static_cast<std::size_t>(n), line); }

Lines Join(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const Jump kJumps[] = {
    // goto takes 4 bytes: $+6 is the second incf.
    {"bytes on the 18 series", "18F452", Join({{"ASM goto $+6"}, Times(7, "ASM incf cv,f")}), 6},
    // movfw is an instruction like any other.
    {"movfw counted", "16F877A", {"ASM goto $+2", "ASM movfw bv", "ASM incf cv,f", "ASM incf cv,f"}, 2},
    // mullw, movlb and the two-word lfsr counted by their bytes; 0E is hexadecimal.
    {"every 18-series instruction", "18F452",
     Join({{"ASM goto $+0E", "ASM mullw 3", "ASM movlb 0", "ASM lfsr 0,0"}, Times(3, "ASM incf cv,f")}), 2},
    {"a decimal distance", "18F452", Join({{"ASM goto $+.12"}, Times(7, "ASM incf cv,f")}), 3},
    // Backward over a skip: the loop ends when cv reaches 4.
    {"backward 16F877A", "16F877A", {"ASM incf cv,f", "ASM btfss cv,2", "ASM goto $-2"}, 4},
    {"backward 18F452", "18F452", {"ASM incf cv,f", "ASM btfss cv,2", "ASM goto $-4"}, 4},
};

TEST(RelativeJumpRun, AsmJumpLandsWhereTheAssemblerCounts) {
  for (const Jump& k : kJumps) {
    SCOPED_TRACE(k.name);
    Lines source = {"DIM cv AS BYTE", "DIM bv AS BYTE", "cv = .0"};
    source.insert(source.end(), k.asmLines.begin(), k.asmLines.end());
    source.insert(source.end(), {"done:", "GOTO done"});
    const std::filesystem::path folder = std::filesystem::path(VELDRANO_BINARY_DIR) / "relative_jump_run" / k.name;
    qorsim::BasicProgram program;
    try {
      program = qorsim::RunBasicProgramTo(source, k.device, folder, "LABEL_done", 100000);
    } catch (const qorsim::SimError& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    qorsim::Simulator& sim = *program.sim;
    const qorsim::NameAddresses at = qorsim::CblockAddresses(program.asmLines);
    ASSERT_TRUE(at.count("cv"));
    EXPECT_EQ(sim.Read(at.at("cv")), k.cv);
  }
}

}  // namespace
