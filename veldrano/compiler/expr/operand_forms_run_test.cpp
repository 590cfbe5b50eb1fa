// Assignment forms compiled from BASIC, assembled with Halvoren and run on the
// simulator: a constant divisor wider than the program's widest variable, and
// one byte of a WORD or LONG as an operand of an operation.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "basic_program.h"
#include "sim_error.h"
#include "symbol_loader.h"
#include "tests/support/test_folder.h"

namespace {

using Lines = std::vector<std::string>;

// One statement into a result variable r<n>, and the value r<n> must hold.
struct Row {
  const char* statement;  // "%" stands for the result variable
  uint32_t expected;
};

// Declares the operands, r0.. of `resultType` for the rows, sets the operands,
// runs the rows to "done:" and compares each result.
void ExpectRows(const std::string& device, const Lines& declarations, const std::string& resultType,
                const Lines& setup, const std::vector<Row>& rows, const std::string& name) {
  SCOPED_TRACE(device + " " + name);
  Lines source = declarations;
  for (std::size_t i = 0; i < rows.size(); ++i) source.push_back("DIM r" + std::to_string(i) + " AS " + resultType);
  source.insert(source.end(), setup.begin(), setup.end());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::string line = rows[i].statement;
    line.replace(line.find('%'), 1, "r" + std::to_string(i));
    source.push_back(line);
  }
  source.insert(source.end(), {"done:", "GOTO done"});
  const int bytes = resultType == "LONG" ? 3 : resultType == "WORD" ? 2 : 1;
  try {
    const std::filesystem::path folder =
        veldrano::compiler::testing::TestFolder("operand_forms") / (name + "_" + device);
    qorsim::BasicProgram p = qorsim::RunBasicProgramTo(source, device, folder, "LABEL_done", 5000000);
    const auto at = qorsim::CblockAddresses(p.asmLines);
    for (std::size_t i = 0; i < rows.size(); ++i)
      EXPECT_EQ(qorsim::VariableValue(*p.sim, at, "r" + std::to_string(i), bytes), rows[i].expected)
          << rows[i].statement;
  } catch (const qorsim::SimError& e) {
    ADD_FAILURE() << e.what();
  }
}

const char* const kDevices[] = {"16F877A", "18F452", "16F628A"};

// Every dividend the program holds is below a divisor wider than its widest
// variable: the quotient is 0, whatever the divisor's low bytes would give.
TEST(DivisionRun, ConstantWiderThanTheProgramGivesZero) {
  for (const char* device : kDevices) {
    ExpectRows(device, {"DIM by AS BYTE"}, "BYTE", {"by = .200"},
               {{"% = by / .257", 0}, {"% = by / .300", 0}, {"% = by / 0x100", 0}, {"% = by / .255", 0},
                {"% = by / .7", 28}},
               "byte");
    ExpectRows(device, {"DIM by AS BYTE", "DIM wd AS WORD"}, "WORD", {"by = .200", "wd = .1000"},
               {{"% = wd / .65537", 0}, {"% = wd / .65636", 0}, {"% = by / .65536", 0}, {"% = wd / .300", 3},
                {"% = wd / .257", 3}},
               "word");
    ExpectRows(device, {"DIM by AS BYTE", "DIM wd AS WORD", "DIM lg AS LONG"}, "LONG",
               {"by = .200", "wd = .1000", "lg = .200000"},
               {{"% = wd / .65537", 0}, {"% = wd / .65636", 0}, {"% = lg / .65537", 3}, {"% = by / .300", 0}},
               "long");
  }
}

// wv 1 is the high byte of wv, lv 2 the upper byte of lv; the selected byte
// counts as a byte in the operation, on either side of the operator.
TEST(ByteOperandRun, OneByteOfAWideVariableIsAnOperand) {
  const Lines setup = {"wv = 0x1234", "lv = 0x56789A", "b2 = .3", "x = .5"};
  for (const char* device : kDevices) {
    ExpectRows(device, {"DIM x AS BYTE", "DIM b2 AS BYTE", "DIM wv AS WORD", "DIM lv AS LONG"}, "BYTE", setup,
               {{"% = x + wv 1", 0x17},
                {"% = wv 1 + b2", 0x15},
                {"% = wv 0 - b2", 0x31},
                {"% = b2 - wv 1", 0xF1},
                {"% = lv 2 AND 0x0F", 0x06},
                {"% = wv 1 XOR lv 1", 0x12 ^ 0x78},
                {"% = wv 1 + lv 2", 0x68},
                {"% = lv 2 / b2", 0x1C},
                {"% = wv 1 * b2", 0x36},
                {"% = b2 * lv 0", 0xCE}},
               "byte_result");
    // Into a wider target the byte arrives without the bytes beside it.
    ExpectRows(device, {"DIM x AS BYTE", "DIM b2 AS BYTE", "DIM wv AS WORD", "DIM lv AS LONG"}, "WORD", setup,
               {{"% = wv 1 + .1000", 0x12 + 1000},
                {"% = lv 1 - b2", 0x75},
                {"% = wv + lv 2", 0x1234 + 0x56},
                {"% = wv 0 * lv 1", 0x34 * 0x78},
                {"% = wv / wv 1", 0x1234 / 0x12}},
               "word_result");
    ExpectRows(device, {"DIM b2 AS BYTE", "DIM by AS BYTE"}, "BYTE", {"b2 = .3", "by = .40"},
               {{"% = by 0 + b2", 43}, {"% = by - b2 0", 37}}, "byte_program");
  }
}

}  // namespace
