// A BASIC line after ASM lines that change the data bank, compiled from BASIC
// and run on the simulator: the store after them reaches its own variable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "symbol_loader.h"
#include "veldrano/compiler/statements/run_program_support.h"

namespace {

using veldrano::compiler::testing::RunProgramTo;

using Lines = std::vector<std::string>;

struct BankChange {
  const char* name;
  const char* device;
  Lines asmLines;  // between the two stores
};

bool Qor18(const std::string& device) { return device.rfind("18", 0) == 0; }

// Each form writes the bank register: a whole-register or destination write,
// a bank bit by number or by name, the 18-series BSR.
const BankChange kChanges[] = {
    {"iorwf 16F877A", "16F877A", {"ASM movlw 0x20", "ASM iorwf STATUS,1"}},
    {"iorwf 16F628A", "16F628A", {"ASM movlw 0x20", "ASM iorwf STATUS,1"}},
    {"iorwf without destination", "16F877A", {"ASM movlw 0x20", "ASM iorwf STATUS"}},
    {"bsf 16F877A", "16F877A", {"ASM bsf STATUS,5"}},
    {"bsf 16F628A", "16F628A", {"ASM bsf STATUS,5"}},
    {"bsf RP0", "16F628A", {"ASM bsf STATUS,RP0"}},
    {"BANKSEL", "16F877A", {"ASM BANKSEL TRISB"}},
    {"movlb 18F452", "18F452", {"ASM movlb 1"}},
    {"movwf BSR 18F452", "18F452", {"ASM movlw 2", "ASM movwf BSR"}},
    // STATUS and BSR by address.
    {"bsf 3,5", "16F877A", {"ASM bsf 3,5"}},
    {"bsf 0x03,5", "16F628A", {"ASM bsf 0x03,5"}},
    {"movwf 3", "16F877A", {"ASM movlw 0x20", "ASM movwf 3"}},
    {"xorwf 0x83,f", "16F877A", {"ASM movlw 0x20", "ASM xorwf 0x83,f"}},
    {"iorwf STATUS,.1", "16F877A", {"ASM movlw 0x20", "ASM iorwf STATUS,.1"}},
    {"movwf 0xFE0", "18F452", {"ASM movlw 2", "ASM movwf 0xFE0"}},
    {"movff WREG,0xFE0", "18F452", {"ASM movlw 2", "ASM movff WREG,0xFE0"}},
};

TEST(BankAfterAsmRun, StoreAfterAnAsmBankChangeSelectsItsOwnBank) {
  for (const BankChange& k : kChanges) {
    SCOPED_TRACE(k.name);
    // On the 18-series the array stands past the access RAM, in bank 0.
    Lines source = {"DIM x(4) AS BYTE", "x(3) = .1"};
    if (Qor18(k.device)) source.insert(source.begin(), "DIM pad(.140) AS BYTE");
    source.insert(source.end(), k.asmLines.begin(), k.asmLines.end());
    source.insert(source.end(), {"x(3) = .5", "done:", "GOTO done"});
    const qorsim::BasicProgram program = RunProgramTo("bank_after_asm_run", source, k.device, k.name, "LABEL_done");
    if (!program.sim) continue;
    qorsim::Simulator& sim = *program.sim;
    const qorsim::NameAddresses at = qorsim::CblockAddresses(program.asmLines);
    ASSERT_TRUE(at.count("x"));
    ASSERT_LT(at.at("x") + 3, Qor18(k.device) ? 0x100u : 0x70u) << "x outside bank 0";
    if (Qor18(k.device)) {
      ASSERT_GE(at.at("x"), 0x80u) << "x in the access RAM";
    }
    EXPECT_EQ(sim.Read(at.at("x") + 3), 5u);
  }
}

// Twenty-four BYTE variables, the last at 0x2D of bank 0; the ASM line sets
// RP0 by STATUS's address: the second store still reaches bank 0, not 0xAD.
TEST(BankAfterAsmRun, BankBitSetByStatusAddressIsSelectedBack) {
  Lines source;
  for (int k = 1; k <= 24; ++k) source.push_back("DIM v" + std::to_string(k) + " AS BYTE");
  source.insert(source.end(), {"v24 = .1", "ASM bsf 3,5", "v24 = .2", "done:", "GOTO done"});
  const qorsim::BasicProgram program = RunProgramTo("bank_after_asm_run", source, "16F877A", "v24", "LABEL_done");
  ASSERT_TRUE(program.sim);
  qorsim::Simulator& sim = *program.sim;
  const qorsim::NameAddresses at = qorsim::CblockAddresses(program.asmLines);
  ASSERT_TRUE(at.count("v24"));
  ASSERT_LT(at.at("v24"), 0x70u);
  EXPECT_EQ(sim.Read(at.at("v24")), 2u);
  EXPECT_EQ(sim.Read(at.at("v24") + 0x80), 0u);
}

}  // namespace
