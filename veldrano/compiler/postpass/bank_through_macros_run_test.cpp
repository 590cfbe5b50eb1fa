// Statements on a variable of one bank right after a write to another bank,
// compiled from BASIC and run on the simulator: the rotates (macros of the
// program head on the 18 series), NOT, INC, DEC and the bit statements reach
// their own element or scalar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "symbol_loader.h"
#include "veldrano/compiler/statements/run_program_support.h"

namespace {

using veldrano::compiler::testing::RunProgramTo;

using Lines = std::vector<std::string>;

bool Qor18(const std::string& device) { return device.rfind("18", 0) == 0; }

uint32_t At(const qorsim::NameAddresses& at, const std::string& name) {
  EXPECT_TRUE(at.count(name)) << name;
  return at.count(name) ? at.at(name) : 0;
}

// el and fa (its bytes fa_REG) stand in bank 0 above the access RAM (past the shared RAM on
// 16F877A), big in bank 1. The fillers take the RAM every bank reaches, so
// the scalars s0..s5 and the bit fl stand in bank 0 as well. Each statement
// follows a write of big(k).
struct Operation {
  const char* statement;
  const char* variable;  // the byte read afterwards
  unsigned value;
};

const Operation kOperations[] = {
    {"ROTATE el(0) LEFT", "el+0", 10}, {"ROTATE el(1) RIGHT", "el+1", 2}, {"NOT el(2)", "el+2", 0xFA},
    {"INC el(3)", "el+3", 6},          {"DEC el(4)", "el+4", 4},          {"ON fa(9)", "fa_REG+1", 0x12},
    {"TOGGLE fa(12)", "fa_REG+1", 0x12},   {"ROTATE s0 LEFT", "s0", 10},      {"ROTATE s1 RIGHT", "s1", 2},
    {"NOT s2", "s2", 0xFA},            {"INC s3", "s3", 6},               {"DEC s4", "s4", 4},
    {"ON sb", "s5", 6},                {"OFF s5b0", "s5", 6},        {"TOGGLE fl", "fl", 1},
};

TEST(BankThroughMacrosRun, StatementsAfterAWriteToAnotherBankReachTheirVariable) {
  for (const char* device : {"18F452", "16F877A"}) {
    SCOPED_TRACE(device);
    const bool qor18 = Qor18(device);
    Lines source = {"DIM el(4) AS BYTE", qor18 ? "DIM big(.199) AS BYTE" : "DIM big(.79) AS BYTE",
                    "DIM fa(15) AS BIT"};
    for (int k = 0; k < (qor18 ? 140 : 16); ++k) source.push_back("DIM f" + std::to_string(k) + " AS BYTE");
    for (int k = 0; k <= 5; ++k) source.push_back("DIM s" + std::to_string(k) + " AS BYTE");
    source.insert(source.end(), {"DIM fl AS BIT", "DIM sb AS s5 1", "DIM s5b0 AS s5 0"});
    for (int k = 0; k <= 4; ++k) {
      source.push_back("el(" + std::to_string(k) + ") = .5");
      source.push_back("s" + std::to_string(k) + " = .5");
    }
    source.insert(source.end(), {"s5 = .5", "ON fa(4)"});
    const std::string other = qor18 ? "big(.150) = .1" : "big(.70) = .1";
    for (const Operation& op : kOperations) {
      source.push_back(other);
      source.push_back(op.statement);
    }
    source.insert(source.end(), {"done:", "GOTO done"});
    const qorsim::BasicProgram program = RunProgramTo("bank_through_macros_run", source, device, "ops", "LABEL_done");
    if (!program.sim) continue;
    qorsim::Simulator& sim = *program.sim;
    const qorsim::NameAddresses at = qorsim::CblockAddresses(program.asmLines);
    const uint32_t bank0 = qor18 ? 0x80 : 0x20;
    const uint32_t bank0End = qor18 ? 0x100 : 0x70;
    const std::optional<qorsim::BitPlace> fl = qorsim::DefinedBit(program.asmLines, "fl");
    ASSERT_TRUE(fl.has_value());
    for (const char* name : {"el", "fa_REG", "s0", "s5", "fl"}) {
      const uint32_t address = std::string(name) == "fl" ? fl->address : At(at, name);
      EXPECT_GE(address, bank0) << name << " in RAM every bank reaches";
      EXPECT_LT(address, bank0End) << name << " outside bank 0";
    }
    EXPECT_GE(At(at, "big"), qor18 ? 0x100u : 0xA0u) << "big outside bank 1";
    for (const Operation& op : kOperations) {
      const std::string v = op.variable;
      const std::size_t plus = v.find('+');
      if (v == "fl") {
        EXPECT_EQ((sim.Read(fl->address) >> fl->bit) & 1, 1) << op.statement;
        continue;
      }
      const uint32_t address = At(at, v.substr(0, plus)) + (plus == std::string::npos ? 0 : std::stoul(v.substr(plus + 1)));
      EXPECT_EQ(sim.Read(address), op.value) << op.statement;
    }
  }
}

// A one-element array in bank 0, a large array in bank 1 written last: the
// rotate of the element selects bank 0 again.
TEST(BankThroughMacrosRun, RotateOfAnElementAfterAnArrayInAnotherBank) {
  const Lines source = {"DIM a(1) AS BYTE", "DIM big(200) AS BYTE", "DIM r AS BYTE", "a(0) = .1", "big(150) = .1",
                        "ROTATE a(0) LEFT", "r = a(0)", "done:", "GOTO done"};
  const qorsim::BasicProgram program = RunProgramTo("bank_through_macros_run", source, "18F452", "rotate", "LABEL_done");
  ASSERT_TRUE(program.sim);
  const qorsim::NameAddresses at = qorsim::CblockAddresses(program.asmLines);
  EXPECT_EQ(program.sim->Read(At(at, "r")), 2u);
}

// A rotate of a scalar of the access RAM between the writes of an element:
// the program check follows the bank through the rotate's macro.
TEST(BankThroughMacrosRun, ElementAfterARotateOfAnAccessScalar) {
  const Lines source = {"DIM big(120) AS BYTE", "DIM ab(3) AS BYTE", "DIM vb AS BYTE", "vb = .3", "ab(0) = .1",
                        "ROTATE vb LEFT", "INC ab(1)", "done:", "GOTO done"};
  for (const char* device : {"18F452", "18F4550"}) {
    SCOPED_TRACE(device);
    const qorsim::BasicProgram program = RunProgramTo("bank_through_macros_run", source, device, "access", "LABEL_done");
    if (!program.sim) continue;
    const qorsim::NameAddresses at = qorsim::CblockAddresses(program.asmLines);
    EXPECT_EQ(program.sim->Read(At(at, "ab")), 1u);
    EXPECT_EQ(program.sim->Read(At(at, "ab") + 1), 1u);
    EXPECT_EQ(program.sim->Read(At(at, "vb")), 6u);
  }
}

}  // namespace
