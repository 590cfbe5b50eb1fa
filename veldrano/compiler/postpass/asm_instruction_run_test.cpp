// ASM lines that the passes must read as the chip does, compiled from BASIC
// and run on the simulator: every skip of the core before an instruction on
// a variable of another bank, rcall, movfw, a movlb in hexadecimal, and the
// comment of the line, glued to the operand or after tabs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "symbol_loader.h"
#include "veldrano/compiler/statements/run_program_support.h"

namespace {

using veldrano::compiler::testing::RunProgramTo;

using Lines = std::vector<std::string>;

struct AsmCase {
  const char* name;
  const char* device;
  Lines lines;        // after the variables are set: va = 3, arr(3) = 1, pad(1) = 0
  const char* result;  // the byte read afterwards: "arr3" for arr(3), or "va"
  unsigned value;
};

// va sits in the RAM every bank reaches (the access RAM on the 18 series),
// arr in bank 1; pad(1) = 0 leaves bank 0 selected on 16F877A. W is 3.
const AsmCase kCases[] = {
    // The skip tests va (3) against W (3); taken, arr(3) keeps its 1.
    {"cpfseq", "18F452", {"ASM movlw 3", "ASM cpfseq va", "ASM movwf arr+3"}, "arr3", 1},
    {"cpfsgt", "18F452", {"ASM movlw 3", "ASM cpfsgt va", "ASM movwf arr+3"}, "arr3", 3},
    {"cpfslt", "18F452", {"ASM movlw 3", "ASM cpfslt va", "ASM movwf arr+3"}, "arr3", 3},
    {"tstfsz", "18F452", {"ASM movlw 3", "ASM tstfsz va", "ASM movwf arr+3"}, "arr3", 3},
    {"dcfsnz", "18F452", {"ASM movlw 3", "ASM dcfsnz va,f", "ASM movwf arr+3"}, "arr3", 1},
    {"infsnz", "18F452", {"ASM movlw 3", "ASM infsnz va,f", "ASM movwf arr+3"}, "arr3", 1},
    {"btfss 18F452", "18F452", {"ASM movlw 3", "ASM btfss va,0", "ASM movwf arr+3"}, "arr3", 1},
    {"decfsz 18F452", "18F452", {"ASM movlw 3", "ASM decfsz va,f", "ASM movwf arr+3"}, "arr3", 3},
    {"btfss 16F877A", "16F877A", {"ASM movlw 3", "ASM btfss va,0", "ASM movwf arr+3"}, "arr3", 1},
    {"btfsc 16F877A", "16F877A", {"ASM movlw 3", "ASM btfsc va,1", "ASM movwf arr+3"}, "arr3", 3},
    {"decfsz 16F877A", "16F877A", {"ASM movlw 3", "ASM decfsz va,f", "ASM movwf arr+3"}, "arr3", 3},
    {"incfsz 16F877A", "16F877A", {"ASM movlw 3", "ASM incfsz va,f", "ASM movwf arr+3"}, "arr3", 3},
    // A subroutine that changes the bank: the store after the call selects
    // its bank again, though the store before it selected the same.
    {"rcall", "18F452", {"arr(3) = .2", "ASM rcall LABEL_sub", "arr(3) = .5"}, "arr3", 5},
    {"call 18F452", "18F452", {"arr(3) = .2", "ASM call LABEL_sub", "arr(3) = .5"}, "arr3", 5},
    {"call 16F877A", "16F877A", {"arr(3) = .2", "ASM call LABEL_sub", "arr(3) = .5"}, "arr3", 5},
    // movfw reads arr(3) from bank 1.
    {"movfw", "16F877A", {"ASM movfw arr+3", "ASM movwf va"}, "va", 1},
    // movlb 0Ah selects bank 10; the store after it selects its own.
    {"movlb 0Ah", "18F452", {"ASM movlb 0Ah", "ASM movff BSR,va", "arr(3) = .5"}, "va", 10},
    {"movlb 0Ah then a store", "18F452", {"ASM movlb 0Ah", "arr(3) = .5"}, "arr3", 5},
    // A comment glued to the operand ends it; a character constant does not.
    {"glued comment 16F877A", "16F877A", {"ASM movlw 7'seven", "ASM movwf va"}, "va", 7},
    {"glued comment 18F452", "18F452", {"ASM movlw 7'seven", "ASM movwf va"}, "va", 7},
    {"character then comment", "16F877A", {"ASM movlw 'A''letter", "ASM movwf va"}, "va", 0x41},
    {"tabs and comment", "16F877A", {"ASM\tmovlw\t9 ' nine", "ASM\tmovwf\tva\t'c"}, "va", 9},
    {"tabs 18F452", "18F452", {"ASM\tmovlw\t9'nine", "ASM\tmovwf\tva"}, "va", 9},
};

bool Qor18(const std::string& device) { return device.rfind("18", 0) == 0; }

TEST(AsmInstructionRun, AsmLinesRunAsTheChipReadsThem) {
  for (const AsmCase& k : kCases) {
    SCOPED_TRACE(k.name);
    // On the 18 series the scalars go to the access RAM and an array of 250
    // to bank 1; on 16F877A pad fills bank 0 and arr goes to bank 1.
    Lines source = {"DIM va AS BYTE"};
    if (Qor18(k.device)) source.insert(source.end(), {"DIM arr(.250) AS BYTE", "DIM pad(.4) AS BYTE"});
    else source.insert(source.end(), {"DIM pad(.70) AS BYTE", "DIM arr(.40) AS BYTE"});
    source.insert(source.end(), {"va = .3", "arr(3) = .1", "pad(1) = .0"});
    source.insert(source.end(), k.lines.begin(), k.lines.end());
    source.insert(source.end(), {"done:", "GOTO done", "sub:", Qor18(k.device) ? "ASM movlb 2" : "ASM bcf STATUS,RP0",
                                 "RETURN"});
    const qorsim::BasicProgram program = RunProgramTo("asm_instruction_run", source, k.device, k.name, "LABEL_done");
    if (!program.sim) continue;
    qorsim::Simulator& sim = *program.sim;
    const qorsim::NameAddresses at = qorsim::CblockAddresses(program.asmLines);
    ASSERT_TRUE(at.count("arr") && at.count("va"));
    ASSERT_GE(at.at("arr"), Qor18(k.device) ? 0x100u : 0xA0u) << "arr outside bank 1";
    ASSERT_LT(at.at("arr"), Qor18(k.device) ? 0x200u : 0x100u) << "arr outside bank 1";
    const uint32_t read = std::string(k.result) == "va" ? at.at("va") : at.at("arr") + 3;
    EXPECT_EQ(sim.Read(read), k.value);
  }
}

}  // namespace
