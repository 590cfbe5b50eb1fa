// Lines typed as a user types them (tabs, comments after the statement,
// places left empty, literals badly written): each fault is one counted
// error, at its line, on every device class.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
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

}  // namespace
