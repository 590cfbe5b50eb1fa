// ASM statements with "$+n" and "$-n" jumps, compiled from BASIC and run on
// the simulator: each jump lands where the assembler counts, every
// instruction of the chip by its size (bytes on the 18 series), whatever
// the passes insert between.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "symbol_loader.h"
#include "veldrano/compiler/statements/run_program_support.h"

namespace {

using veldrano::compiler::testing::RunProgramTo;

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

// A macro whose body places one nop: the two of its false IF are left out.
Lines IfMacro() { return {"ASM m MACRO", "ASM IF 0", "ASM nop", "ASM nop", "ASM ENDIF", "ASM nop", "ASM ENDM"}; }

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
    // Each escape in a table's string is one character: "a\"b" is three
    // words; "\x41\101\\\n" four, and $+0F lands on the tenth incf.
    {"escaped quote in a table 16F877A", "16F877A",
     {"ASM goto $+5", "ASM dt \"a\\\"b\"", "ASM incf cv,f", "ASM incf cv,f"}, 1},
    {"escaped quote in a table 18F452", "18F452",
     {"ASM goto $+0C", "ASM dt \"a\\\"b\"", "ASM incf cv,f", "ASM incf cv,f"}, 1},
    {"escaped codes in a table 16F877A", "16F877A",
     Join({{"ASM goto $+0F", "ASM dt \"\\x41\\101\\\\\\n\""}, Times(12, "ASM incf cv,f")}), 2},
    // DW and DATA pack a string two characters a word with a closing 0,
    // DE on the 18 series two a word: "abc" is two words; the jump lands on
    // the second incf.
    {"DW string 16F877A", "16F877A", {"ASM goto $+4", "ASM dw \"abc\"", "ASM incf cv,f", "ASM incf cv,f"}, 1},
    {"DATA string 18F452", "18F452", {"ASM goto $+0A", "ASM data \"abc\"", "ASM incf cv,f", "ASM incf cv,f"}, 1},
    {"DE string 18F452", "18F452", {"ASM goto $+0A", "ASM de \"abc\"", "ASM incf cv,f", "ASM incf cv,f"}, 1},
    // On the 14-bit cores each word of NEGF and ADDCF is an instruction:
    // the jump lands on the incf cv,f of the second, and cv counts 2.
    {"into the second word of NEGF", "16F877A", {"ASM goto $+2", "ASM negf cv,f", "ASM incf cv,f"}, 2},
    {"into the second word of ADDCF", "12F675", {"ASM goto $+2", "ASM addcf cv,f", "ASM incf cv,f"}, 2},
    // A macro of the program's own whose IF leaves one nop: the call is one
    // instruction, and the jump lands past both increments, or on the second.
    {"macro with a false IF 16F877A", "16F877A",
     Join({IfMacro(), {"ASM goto $+4", "ASM m"}, Times(2, "ASM incf cv,f")}), 0},
    {"macro with a false IF 16F628A", "16F628A",
     Join({IfMacro(), {"ASM goto $+4", "ASM m"}, Times(2, "ASM incf cv,f")}), 0},
    {"macro with a false IF 18F452", "18F452",
     Join({IfMacro(), {"ASM goto $+8", "ASM m"}, Times(2, "ASM incf cv,f")}), 1},
    {"macro with EXITM 16F877A", "16F877A",
     Join({{"ASM m2 MACRO", "ASM nop", "ASM EXITM", "ASM nop", "ASM ENDM", "ASM goto $+3", "ASM m2"},
           Times(2, "ASM incf cv,f")}),
     1},
};

TEST(RelativeJumpRun, AsmJumpLandsWhereTheAssemblerCounts) {
  for (const Jump& k : kJumps) {
    SCOPED_TRACE(k.name);
    Lines source = {"DIM cv AS BYTE", "DIM bv AS BYTE", "cv = .0"};
    source.insert(source.end(), k.asmLines.begin(), k.asmLines.end());
    source.insert(source.end(), {"done:", "GOTO done"});
    const qorsim::BasicProgram program = RunProgramTo("relative_jump_run", source, k.device, k.name, "LABEL_done");
    if (!program.sim) continue;
    qorsim::Simulator& sim = *program.sim;
    const qorsim::NameAddresses at = qorsim::CblockAddresses(program.asmLines);
    ASSERT_TRUE(at.count("cv"));
    EXPECT_EQ(sim.Read(at.at("cv")), k.cv);
  }
}

// Jumps of one word and jumps written with a blank or a comment, in a loop
// that raises cv once a pass: after many passes cv must still be rising,
// and the line that "$ +2" jumps over never runs (its register keeps its
// value). The comment forms are those of the ASM line: ' c, 'c, a quote glued to the
// operand and ; c.
struct LoopJump {
  const char* name;
  Lines loop;               // after the label "loop:", which cv = 0 precedes
  const char* skippedName;  // a variable the loop must leave alone, or ""
  uint32_t skippedAddress;  // or a register by address (0: none)
};

const LoopJump kLoopJumps[] = {
    {"$-1", {"ASM incf cv,f", "ASM goto $-1"}, "", 0},
    {"$-1 ' c", {"ASM incf cv,f", "ASM goto $-1 ' again"}, "", 0},
    {"$-1 'c", {"ASM incf cv,f", "ASM goto $-1 'again"}, "", 0},
    {"$-1 ; c", {"ASM incf cv,f", "ASM goto $-1 ; again"}, "", 0},
    {"$-1'c", {"ASM incf cv,f", "ASM goto $-1'again"}, "", 0},
    {"$+1", {"ASM incf cv,f", "ASM goto $+1", "GOTO loop"}, "", 0},
    {"$+1 ' c", {"ASM incf cv,f", "ASM goto $+1 ' on", "GOTO loop"}, "", 0},
    {"$+1 ; c", {"ASM incf cv,f", "ASM goto $+1 ; on", "GOTO loop"}, "", 0},
    {"$+1'c", {"ASM incf cv,f", "ASM goto $+1'on", "GOTO loop"}, "", 0},
    // The skipped line is on a register of another bank: its selection
    // goes in between, and the jump still passes over both.
    {"$ +2 over TRISB", {"ASM incf cv,f", "ASM goto $ +2", "ASM incf TRISB,f", "GOTO loop"}, "", 0x86},
    {"$ +2 ' c over TRISB", {"ASM incf cv,f", "ASM goto $ +2 ' over", "ASM incf TRISB,f", "GOTO loop"}, "", 0x86},
    {"$ +2 ; c", {"ASM incf cv,f", "ASM goto $ +2 ; over", "ASM incf bv,f", "GOTO loop"}, "bv", 0},
};

TEST(RelativeJumpRun, LoopCounterKeepsRisingWhateverTheJumpsForm) {
  for (const char* device : {"16F877A", "16F84A"}) {
    for (const LoopJump& k : kLoopJumps) {
      SCOPED_TRACE(std::string(device) + " " + k.name);
      Lines source = {"DIM cv AS BYTE", "DIM bv AS BYTE", "cv = .0", "bv = .0", "loop:"};
      source.insert(source.end(), k.loop.begin(), k.loop.end());
      source.insert(source.end(), {"done:", "GOTO done"});
      const qorsim::BasicProgram program = RunProgramTo("relative_jump_run", source, device,
                                                        "loop" + std::to_string(&k - kLoopJumps), "LABEL_loop");
      if (!program.sim) continue;
      qorsim::Simulator& sim = *program.sim;
      const qorsim::NameAddresses at = qorsim::CblockAddresses(program.asmLines);
      ASSERT_TRUE(at.count("cv"));
      const uint32_t watched = k.skippedAddress != 0 ? k.skippedAddress : (*k.skippedName ? at.at(k.skippedName) : 0);
      const unsigned before = watched != 0 ? sim.Read(watched) : 0;
      // A pass takes at most a dozen cycles: some 25 to 100 passes go by,
      // too few for cv to wrap round.
      sim.RunUntilCycle(sim.Cycles() + 300);
      EXPECT_GT(sim.Read(at.at("cv")), 5u);
      if (watched != 0) {
        EXPECT_EQ(sim.Read(watched), before) << "the line jumped over ran";
      }
    }
  }
}

}  // namespace
