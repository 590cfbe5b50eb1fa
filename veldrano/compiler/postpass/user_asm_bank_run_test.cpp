// The user's own ASM lines, compiled from BASIC and run on the simulator: a
// run of them that selects its own bank reaches registers by address and by
// name with the bank the user selected; an 18-series line with its access
// operand written stays as written; the BASIC line after the run selects its
// own bank again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "symbol_loader.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/statements/run_program_support.h"

namespace {

using veldrano::compiler::testing::BuildRunProgram;
using veldrano::compiler::testing::RunProgramTo;

using Lines = std::vector<std::string>;

uint32_t At(const qorsim::NameAddresses& at, const std::string& name) {
  EXPECT_TRUE(at.count(name)) << name;
  return at.count(name) ? at.at(name) : 0;
}

// Bank 1 by the user's own RP0, then INTCON and STATUS (every bank reaches
// them), TRISB by address, TRISA by name and FSR; x after the run is written
// in its own bank.
TEST(UserAsmBankRun, FourteenBitRunKeepsTheBankTheUserSelected) {
  const Lines source = {"DIM pad(.40) AS BYTE", "DIM x AS BYTE", "pad(.39) = .1", "x = .1",
                        "ASM bsf STATUS,RP0",   "ASM bcf INTCON,T0IF", "ASM movlw 0xF0",
                        "ASM movwf 0x86",       "ASM movlw 0x0F",      "ASM movwf TRISA",
                        "ASM movlw 0x5A",       "ASM movwf FSR",       "ASM bsf STATUS,C",
                        "ASM bcf STATUS,RP0",   "x = .7",              "pad(.38) = .9",
                        "done:",                "GOTO done"};
  for (const char* device : {"16F877A", "16F628A", "16F84A"}) {
    SCOPED_TRACE(device);
    const qorsim::BasicProgram program = RunProgramTo("user_asm_bank_run", source, device, "rp0", "LABEL_done");
    if (!program.sim) continue;
    qorsim::Simulator& sim = *program.sim;
    const qorsim::NameAddresses at = qorsim::CblockAddresses(program.asmLines);
    EXPECT_EQ(sim.Read(0x86), 0xF0u) << "TRISB";
    EXPECT_EQ(sim.Read(0x85) & 0x0F, 0x0Fu) << "TRISA";
    EXPECT_EQ(sim.Read(0x04), 0x5Au) << "FSR";
    EXPECT_EQ(sim.Read(At(at, "x")), 7u);
    EXPECT_EQ(sim.Read(At(at, "pad") + 38), 9u);
    // No selection of the compiler's stands between the user's lines.
    const auto first = std::find_if(program.asmLines.begin(), program.asmLines.end(),
                                    [](const std::string& l) { return l.find("bsf\t\tSTATUS,RP0") != std::string::npos; });
    ASSERT_NE(first, program.asmLines.end());
    for (auto it = first; it != program.asmLines.end() && it->find("bcf\t\tSTATUS,RP0") == std::string::npos; ++it)
      EXPECT_EQ(vb::UCase(*it).find("BANKSEL"), std::string::npos) << *it;
  }
}

// BSR 1 by the user's movlb: INTCON and FSR0L are of the access bank, 0x10
// with the access operand 1 is 0x110, big+5 by name is in bank 1.
TEST(UserAsmBankRun, EighteenSeriesRunKeepsTheBankTheUserSelected) {
  const Lines source = {"DIM big(.200) AS BYTE", "DIM x AS BYTE",  "big(.3) = .1",      "x = .1",
                        "ASM movlb 1",           "ASM bcf INTCON,INT0IF", "ASM setf 0x10,1", "ASM movlw 0x3C",
                        "ASM movwf FSR0L",       "ASM movwf big+5", "ASM bsf STATUS,C",  "x = .7",
                        "done:",                 "GOTO done"};
  const qorsim::BasicProgram program = RunProgramTo("user_asm_bank_run", source, "18F452", "movlb", "LABEL_done");
  ASSERT_TRUE(program.sim);
  qorsim::Simulator& sim = *program.sim;
  const qorsim::NameAddresses at = qorsim::CblockAddresses(program.asmLines);
  ASSERT_GE(At(at, "big"), 0x100u);
  ASSERT_LT(At(at, "big") + 5, 0x200u);
  EXPECT_EQ(sim.Read(0x110), 0xFFu);
  EXPECT_EQ(sim.Read(0xFE9), 0x3Cu) << "FSR0L";
  EXPECT_EQ(sim.Read(At(at, "big") + 5), 0x3Cu);
  EXPECT_EQ(sim.Read(At(at, "x")), 7u);
}

// After the user's bank write the line keeps its own access operand: the
// line stands in the program as written and the program runs.
TEST(UserAsmBankRun, AccessOperandAsWrittenAfterTheUsersBankWrite) {
  struct Case {
    const char* line;
    const char* written;  // the generated line's operands
    unsigned x;           // x afterwards (x = 5 before)
  };
  const Case kCases[] = {
      {"tstfsz x,1", "x,1", 5},   {"movwf PORTB,0", "PORTB,0", 5}, {"clrf x,ACCESS", "x,ACCESS", 0},
      {"setf x,BANKED", "x,BANKED", 0xFF}, {"cpfseq x,1", "x,1", 5}, {"movf x,0,1", "x,0,1", 5},
      {"btg x,0,1", "x,0,1", 4},
  };
  for (const char* select : {"ASM movlb 0", "ASM BANKSEL x"}) {
    for (const Case& k : kCases) {
      SCOPED_TRACE(std::string(select) + " / " + k.line);
      const Lines source = {"DIM big(.200) AS BYTE", "DIM x AS BYTE", "big(.3) = .1", "x = .5", select,
                            std::string("ASM ") + k.line, "ASM nop", "done:", "GOTO done"};
      const qorsim::BasicProgram program = RunProgramTo("user_asm_bank_run", source, "18F452", "access", "LABEL_done");
      if (!program.sim) continue;
      const std::string mnemonic = std::string(k.line).substr(0, std::string(k.line).find(' '));
      const auto line = std::find_if(program.asmLines.begin(), program.asmLines.end(), [&](const std::string& l) {
        const std::string code = l.substr(0, l.find(';'));
        return code.find(mnemonic) != std::string::npos && code.find(k.written) != std::string::npos;
      });
      ASSERT_NE(line, program.asmLines.end());
      EXPECT_EQ(line->substr(line->find(k.written)), k.written) << *line;
      const qorsim::NameAddresses at = qorsim::CblockAddresses(program.asmLines);
      EXPECT_EQ(program.sim->Read(At(at, "x")), k.x);
    }
  }
}

// Every file instruction of the 18 series with its access operand written,
// after movlb and after BANKSEL: each line stands as written and the program
// assembles.
TEST(UserAsmBankRun, EveryEighteenSeriesFileInstructionKeepsItsAccessOperand) {
  const char* const kLines[] = {
      "addwf x,1,1",  "addwfc x,0,0", "andwf x,1,BANKED", "clrf x,1",       "comf x,1,ACCESS", "cpfseq x,1",
      "cpfsgt x,0",   "cpfslt x,1",   "decf x,1,1",       "decfsz x,1,1",   "dcfsnz x,1,0",    "incf x,1,1",
      "incfsz x,1,1", "infsnz x,1,1", "iorwf x,0,1",      "movf x,0,1",     "movwf x,1",       "mulwf x,1",
      "negf x,1",     "rlcf x,1,1",   "rlncf x,1,1",      "rrcf x,1,1",     "rrncf x,1,1",     "setf x,BANKED",
      "subfwb x,0,1", "subwf x,0,1",  "subwfb x,0,1",     "swapf x,1,1",    "tstfsz x,1",      "xorwf x,0,1",
      "bcf x,0,1",    "bsf x,0,1",    "btfsc x,0,1",      "btfss x,0,1",    "btg x,0,1",       "movwf PORTB,0",
  };
  for (const char* select : {"ASM movlb 0", "ASM BANKSEL x"}) {
    SCOPED_TRACE(select);
    Lines source = {"DIM big(.200) AS BYTE", "DIM x AS BYTE", "big(.3) = .1", "x = .5"};
    for (const char* line : kLines) {
      source.push_back(select);
      source.push_back(std::string("ASM ") + line);
      source.push_back("ASM nop");
    }
    const qorsim::BasicProgram program = BuildRunProgram("user_asm_bank_run", source, "18F452", "every");
    if (!program.sim) continue;
    for (const char* written : kLines) {
      const std::string text = written;
      const std::string mnemonic = text.substr(0, text.find(' '));
      const std::string operands = text.substr(text.find(' ') + 1);
      const bool found = std::any_of(program.asmLines.begin(), program.asmLines.end(), [&](const std::string& l) {
        const std::string code = l.substr(0, l.find(';'));
        const std::size_t at = code.find(mnemonic);
        return at != std::string::npos && code.size() >= operands.size() &&
               code.compare(code.size() - operands.size(), operands.size(), operands) == 0 &&
               code.find(',' + operands) == std::string::npos;
      });
      EXPECT_TRUE(found) << written;
    }
  }
}

// The BASIC line after a run of ASM lines that changes BSR selects its own
// bank: a bit of an array in a FOR after movlb, an element after a skip
// over a write of BSR.
TEST(UserAsmBankRun, BasicLineAfterTheRunSelectsItsBank) {
  {
    const Lines source = {"DIM big(.150) AS BYTE", "DIM fa(15) AS BIT", "DIM i AS BYTE", "FOR i = .1 TO .3",
                          "ASM movlb .5",          "ON fa(14)",         "NEXT i",        "done:",
                          "GOTO done"};
    const qorsim::BasicProgram program = RunProgramTo("user_asm_bank_run", source, "18F452", "for", "LABEL_done");
    if (program.sim) {
      const qorsim::NameAddresses at = qorsim::CblockAddresses(program.asmLines);
      EXPECT_EQ(program.sim->Read(At(at, "fa_REG") + 1) & 0x40, 0x40u);
    }
  }
  {
    const Lines source = {"DIM big(.120) AS BYTE", "DIM ab(3) AS BYTE", "DIM vb3 AS BYTE", "DIM r AS BYTE",
                          "ab(2) = .4",            "vb3 = .4",           "ASM movlw 2",     "ASM btfsc vb3,2",
                          "ASM movwf BSR",         "IF ab(2) = .4 THEN", "r = .1",          "END IF",
                          "done:",                 "GOTO done"};
    const qorsim::BasicProgram program = RunProgramTo("user_asm_bank_run", source, "18F452", "skip", "LABEL_done");
    if (program.sim) {
      const qorsim::NameAddresses at = qorsim::CblockAddresses(program.asmLines);
      EXPECT_EQ(program.sim->Read(At(at, "r")), 1u);
    }
  }
}

// The user's lines inside a FOR loop after an array assignment and with an
// IF of two conditions after them: the access-bank increment stands as
// written, the bit after the user's movlb selects its own bank.
TEST(UserAsmBankRun, RunInsideLoopBesideArraysAndConditions) {
  const Lines source = {"DIM vb2 AS BYTE",  "DIM ab(2) AS BYTE", "DIM vw1 AS WORD",  "DIM fa(14) AS BIT",
                        "DIM ix AS BYTE",   "DIM ka1 AS BYTE",   "DIM vb1 AS BYTE",  "DIM vw0 AS WORD",
                        "vb1 = .9",         "ab(ix) = .255 IOR vw1",
                        "FOR ka1 = .255 TO .0", "ASM incf vb2,1", "ASM movlb .5", "ON fa(14)",
                        "IF ka1 <= 0xff AND vb2 => ix THEN vb1 = .0", "NEXT", "done:", "GOTO done"};
  const qorsim::BasicProgram program = RunProgramTo("user_asm_bank_run", source, "18F452", "loop", "LABEL_done");
  ASSERT_TRUE(program.sim);
  const qorsim::NameAddresses at = qorsim::CblockAddresses(program.asmLines);
  qorsim::Simulator& sim = *program.sim;
  EXPECT_EQ(sim.Read(At(at, "ab")), 0xFFu);
  EXPECT_EQ(sim.Read(At(at, "fa_REG") + 1) & 0x40, 0x40u);
  EXPECT_EQ(sim.Read(At(at, "vb1")), 0u);
  EXPECT_NE(sim.Read(At(at, "vb2")), 0u);
  for (const std::string& l : program.asmLines) {
    const std::string code = l.substr(0, l.find(';'));
    EXPECT_EQ(code.find("BANKSEL vb2"), std::string::npos) << l;
    EXPECT_EQ(code.find("vb2,1,1"), std::string::npos) << l;
  }
}

// A run that increments an access-bank x and selects bank 5 itself, in and
// around each block statement, beside array and bit lines of bank 1: x is
// reached as written (no selection of the compiler's for it), and each
// BASIC line after the run selects its own bank.
TEST(UserAsmBankRun, RunsAroundBlockStatements) {
  struct Case {
    const char* name;
    Lines body;
    unsigned x, r, ab0;
  };
  const std::vector<Case> kCases = {
      {"for", {"ab(ix) = .7", "FOR cnt = .1 TO .3", "RUN", "ON fa(14)",
               "IF cnt <= .3 AND x => ix THEN r = r + .1", "NEXT"}, 3, 3, 7},
      {"if_block", {"IF ix = .0 THEN", "RUN", "ON fa(14)", "END IF", "IF ix <> .0 THEN", "r = .9", "END IF",
                    "r = r + .1"}, 1, 1, 0},
      {"if_passed_over", {"IF ix = .1 THEN", "RUN", "END IF", "ON fa(14)", "r = .4"}, 0, 4, 0},
      {"do_loop", {"DO", "RUN", "ab(ix) = x", "INC cnt", "LOOP UNTIL cnt = .4", "ON fa(14)"}, 4, 0, 4},
      {"select", {"SELECT CASE ix", "CASE IS = .0", "RUN", "ON fa(14)", "r = .2", "CASE ELSE", "r = .9", "END SELECT"},
       1, 2, 0},
      {"before_if", {"ab(ix) = .3", "RUN", "IF ab(ix) = .3 AND x => ix THEN", "ON fa(14)", "r = .5", "END IF"}, 1, 5, 3},
      {"after_label", {"again:", "RUN", "ON fa(14)", "INC cnt", "IF cnt < .3 THEN GOTO again", "r = cnt"}, 3, 3, 0},
      {"after_next", {"FOR cnt = .1 TO .2", "ab(ix) = cnt", "NEXT", "RUN", "ON fa(14)", "r = ab(ix)"}, 1, 2, 2},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    Lines source = {"DIM x AS BYTE", "DIM ix AS BYTE", "DIM cnt AS BYTE", "DIM big(.200) AS BYTE",
                    "DIM ab(2) AS BYTE", "DIM fa(14) AS BIT", "DIM r AS BYTE"};
    for (const std::string& line : k.body) {
      if (line != "RUN") source.push_back(line);
      else source.insert(source.end(), {"ASM incf x,1", "ASM movlb .5"});
    }
    source.insert(source.end(), {"done:", "GOTO done"});
    const qorsim::BasicProgram program = RunProgramTo("user_asm_bank_run", source, "18F452", k.name, "LABEL_done");
    if (!program.sim) continue;
    const qorsim::NameAddresses at = qorsim::CblockAddresses(program.asmLines);
    ASSERT_LT(At(at, "x"), 0x80u);
    ASSERT_GE(At(at, "fa_REG"), 0x80u);  // out of the access bank
    qorsim::Simulator& sim = *program.sim;
    EXPECT_EQ(sim.Read(At(at, "x")), k.x);
    EXPECT_EQ(sim.Read(At(at, "r")), k.r);
    EXPECT_EQ(sim.Read(At(at, "ab")), k.ab0);
    EXPECT_EQ(sim.Read(At(at, "fa_REG") + 1) & 0x40, 0x40u);
    for (const std::string& l : program.asmLines) {
      const std::string code = vb::UCase(l.substr(0, l.find(';')));
      EXPECT_EQ(code.find("BANKSEL X"), std::string::npos) << l;
      EXPECT_EQ(code.find("X,1,1"), std::string::npos) << l;
    }
  }
}

// The same runs on the 14-bit core: the user selects bank 0 for x and
// leaves bank 3 selected; each BASIC line after the run selects its own bank,
// bank 0 included.
TEST(UserAsmBankRun, FourteenBitRunsAroundBlockStatements) {
  struct Case {
    const char* name;
    Lines body;
    unsigned x, r, ab0;
  };
  const std::vector<Case> kCases = {
      {"for", {"\tab(ix) = .7", "FOR cnt = .1 TO .3\t' loop", "RUN", "\tON fa(14)",
               "\tIF cnt <= .3 AND x => ix THEN r = r + .1", "NEXT"}, 3, 3, 7},
      {"for_or", {"FOR cnt = 0x01 TO b'11'", "RUN", "IF cnt = .9 OR ab(ix) = .0 THEN r = r + .1", "ON fa(14)", "NEXT"},
       3, 3, 0},
      {"if_block", {"IF ix = .0 THEN", "RUN", "ON fa(14)", "END IF", "IF ix <> .0 THEN", "r = .9", "END IF",
                    "r = r + .1"}, 1, 1, 0},
      {"do_loop", {"DO", "RUN", "ab(ix) = x", "INC cnt", "LOOP UNTIL cnt = 0x4", "ON fa(14)"}, 4, 0, 4},
      {"select",
       {"SELECT CASE ix", "CASE IS = .0", "RUN", "ON fa(14)", "r = b'10'", "CASE ELSE", "r = .9", "END SELECT"},
       1, 2, 0},
      {"before_if", {"ab(ix) = .3", "RUN", "IF ab(ix) = 0x03 AND x => ix THEN", "ON fa(14)", "r = .5", "END IF"},
       1, 5, 3},
      {"after_label", {"again:", "RUN", "ON fa(14)", "INC cnt", "IF cnt < .3 THEN GOTO again", "r = cnt"}, 3, 3, 0},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    Lines source = {"DIM x AS BYTE", "DIM ix AS BYTE", "DIM cnt AS BYTE", "DIM big(.80) AS BYTE",
                    "DIM ab(2) AS BYTE", "DIM fa(14) AS BIT", "DIM r AS BYTE"};
    for (const std::string& line : k.body) {
      if (line != "RUN") source.push_back(line);
      else
        source.insert(source.end(), {"ASM bcf STATUS,RP0", "ASM bcf STATUS,RP1", "ASM incf x,1\t; x in bank 0",
                                     "ASM bsf STATUS,RP0", "ASM bsf STATUS,RP1"});
    }
    source.insert(source.end(), {"done:", "GOTO done"});
    const qorsim::BasicProgram program = RunProgramTo("user_asm_bank_run", source, "16F877A", k.name, "LABEL_done");
    if (!program.sim) continue;
    const qorsim::NameAddresses at = qorsim::CblockAddresses(program.asmLines);
    ASSERT_LT(At(at, "x"), 0x80u);
    qorsim::Simulator& sim = *program.sim;
    EXPECT_EQ(sim.Read(At(at, "x")), k.x);
    EXPECT_EQ(sim.Read(At(at, "r")), k.r);
    EXPECT_EQ(sim.Read(At(at, "ab")), k.ab0);
    EXPECT_EQ(sim.Read(At(at, "fa_REG") + 1) & 0x40, 0x40u);
  }
}

}  // namespace
