// Lines that would compile to something other than what they say are
// counted errors at their own line: literals with characters after them,
// literals the FOR counter cannot hold, tokens a statement does not read (a
// NEXT that names another counter than its FOR's) and byte indexes past the
// variable. A refused FOR or NEXT still opens or closes its loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::CompileFixture;

namespace {

using Lines = std::vector<std::string>;

const Lines kProgram = {
    "DIM x AS BYTE",
    "DIM y AS BYTE",
    "DIM zq AS BYTE",
    "DIM wv AS WORD",
    "x = .5+y",
    "zq = .1.5",
    "FOR x = .0 TO .10-.5",
    "NEXT",
    "FOR wv = .0 TO .70000",
    "NEXT",
    "FOR x = .0 TO .300",
    "NEXT",
    "ON RB0 RB1",
    "DEC y .5",
    "wv = x 2",
    "x = wv 2",
    "IF x = .5+y THEN",
    "END IF",
    "x = 0x1G",
    "x = b'101'x",
    "x = y + .2.5",
    "FOR x = .0 TO .3",
    "NEXT y",
    "FOR x = .0 TO .3",
    "NEXT qq",
    "FOR x = .0 TO .3",
    "NEXT x",
    "END q r s",
    "RB1 = .1 .0",
};

// The compile of `program` on both device classes lists `expected`.
void ExpectDiagnostics(const Lines& program, const Lines& expected) {
  for (const char* device : {"16F877A", "18F452"}) {
    CompileFixture f(program, -1, device);
    ASSERT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed) << device;
    EXPECT_EQ(f.diagnostics.lines, expected) << device;
  }
}

}  // namespace

TEST(RefusedStatements, EachIsACountedErrorAtItsLine) {
  ExpectDiagnostics(kProgram, {
                                  "4 - .5+y Constant not valid",
                                  "5 - .1.5 Constant not valid",
                                  "6 - .10-.5 Constant not valid",
                                  "8 - .70000 Constant not valid",
                                  "10 - .300 Constant not valid",
                                  "12 - RB1 Error of syntax",
                                  "13 - .5 Error of syntax",
                                  "14 - 2 Operating not managed",
                                  "15 - 2 Operating not managed",
                                  "16 - .5+y Constant not valid",
                                  "18 - 0x1G Constant not valid",
                                  "19 - b'101'x Constant not valid",
                                  "20 - .2.5 Constant not valid",
                                  "22 - y Error of syntax",
                                  "24 - qq Error of syntax",
                                  "27 - q Error of syntax",
                                  "28 - .0 Error of syntax",
                                  "Total errors = 17",
                                  "Total messages = 0",
                              });
}

// An index on a variable that is no array (or past an array of one element)
// reaches the bytes after it, and a CASE after CASE ELSE would run on from the
// ELSE body: each is refused at its line.
TEST(RefusedStatements, IndexOnAScalarAndCaseAfterCaseElse) {
  const Lines program = {
      "DIM ab AS BYTE",
      "DIM cd AS BYTE",
      "DIM ef AS BYTE",
      "DIM wv AS WORD",
      "DIM one(0) AS BYTE",
      "ab(1) = .5",
      "ef = cd(1)",
      "wv(1) = .5",
      "one(1) = .5",
      "ab(0) = .5",
      "one(0) = .5",
      "SELECT CASE ef",
      "CASE IS = .1",
      "ef = .2",
      "CASE ELSE",
      "ef = .3",
      "CASE IS = .3",
      "ef = .4",
      "CASE ELSE",
      "END SELECT",
      "SELECT CASE ef",
      "CASE ELSE",
      "CASE IS = .5",
      "END SELECT",
  };
  ExpectDiagnostics(program, {
                                  "5 - 0x1  Overflow",
                                  "6 - 0x1  Overflow",
                                  "7 - 0x1  Overflow",
                                  "8 - 0x1  Overflow",
                                  // The CASE ELSE after it goes on in the SELECT whose heading it lacks.
                                  "16 -  Command CASE without SELECT",
                                  "22 -  Command CASE without SELECT",
                                  "Total errors = 6",
                                  "Total messages = 0",
                              });
}

// Blanks separate the words of a line: an element with blanks inside its
// brackets is refused as a whole with 90 at its line, in any place, and the
// element written without them builds.
TEST(RefusedStatements, ElementWithBlanksInsideItsBrackets) {
  const Lines program = {
      "DIM t(3) AS BYTE",
      "DIM x AS BYTE",
      "t( 1 ) = .5",
      "x = t( 1 )",
      "IF t(1 ) = .5 THEN x = .1",
      "INC t( 2)",
      "t(1) = .5",
      "x = t(1)",
  };
  ExpectDiagnostics(program, {
                                  "2 - t( 1 ) Index of variable not admitted",
                                  "3 - t( 1 ) Index of variable not admitted",
                                  "4 - t(1 ) Index of variable not admitted",
                                  "5 - t( 2) Index of variable not admitted",
                                  "Total errors = 4",
                                  "Total messages = 0",
                              });
}
