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

}  // namespace
