// Addition and subtraction with a WORD or LONG array element indexed by a
// variable, as either operand, compiled from BASIC and run on the simulator:
// the carry or borrow of each byte reaches the next one as it should.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "basic_program.h"
#include "sim_error.h"
#include "symbol_loader.h"
#include "tests/support/test_folder.h"

namespace {

using Lines = std::vector<std::string>;

struct Sums {
  const char* name;
  int bytes;
  Lines program;                                      // declarations, operands, statements
  std::vector<std::pair<const char*, uint32_t>> results;
};

// i = 1 and j = 0 index elements with and without a carry out of the low byte.
const Sums kSums[] = {
    {"Word",
     2,
     {"DIM wa(1) AS WORD", "DIM i AS BYTE", "DIM j AS BYTE", "DIM y AS WORD", "DIM v AS WORD", "DIM r1 AS WORD",
      "DIM r2 AS WORD", "DIM r3 AS WORD", "DIM r4 AS WORD", "DIM r5 AS WORD", "DIM r6 AS WORD", "i = .1", "j = .0",
      "wa(i) = 0x101", "wa(j) = 0x100", "y = 0x2FF", "v = 0x100", "r1 = y + wa(i)", "r2 = wa(i) + y",
      "r3 = y - wa(i)", "r4 = wa(i) - y", "r5 = v + wa(j)", "r6 = y - wa(j)"},
     {{"r1", 0x400}, {"r2", 0x400}, {"r3", 0x1FE}, {"r4", 0xFE02}, {"r5", 0x200}, {"r6", 0x1FF}}},
    {"Long",
     3,
     {"DIM la(1) AS LONG", "DIM i AS BYTE", "DIM j AS BYTE", "DIM y AS LONG", "DIM v AS LONG", "DIM r1 AS LONG",
      "DIM r2 AS LONG", "DIM r3 AS LONG", "DIM r4 AS LONG", "DIM r5 AS LONG", "i = .1", "j = .0",
      "la(i) = 0x10101", "la(j) = 0x10100", "y = 0x2FFFF", "v = 0x10100", "r1 = y + la(i)", "r2 = la(i) + y",
      "r3 = y - la(i)", "r4 = la(i) - y", "r5 = v + la(j)"},
     {{"r1", 0x40100}, {"r2", 0x40100}, {"r3", 0x1FEFE}, {"r4", 0xFE0102}, {"r5", 0x20200}}},
};

class ArrayOperandRun : public ::testing::TestWithParam<const char*> {};

TEST_P(ArrayOperandRun, AddAndSubtractCarryIntoTheHighBytes) {
  const std::string device = GetParam();
  for (const Sums& sums : kSums) {
    SCOPED_TRACE(sums.name);
    Lines source = sums.program;
    source.insert(source.end(), {"done:", "GOTO done"});
    const std::filesystem::path folder =
        veldrano::compiler::testing::TestFolder("array_operand_run") / device / sums.name;
    qorsim::BasicProgram program;
    try {
      program = qorsim::RunBasicProgramTo(source, device, folder, "LABEL_done", 100000);
    } catch (const qorsim::SimError& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    qorsim::Simulator& sim = *program.sim;
    const qorsim::NameAddresses at = qorsim::CblockAddresses(program.asmLines);
    for (const auto& [name, expected] : sums.results) {
      uint32_t value = 0;
      for (int k = 0; k < sums.bytes; ++k) value |= static_cast<uint32_t>(sim.Read(at.at(name) + k)) << (8 * k);
      EXPECT_EQ(value, expected) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, ArrayOperandRun, ::testing::Values("16F877A", "16F84A", "18F452"));

}  // namespace
