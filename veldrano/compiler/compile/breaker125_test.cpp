// Lines typed as a user types them (tabs, comments after the statement,
// places left empty, literals badly written): each fault is one counted
// error, at its line, on every device class.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic_program.h"
#include "simulator.h"
#include "symbol_loader.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/statements/run_program_support.h"
#include "veldrano/project/texts/text_table.h"

namespace {

using Lines = std::vector<std::string>;
using veldrano::compiler::testing::CompileFixture;

const char* const kDevices[] = {"16F877A", "18F452", "16F628A", "16F84A"};

const Lines kHead = {"DIM bv AS BYTE", "DIM wv AS WORD", "DIM t(.10) AS BYTE"};

// A program of the head and `lines`; its one error is at `line` (0-based).
struct OneFault {
  Lines lines;
  long line;
};

// The compile's error lines, without the messages and the totals.
Lines ErrorLines(const Lines& program, const std::string& device, long& counted) {
  CompileFixture f(program, -1, device);
  veldrano::compiler::CompileProject(*f.compiler);
  counted = f.compiler->records.ErrorCount - 1;  // less the total's own line
  Lines errors;
  for (const std::string& text : f.diagnostics.lines) {
    if (text.rfind("Total ", 0) == 0 || text.find(veldrano::LoadText(78)) != std::string::npos) continue;
    errors.push_back(text);
  }
  return errors;
}

void ExpectOneErrorEach(const std::vector<OneFault>& rows) {
  for (const OneFault& row : rows) {
    Lines program = kHead;
    program.insert(program.end(), row.lines.begin(), row.lines.end());
    const long at = static_cast<long>(kHead.size()) + row.line;
    for (const char* device : kDevices) {
      SCOPED_TRACE(std::string(device) + " [" + program[static_cast<std::size_t>(at)] + "]");
      long counted = 0;
      const Lines errors = ErrorLines(program, device, counted);
      std::string listed;
      for (const std::string& e : errors) listed += "\n    " + e;
      EXPECT_EQ(counted, 1) << listed;
      ASSERT_EQ(errors.size(), 1u) << listed;
      EXPECT_EQ(errors[0].rfind(std::to_string(at) + " - ", 0), 0u) << listed;
    }
  }
}

// Places left empty and words missing: the first fault is the line's one.
TEST(Breaker125, EmptyPlacesAreOneError) {
  ExpectOneErrorEach({
      {{"FOR", "NEXT"}, 0},
      {{"FOR bv", "NEXT"}, 0},
      {{"FOR bv = .1", "NEXT"}, 0},
      {{"FOR bv = .1 .10", "NEXT"}, 0},
      {{"FOR bv = .1 TO", "NEXT"}, 0},
      {{"FOR\t' a comment", "NEXT"}, 0},
      {{"DO", "LOOP UNTIL"}, 1},
      {{"DO", "LOOP WHILE\t' a comment"}, 1},
      {{"GOTO main", "SUB", "bv = .1", "END SUB", "main:"}, 1},
      {{"DIM"}, 0},
      {{"DIM x\t' a comment"}, 0},
  });
}

// A refused IF that ends in THEN opens its block, whatever its condition.
TEST(Breaker125, RefusedIfEndingInThenKeepsItsBlock) {
  ExpectOneErrorEach({
      {{"IF bv = .1 + .2 THEN", "bv = .2", "END IF"}, 0},
      {{"IF bv .1 THEN", "bv = .2", "END IF"}, 0},
      {{"IF bv = .1 THEN", "\tIF wv = .1 + wv THEN ' inner", "\t\tbv = .2", "\tEND IF", "END IF"}, 1},
      // Its missing END IF is the refused line's fault.
      {{"IF bv = .1", "bv = .2"}, 0},
      {{"IF bv = h'0C' THEN bv = .2"}, 0},
  });
}

// An element whose index is a badly written constant: that constant is the fault.
TEST(Breaker125, MalformedIndexIsOneError) {
  std::vector<OneFault> rows;
  for (const char* index : {"0x", ".5x", "b'12'", ".", "''", "0x0G", "b'"}) {
    const std::string element = std::string("t(") + index + ")";
    rows.push_back({{element + " = bv"}, 0});
    rows.push_back({{"bv = " + element}, 0});
    rows.push_back({{"bv = " + element + " + bv"}, 0});
  }
  ExpectOneErrorEach(rows);
}

// A step of one in any form counts up by one, across the byte boundaries of
// the counter; a step of all ones counts down by one.
TEST(Breaker125, ForStepsOfOneInEveryFormCount) {
  struct Loop {
    const char* type;
    const char* from;
    const char* to;
    const char* step;
  };
  const Loop loops[] = {
      {"BYTE", ".0", ".5", "0x1"},          {"BYTE", ".0", ".5", "b'1'"},       {"BYTE", ".250", ".255", "0X01"},
      {"WORD", ".250", ".260", ".1"},       {"WORD", ".250", ".260", "0x1"},    {"WORD", ".250", ".260", "B'0001'"},
      {"LONG", ".65530", ".65540", "0x1"},  {"LONG", ".65530", ".65540", ".01"}, {"BYTE", ".5", ".0", "0xFF"},
      {"WORD", ".260", ".250", "0xFFFF"},   {"LONG", ".65540", ".65530", "0xFFFFFF"}};
  Lines source;
  for (std::size_t i = 0; i < std::size(loops); ++i) {
    const std::string n = std::to_string(i);
    source.push_back("DIM c" + n + " AS " + loops[i].type);
    source.push_back("DIM r" + n + " AS WORD");
  }
  for (std::size_t i = 0; i < std::size(loops); ++i) {
    const std::string n = std::to_string(i);
    source.insert(source.end(), {"r" + n + " = .0",
                                 "FOR c" + n + " = " + loops[i].from + " TO " + loops[i].to + " STEP " + loops[i].step +
                                     "\t' count",
                                 "\tr" + n + " = r" + n + " + .1", "NEXT c" + n});
  }
  source.insert(source.end(), {"done:", "GOTO done"});
  for (const char* device : {"16F877A", "18F452", "16F628A"}) {
    SCOPED_TRACE(device);
    qorsim::BasicProgram p =
        veldrano::compiler::testing::RunProgramTo("breaker125_run", source, device, "for_steps", "LABEL_done", 200000);
    ASSERT_TRUE(p.sim);
    const auto at = qorsim::CblockAddresses(p.asmLines);
    for (std::size_t i = 0; i < std::size(loops); ++i) {
      const uint32_t expected = std::string(loops[i].type) == "BYTE" ? 6 : 11;
      EXPECT_EQ(qorsim::VariableValue(*p.sim, at, "r" + std::to_string(i), 2), expected)
          << loops[i].type << " " << loops[i].from << " TO " << loops[i].to << " STEP " << loops[i].step;
    }
  }
}

}  // namespace
