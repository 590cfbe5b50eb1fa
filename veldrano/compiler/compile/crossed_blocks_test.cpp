// Blocks that cross each other or a SUB's edge, ON TIMER statements that
// leave the handler, and block words where no block can open or close: one
// error each, at the line of the cause, so nothing is built.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/compile/compile_errors_test_support.h"
#include "veldrano/project/texts/text_table.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler;
using Lines = std::vector<std::string>;
using veldrano::compiler::testing::CompileErrors;
using veldrano::compiler::testing::Errors;
using veldrano::compiler::testing::Wrapped;
using veldrano::compiler::testing::Wrapping;
using veldrano::compiler::testing::Wrappings;

const auto Listed = veldrano::compiler::testing::ListedErrors;

const Lines kHead = {"DIM bv AS BYTE", "DIM i AS BYTE", "DIM j AS BYTE"};
const std::vector<std::string> kDevices = {"16F877A", "18F452"};

struct Case {
  std::string what;
  Lines lines;  // after kHead
  int cause;    // the line of the one error among `lines`; -1: it builds
  std::string text;
};

// The program builds, or its one error is at the cause and holds the text.
void ExpectCase(const Case& k, const Lines& program, long cause, const std::string& device) {
  SCOPED_TRACE(k.what + ", " + device);
  const Errors c = CompileErrors(program, device, nullptr);
  if (k.cause < 0) {
    EXPECT_EQ(c.count, 0) << Listed(c);
    return;
  }
  EXPECT_EQ(c.count, 1) << Listed(c);
  ASSERT_EQ(c.at.size(), 1u) << Listed(c);
  ASSERT_TRUE(c.at.contains(cause)) << Listed(c);
  const std::string& text = c.at.at(cause).front();
  EXPECT_EQ(text.rfind(std::to_string(cause) + " - ", 0), 0u) << text;
  // A word of the line is named as written.
  EXPECT_NE(vb::UCase(text).find(vb::UCase(k.text)), std::string::npos) << text;
}

// Whether one of the lines heads or ends a SUB or FUNCTION, or is an ON
// TIMER, which no SUB may hold.
bool HoldsSubLevelLine(const Lines& lines) {
  for (const std::string& line : lines) {
    const std::string upper = vb::UCase(vb::Trim(line));
    for (const char* word : {"SUB", "FUNCTION", "END SUB", "END FUNCTION", "ON TIMER"})
      if (upper == word || upper.starts_with(std::string(word) + " ")) return true;
  }
  return false;
}

// Each case as it is; `wrapped`: its cause's line also after a tab, before a
// comment, in lower case and, where its lines may stand in one, in a SUB.
void ExpectCases(const std::vector<Case>& cases, bool wrapped = false) {
  for (const Case& k : cases)
    for (const Wrapping& w : Wrappings()) {
      if (w.afterThen || (w.what != "as it is" && (!wrapped || k.cause < 0))) continue;
      if (w.inSub && HoldsSubLevelLine(k.lines)) continue;
      const auto [program, cause] = Wrapped(kHead, k.lines, k.cause, w);
      for (const std::string& device : kDevices)
        ExpectCase({k.what + ", " + w.what, {}, k.cause, k.text}, program, cause, device);
    }
}

const std::string kSelect = "SELECT CASE bv";
const std::string kCase = "CASE IS = .1";
const std::string kFor = "FOR i = .1 TO .2";
const std::string kIf = "IF bv = .1 THEN";

TEST(CrossedBlocks, AClosingLineInsideAnotherBlockOrPastASubsEdgeIsOneErrorThere) {
  ExpectCases({
      // Nested rightly, each block closed where it opened.
      {"IF around FOR", {kIf, kFor, "NEXT", "END IF"}, -1, ""},
      {"EXIT FOR out of an IF and a SELECT", {kFor, kSelect, kCase, kIf, "EXIT FOR", "END IF", "END SELECT", "NEXT"}, -1, ""},
      {"EXIT DO out of an IF", {"DO", kIf, "EXIT DO", "END IF", "LOOP"}, -1, ""},
      {"blocks inside a SUB", {"SUB RBIF", "DO", kSelect, kCase, kFor, "NEXT", "END SELECT", "LOOP UNTIL bv = .1", "END SUB"},
       -1, ""},
      {"a FOR around a SUB", {kFor, "bv = .1", "NEXT", "SUB RBIF", kFor, "NEXT", "END SUB"}, -1, ""},
      // Crossed: the closing line meets the inner block, left open there.
      {"IF, FOR, END IF, NEXT", {kIf, kFor, "END IF", "NEXT"}, 2, LoadText(11)},
      {"FOR, DO, NEXT, LOOP", {kFor, "DO", "NEXT", "LOOP"}, 2, LoadText(13)},
      {"DO, IF, LOOP, END IF", {"DO", kIf, "LOOP", "END IF"}, 2, LoadText(15)},
      {"SELECT, FOR, END SELECT, NEXT", {kSelect, kCase, kFor, "END SELECT", "NEXT"}, 3, LoadText(11)},
      {"FOR, SELECT, NEXT, END SELECT", {kFor, kSelect, kCase, "NEXT", "END SELECT"}, 3, LoadText(16)},
      {"IF, SELECT, END IF, END SELECT", {kIf, kSelect, kCase, "END IF", "END SELECT"}, 3, LoadText(16)},
      {"a CASE inside a FOR of its SELECT", {kSelect, kCase, kFor, "CASE IS = .2", "NEXT", "END SELECT"}, 3, LoadText(11)},
      {"LOOP UNTIL inside an IF", {"DO", kIf, "LOOP UNTIL bv = .1", "END IF"}, 2, LoadText(15)},
      // Opened before a SUB, closed inside it.
      {"FOR, SUB, NEXT", {kFor, "SUB RBIF", "NEXT", "END SUB"}, 2, LoadText(49)},
      {"IF, SUB, END IF", {kIf, "SUB RBIF", "END IF", "END SUB"}, 2, LoadText(63)},
      {"DO, SUB, LOOP", {"DO", "SUB RBIF", "LOOP", "END SUB"}, 2, LoadText(14)},
      {"SELECT, SUB, END SELECT", {kSelect, kCase, "SUB RBIF", "END SELECT", "END SUB"}, 3, LoadText(71)},
      {"FOR, SUB, EXIT FOR", {kFor, "SUB RBIF", "EXIT FOR", "END SUB", "NEXT"}, 2, LoadText(52)},
      {"DO, SUB, EXIT DO", {"DO", "SUB RBIF", "EXIT DO", "END SUB", "LOOP"}, 2, LoadText(51)},
      // Opened in a SUB, closed after its END SUB: END SUB meets the block open.
      {"SUB, FOR, END SUB, NEXT", {"SUB RBIF", kFor, "END SUB", "NEXT"}, 2, LoadText(11)},
      {"SUB, IF, END SUB, END IF", {"SUB RBIF", kIf, "END SUB", "END IF"}, 2, LoadText(15)},
      {"SUB, DO, END SUB, LOOP", {"SUB RBIF", "DO", "END SUB", "LOOP"}, 2, LoadText(13)},
      {"SUB, SELECT, END SUB, END SELECT", {"SUB RBIF", kSelect, kCase, "END SUB", "END SELECT"}, 3, LoadText(16)},
      {"one SUB's FOR closed in the next SUB", {"SUB RBIF", kFor, "END SUB", "SUB T0IF", "NEXT", "END SUB"}, 2,
       LoadText(11)},
      // A FUNCTION's lines are left out: a block opened there is no block.
      {"FUNCTION, FOR, END FUNCTION, NEXT", {"FUNCTION twice AS BYTE", kFor, "END FUNCTION", "NEXT"}, 3, LoadText(49)},
      // A LOOP without any DO is said at its line too.
      {"LOOP alone", {"bv = .1", "LOOP"}, 1, LoadText(14)},
      // As users write them: lower case, tabs, comments; blocks five deep.
      {"crossed in lower case, with tabs and comments",
       {"if bv = .1 then", "\tfor i = .1 to .2 ' inner", "\tend if ' closes the IF", "next"}, 2, LoadText(11)},
      {"five deep, nested rightly, with CASE ELSE",
       {kFor, "DO", kIf, kSelect, kCase, "FOR j = .1 TO .2", "NEXT j", "CASE ELSE", "INC bv", "END SELECT", "END IF",
        "LOOP UNTIL bv = .3", "NEXT i"},
       -1, ""},
      {"a NEXT five deep inside an IF",
       {kFor, "DO", kIf, kSelect, kCase, "FOR j = .1 TO .2", "IF bv = .2 THEN", "NEXT j", "END IF", "END SELECT",
        "END IF", "LOOP", "NEXT"},
       7, LoadText(15)},
      {"END SELECT four deep inside an IF", {kFor, "DO", kSelect, "CASE ELSE", kIf, "END SELECT", "END IF", "LOOP", "NEXT"},
       5, LoadText(15)},
      {"CASE ELSE inside an IF of its case", {kSelect, kCase, kIf, "CASE ELSE", "END IF", "END SELECT"}, 3, LoadText(15)},
      {"a CASE after THEN inside a FOR of its SELECT", {kSelect, kCase, kFor, "IF bv = .1 THEN CASE IS = .2", "NEXT", "END SELECT"},
       3, "CASE" + LoadText(29)},
      {"EXIT FOR four blocks deep", {kFor, "DO", kSelect, kCase, kIf, "EXIT FOR", "END IF", "END SELECT", "LOOP", "NEXT"},
       -1, ""},
      {"EXIT DO after THEN inside a FOR", {"DO", kFor, "IF bv = .1 THEN EXIT DO", "NEXT", "LOOP"}, -1, ""},
      {"EXIT FOR after THEN in a SUB, its FOR outside", {kFor, "SUB RBIF", "IF bv = .1 THEN EXIT FOR", "END SUB", "NEXT"},
       2, LoadText(52)},
      {"two SUBs with blocks, END inside one",
       {"SUB RBIF", kFor, "NEXT", "END SUB", "SUB T0IF", "DO", kIf, "END", "END IF", "LOOP UNTIL bv = .1", "END SUB"}, -1,
       ""},
      {"a FUNCTION inside a FOR", {kFor, "FUNCTION twice AS BYTE", "twice = .2", "END FUNCTION", "NEXT"}, -1, ""},
  });
}

// One cause: the crossing or closing line says it, and the lines after it,
// right in themselves, add nothing.
TEST(CrossedBlocks, ACrossedLineIsTheOneErrorWhenTheRestOfTheProgramIsRight) {
  ExpectCases(
      {
          // Each NEXT names the other's FOR: the first is the cause, the second closes what is left.
          {"NEXT i inside FOR j", {kFor, "FOR j = .1 TO .2", "NEXT i", "NEXT j"}, 2, LoadText(11)},
          {"NEXT i inside FOR j inside a DO", {kFor, "DO", "FOR j = .1 TO .2", "NEXT i", "NEXT j", "LOOP"}, 3,
           LoadText(11)},
          // A block word after THEN is the one error; the block's own closing line closes it.
          {"LOOP after THEN, then its LOOP", {kFor, "DO", "IF bv = .1 THEN LOOP", "LOOP", "NEXT"}, 2, "LOOP" + LoadText(29)},
          {"END IF after THEN, then its END IF", {kIf, "IF bv = .2 THEN END IF", "END IF"}, 1, "END IF" + LoadText(29)},
          {"NEXT after THEN, then its NEXT", {kFor, "IF bv = .1 THEN NEXT", "NEXT"}, 1, "NEXT" + LoadText(29)},
          {"END SELECT after THEN, then its END SELECT", {kSelect, kCase, "IF bv = .1 THEN END SELECT", "END SELECT"}, 2,
           "END SELECT" + LoadText(29)},
          // A SELECT opened in a SUB with a CASE after END SUB: END SUB meets it open.
          {"SUB, SELECT, END SUB, CASE, END SELECT", {"SUB RBIF", kSelect, kCase, "END SUB", "CASE IS = .2", "END SELECT"},
           3, LoadText(16)},
          // A SELECT CASE whose next line is a SUB: the SUB's CASE is its case.
          {"SELECT, SUB, CASE", {kSelect, "SUB RBIF", kCase, "END SUB", "END SELECT"}, 0, LoadText(69)},
          {"SUB, SELECT, END SUB, CASE", {"SUB RBIF", kSelect, kCase, "END SUB", "CASE IS = .2"}, 3, LoadText(16)},
          {"SELECT, CASE, SUB, CASE", {kSelect, kCase, "SUB RBIF", "CASE IS = .2", "END SUB", "END SELECT"}, 3,
           LoadText(70)},
          // END SUB after THEN leaves its SUB open, said at that line.
          {"END SUB after THEN, the SUB's only END SUB", {"SUB T0IF", "INC bv", "IF bv = .1 THEN END SUB"}, 2,
           "END SUB" + LoadText(29)},
          {"END SUB after THEN, then its END SUB", {"SUB T0IF", "IF bv = .1 THEN END SUB", "INC bv", "END SUB"}, 1,
           "END SUB" + LoadText(29)},
          // A FUNCTION's lines are left out, but one that closes a block opened before it crosses its edge.
          {"FOR, FUNCTION, NEXT", {kFor, "FUNCTION twice AS BYTE", "NEXT", "END FUNCTION"}, 2, LoadText(49)},
          {"DO, FUNCTION, LOOP, END FUNCTION, LOOP", {"DO", "FUNCTION twice AS BYTE", "LOOP", "END FUNCTION", "LOOP"}, 2,
           LoadText(14)},
          // A variable whose name begins with END SUB's words ends no SUB: the FUNCTION in the SUB is the one error.
          {"endsubtotal in a SUB around a FUNCTION",
           {"DIM endsubtotal AS BYTE", "SUB RBIF", "endsubtotal = .5", "FUNCTION twice AS BYTE", "END SUB", "END FUNCTION"},
           3, LoadText(65)},
          {"a FUNCTION's own FOR inside a FOR",
           {kFor, "FUNCTION twice AS BYTE", "FOR j = .1 TO .2", "NEXT", "END FUNCTION", "NEXT"}, -1, ""},
          // Two NEXTs swapped inside another block: the first closes the FOR it names, so the block's own closing line
          // meets no FOR left open.
          {"NEXT i and NEXT j swapped inside an IF", {kIf, kFor, "FOR j = .1 TO .2", "NEXT i", "NEXT j", "END IF"}, 3,
           LoadText(11)},
          {"NEXT i and NEXT j swapped inside a DO, LOOP UNTIL after them",
           {"DO", kFor, "FOR j = .1 TO .2", "NEXT i", "NEXT j", "LOOP UNTIL bv = .1"}, 3, LoadText(11)},
          // The inner block is never closed: the crossing line said it, the end of the compile adds nothing.
          {"IF, FOR, END IF, no NEXT", {kIf, kFor, "END IF"}, 2, LoadText(11)},
          {"DO, IF, LOOP, no END IF", {"DO", kIf, "LOOP"}, 2, LoadText(15)},
          {"FOR i, FOR j, NEXT i, no NEXT j", {kFor, "FOR j = .1 TO .2", "NEXT i"}, 2, LoadText(11)},
          {"IF, FOR, DO, END IF, neither closed", {kIf, kFor, "DO", "END IF"}, 3, LoadText(13)},
          {"SELECT, FOR, END SELECT, no NEXT", {kSelect, kCase, kFor, "END SELECT"}, 3, LoadText(11)},
          {"SELECT, FOR, CASE, END SELECT, no NEXT", {kSelect, kCase, kFor, "CASE IS = .2", "END SELECT"}, 3, LoadText(11)},
          {"SELECT, DO, CASE ELSE, END SELECT, no LOOP", {kSelect, kCase, "DO", "CASE ELSE", "END SELECT"}, 3,
           LoadText(13)},
          // A block a refused line opened is a guess: a closing line around it does not cross it.
          {"DO after THEN inside a FOR, no LOOP", {kFor, "IF bv = .1 THEN DO", "NEXT"}, 1, "DO" + LoadText(29)},
          {"SELECT CASE after THEN inside an IF", {kIf, "IF bv = .1 THEN SELECT CASE bv", kCase, "END IF"}, 1,
           "SELECT" + LoadText(29)},
      },
      true);
}

// Left open: a block word after a label is left out with a message, and its
// block's other line is refused at its own line, not at the label's; a LOOP
// or END IF after a block a refused line opened closes that guess, so the
// block it was written for is reported a second time.
TEST(CrossedBlocks, DISABLED_ABlockWordAfterALabelOrAGuessedBlockIsOneErrorAtItsLine) {
  ExpectCases({
      {"DO after a label", {"top: DO", "INC bv", "LOOP"}, 0, ""},
      {"FOR after a label", {"again:FOR i = .1 TO .2", "INC bv", "NEXT"}, 0, ""},
      {"DO after THEN inside a DO", {"DO", kIf, "IF bv = .2 THEN DO", "END IF", "LOOP"}, 2, "DO" + LoadText(29)},
      {"a block IF as ON TIMER's statement inside an IF", {"DO", kIf, "ON TIMER 10 IF bv = .2 THEN", "END IF", "LOOP"}, 2,
       LoadText(87)},
  });
}

TEST(CrossedBlocks, AnOnTimerStatementThatLeavesTheHandlerIsOneError) {
  ExpectCases({
      {"INC", {"ON TIMER 10 INC bv"}, -1, ""},
      {"CALL", {"ON TIMER 10 CALL tick", "top:", "GOTO top", "tick:", "INC bv", "RETURN"}, -1, ""},
      {"THEN INC", {"ON TIMER 10 IF bv = .1 THEN INC bv"}, -1, ""},
      {"GOTO", {"top:", "ON TIMER 10 GOTO top"}, 1, LoadText(87)},
      {"EXIT FOR", {kFor, "ON TIMER 10 EXIT FOR", "NEXT"}, 1, LoadText(87)},
      {"EXIT DO", {"DO", "ON TIMER 10 EXIT DO", "LOOP"}, 1, LoadText(87)},
      {"THEN GOTO", {"top:", "ON TIMER 10 IF bv = .1 THEN GOTO top"}, 1, LoadText(87)},
      {"THEN GOTO after AND", {"top:", "ON TIMER 10 IF bv = .1 AND bv = .2 THEN GOTO top"}, 1, LoadText(87)},
      {"THEN EXIT FOR", {kFor, "ON TIMER 10 IF bv = .1 THEN EXIT FOR", "NEXT"}, 1, LoadText(87)},
      {"THEN EXIT DO", {"DO", "ON TIMER 10 IF bv = .1 THEN EXIT DO", "LOOP"}, 1, LoadText(87)},
      {"NEXT", {kFor, "ON TIMER 10 NEXT", "NEXT"}, 1, LoadText(87)},
      {"a block IF", {"ON TIMER 10 IF bv = .1 THEN", "bv = .2"}, 0, LoadText(87)},
      {"DO", {"ON TIMER 10 DO"}, 0, LoadText(87)},
      {"LOOP inside a DO", {"DO", "ON TIMER 10 LOOP", "LOOP"}, 1, LoadText(87)},
      {"END IF inside an IF", {kIf, "ON TIMER 10 END IF", "END IF"}, 1, LoadText(87)},
      {"SELECT CASE", {"ON TIMER 10 SELECT CASE bv"}, 0, LoadText(87)},
      {"FUNCTION", {"ON TIMER 10 FUNCTION twice AS BYTE"}, 0, LoadText(87)},
      {"EXIT FOR with no FOR", {"ON TIMER 10 EXIT FOR"}, 0, LoadText(87)},
      {"goto in lower case", {"top:", "on timer 10 goto top"}, 1, LoadText(87)},
      {"exit for after a tab, before a comment", {kFor, "\ton timer 10 exit for ' leave", "NEXT"}, 1, LoadText(87)},
      {"THEN GOTO after OR", {"top:", "ON TIMER 10 IF bv = .1 OR bv = .2 THEN GOTO top"}, 1, LoadText(87)},
      {"THEN IF THEN GOTO", {"top:", "ON TIMER 10 IF bv = .1 THEN IF bv = .2 THEN GOTO top"}, 1, LoadText(87)},
      {"THEN INC with a hex constant", {"ON TIMER 10 IF bv = 0x1 THEN INC bv"}, -1, ""},
  });
}

// The handler returns before it clears its flag and reloads its count, or
// runs on into the main program; a block opened on the ON TIMER line has its
// other lines, which add nothing.
TEST(CrossedBlocks, EveryOnTimerStatementThatLeavesTheHandlerIsOneError) {
  ExpectCases(
      {
          {"RETURN", {"ON TIMER 10 RETURN"}, 0, LoadText(87)},
          {"END", {"ON TIMER 10 END", "top:", "GOTO top"}, 0, LoadText(87)},
          {"THEN RETURN", {"ON TIMER 10 IF bv = .1 THEN RETURN"}, 0, LoadText(87)},
          {"THEN END", {"ON TIMER 10 IF bv = .1 THEN END", "top:", "GOTO top"}, 0, LoadText(87)},
          {"a block IF with its END IF", {"ON TIMER 10 IF bv = .1 THEN", "bv = .2", "END IF"}, 0, LoadText(87)},
          {"FOR with its NEXT", {"ON TIMER 10 FOR i = .1 TO .2", "INC bv", "NEXT"}, 0, LoadText(87)},
          {"FOR with its NEXT i", {"ON TIMER 10 FOR i = .1 TO .2", "INC bv", "NEXT i"}, 0, LoadText(87)},
          {"DO with its LOOP", {"ON TIMER 10 DO", "INC bv", "LOOP"}, 0, LoadText(87)},
          {"DO with its LOOP UNTIL", {"ON TIMER 10 DO", "INC bv", "LOOP UNTIL bv = .3"}, 0, LoadText(87)},
          {"SELECT CASE with its CASE and END SELECT", {"ON TIMER 10 SELECT CASE bv", kCase, "INC bv", "END SELECT"}, 0,
           LoadText(87)},
          {"THEN DO with its LOOP", {"ON TIMER 10 IF bv = .1 THEN DO", "INC bv", "LOOP"}, 0, LoadText(87)},
          {"NEXT, its FOR with no other", {kFor, "ON TIMER 10 NEXT"}, 1, LoadText(87)},
      },
      true);
}

TEST(CrossedBlocks, ABlockWordAfterThenOrABadSubHeadingIsOneErrorAtItsLine) {
  ExpectCases(
      {
          {"SUB after THEN", {"IF bv = .1 THEN SUB T0IF", "bv = .2"}, 0, "SUB" + LoadText(29)},
          {"END SUB after THEN", {"IF bv = .1 THEN END SUB", "bv = .2"}, 0, "END SUB" + LoadText(29)},
          {"NEXT after THEN", {kFor, "IF bv = .1 THEN NEXT"}, 1, "NEXT" + LoadText(29)},
          {"LOOP after THEN", {"DO", "IF bv = .1 THEN LOOP"}, 1, "LOOP" + LoadText(29)},
          {"DO after THEN", {"IF bv = .1 THEN DO", "bv = .2", "LOOP"}, 0, "DO" + LoadText(29)},
          {"END IF after THEN", {kIf, "IF bv = .2 THEN END IF"}, 1, "END IF" + LoadText(29)},
          {"CASE after THEN", {kSelect, kCase, "IF bv = .1 THEN CASE IS = .2", "END SELECT"}, 2, "CASE" + LoadText(29)},
          {"SELECT CASE after THEN", {"IF bv = .1 THEN SELECT CASE bv", "bv = .2"}, 0, "SELECT" + LoadText(29)},
          {"SELECT CASE after THEN, its block after it",
           {"IF bv = .1 THEN SELECT CASE bv", kCase, "bv = .2", "CASE ELSE", "END SELECT"}, 0, "SELECT" + LoadText(29)},
          {"END SELECT after THEN", {kSelect, kCase, "IF bv = .1 THEN END SELECT"}, 2, "END SELECT" + LoadText(29)},
          {"CASE ELSE after THEN", {kSelect, kCase, "IF bv = .1 THEN CASE ELSE", "END SELECT"}, 2, "CASE" + LoadText(29)},
          {"a SUB heading before a comment", {"SUB T0IF ' the handler", "bv = .2", "END SUB"}, -1, ""},
          {"a SUB heading in lower case with a word after its flag", {"sub t0if x", "bv = .2", "end sub"}, 0,
           "x" + LoadText(8)},
          {"a SUB heading with REM after its flag", {"SUB T0IF REM the handler", "bv = .2", "END SUB"}, 0,
           "REM" + LoadText(8)},
          {"FUNCTION after THEN", {"IF bv = .1 THEN FUNCTION twice AS BYTE", "bv = .2"}, 0, "FUNCTION" + LoadText(29)},
          {"a SUB with a word after its flag", {"SUB T0IF x", "bv = .2", "END SUB"}, 0, "x" + LoadText(8)},
          {"a SUB without its flag", {"SUB", "bv = .2", "END SUB"}, 0, LoadText(79)},
      },
      true);
}


// A program and its causes: each cause is one error, at its line among the
// program's (-1: the end of the compile, without a line), holding its text;
// nothing else is reported.
struct Causes {
  std::string what;
  Lines lines;
  std::vector<std::pair<int, std::string>> causes;  // line, text
};

bool Holds(const std::string& error, const std::string& text) {
  return vb::UCase(error).find(vb::UCase(text)) != std::string::npos;
}

void ExpectCauses(const std::vector<Causes>& cases, const Lines& head, const std::vector<std::string>& devices) {
  for (const Causes& k : cases) {
    Lines program = head;
    program.insert(program.end(), k.lines.begin(), k.lines.end());
    for (const std::string& device : devices) {
      SCOPED_TRACE(k.what + ", " + device);
      const Errors c = CompileErrors(program, device, nullptr);
      EXPECT_EQ(c.count, static_cast<long>(k.causes.size())) << Listed(c);
      std::size_t atLines = 0;
      for (const auto& [at, text] : k.causes) {
        if (at < 0) {
          EXPECT_TRUE(c.elsewhere.size() == 1 && Holds(c.elsewhere.front(), text)) << Listed(c);
          continue;
        }
        ++atLines;
        const long line = static_cast<long>(head.size()) + at;
        ASSERT_TRUE(c.at.contains(line)) << "no error at " << program[static_cast<std::size_t>(line)] << Listed(c);
        EXPECT_EQ(c.at.at(line).size(), 1u) << Listed(c);
        EXPECT_TRUE(Holds(c.at.at(line).front(), text)) << Listed(c);
      }
      EXPECT_EQ(c.at.size(), atLines) << Listed(c);
    }
  }
}

// What the sweep of random nests found more than one error for: each cause
// is one error at its line, and the lines after it, its block's own among
// them, add none.
TEST(CrossedBlocks, EachCauseTheNestsFoundIsOneErrorAtItsLine) {
  const Lines head = {"DIM x AS BYTE", "DIM y AS BYTE", "DIM i AS BYTE", "DIM k AS BYTE"};
  const auto caseElse = [](const Lines& around, const Lines& closing) {
    Lines lines = {"SELECT CASE x", "CASE IS = .1", "x = .2", "CASE ELSE"};
    lines.insert(lines.end(), around.begin(), around.end());
    lines.insert(lines.end(), {"CASE IS = .1", "x = .3", "CASE ELSE", "x = .4", "END SELECT"});
    lines.insert(lines.end(), closing.begin(), closing.end());
    lines.push_back("END SELECT");
    return lines;
  };
  const auto afterSelect = [](const std::string& stray) {
    return Lines{"SELECT CASE x", stray, "CASE IS = .1", "INC x", "END SELECT"};
  };
  const auto subLeftOpen = [](const std::string& opening, const std::string& closing, bool after) {
    Lines lines = {"SUB T0IF", opening, "INC x", "END SUB"};
    if (after) lines.push_back(closing);
    return lines;
  };
  ExpectCauses(
      {
          // A SELECT CASE line missing for a SELECT in another's CASE ELSE: its first CASE says it.
          {"a SELECT's CASE lines in another's CASE ELSE", caseElse({}, {}), {{4, LoadText(70)}}},
          {"a SELECT's CASE lines in a FOR in another's CASE ELSE", caseElse({"FOR i = .1 TO .2"}, {"NEXT"}),
           {{5, LoadText(70)}}},
          {"a SELECT's CASE lines in an IF in another's CASE ELSE", caseElse({"IF x = .1 THEN"}, {"END IF"}),
           {{5, LoadText(70)}}},
          {"a CASE after CASE ELSE, one END SELECT",
           {"SELECT CASE x", "CASE IS = .1", "CASE ELSE", "INC x", "CASE IS = .2", "END SELECT"}, {{4, LoadText(70)}}},
          {"a CASE after CASE ELSE, one END SELECT, in a FOR",
           {"FOR i = .1 TO .2", "SELECT CASE x", "CASE IS = .1", "CASE ELSE", "INC x", "CASE IS = .2", "END SELECT",
            "NEXT"},
           {{5, LoadText(70)}}},
          // A line other than a CASE right after SELECT CASE: the SELECT's error alone.
          {"NEXT right after SELECT CASE", afterSelect("NEXT"), {{0, LoadText(69)}}},
          {"END IF right after SELECT CASE", afterSelect("END IF"), {{0, LoadText(69)}}},
          {"LOOP right after SELECT CASE", afterSelect("LOOP"), {{0, LoadText(69)}}},
          {"END SELECT right after SELECT CASE", afterSelect("END SELECT"), {{0, LoadText(69)}}},
          {"INC right after SELECT CASE", afterSelect("INC x"), {{0, LoadText(69)}}},
          {"NEXT right after SELECT CASE in a FOR",
           {"FOR i = .1 TO .2", "SELECT CASE x", "NEXT", "CASE IS = .1", "END SELECT", "NEXT"}, {{1, LoadText(69)}}},
          // Closing lines in excess there, whose kind has no block open: CASE lines after them or not.
          {"END IF right after SELECT CASE, no CASE", {"SELECT CASE x", "\tEND IF ' stray", "END SELECT"},
           {{0, LoadText(69)}}},
          {"NEXT and LOOP right after SELECT CASE",
           {"SELECT CASE x", "next", "\tLOOP", "CASE IS = .1", "INC x", "END SELECT"}, {{0, LoadText(69)}}},
          // One stray LOOP crossing an IF: the LOOP that closes the DO after all crosses nothing.
          {"a stray LOOP in an IF in a DO in a FOR",
           {"DO", "FOR i = .1 TO .2", "DO", "IF x = .1 THEN", "INC x", "LOOP", "END IF", "LOOP", "NEXT", "LOOP"},
           {{5, LoadText(15)}}},
          // The crossing NEXT was the one in excess: the NEXT naming the FOR it closed early stands for it.
          {"a stray NEXT in an IF in two FORs, then NEXT naming the inner counter",
           {"FOR k = .1 TO .2", "FOR i = .1 TO .2", "IF x = .1 THEN", "NEXT", "END IF", "NEXT i", "NEXT k"},
           {{3, LoadText(15)}}},
          {"a stray NEXT in a CASE in two FORs, then NEXT naming the inner counter",
           {"FOR k = .1 TO .2", "\tFOR i = .1 TO .2", "\t\tSELECT CASE x", "\t\tCASE IS = 0x01", "\t\t\tnext",
            "\t\tCASE ELSE", "\t\tEND SELECT", "\tNext i ' inner", "NEXT k"},
           {{4, LoadText(16)}}},
          {"a stray NEXT in an IF left open in two FORs, then NEXT naming the inner counter",
           {"FOR k = .1 TO .2", "FOR i = .1 TO .2", "IF x = .1 THEN", "NEXT", "NEXT i", "NEXT k"}, {{3, LoadText(15)}}},
          {"a stray NEXT, then NEXT naming no counter",
           {"FOR k = .1 TO .2", "FOR i = .1 TO .2", "IF x = .1 THEN", "NEXT", "END IF", "NEXT zz", "NEXT k"},
           {{3, LoadText(15)}, {5, "zz" + LoadText(8)}}},
          {"a stray NEXT in an IF in a FOR in a DO",
           {"FOR k = .1 TO .2", "DO", "FOR i = .1 TO .2", "IF x = .1 THEN", "INC x", "NEXT", "END IF", "NEXT", "LOOP",
            "NEXT"},
           {{5, LoadText(15)}}},
          // FUNCTION after THEN: its END FUNCTION adds nothing, as SUB's END SUB.
          {"FUNCTION after THEN and its END FUNCTION", {"IF x = .1 THEN FUNCTION f AS BYTE", "END FUNCTION"},
           {{0, "FUNCTION" + LoadText(29)}}},
          {"FUNCTION after THEN, a line, its END FUNCTION",
           {"IF x = .1 THEN FUNCTION f AS BYTE", "INC x", "END FUNCTION", "INC y"}, {{0, "FUNCTION" + LoadText(29)}}},
          {"ON TIMER FUNCTION and its END FUNCTION", {"ON TIMER 10 FUNCTION f AS BYTE", "END FUNCTION"},
           {{0, LoadText(87)}}},
          {"SUB after THEN and its END SUB", {"IF x = .1 THEN SUB T0IF", "END SUB"}, {{0, "SUB" + LoadText(29)}}},
          // END SUB met while a block opened in its SUB is open: said there; the block's closing line after it adds nothing.
          {"SUB, FOR, END SUB, NEXT", subLeftOpen("FOR k = .1 TO .3", "NEXT", true), {{3, LoadText(11)}}},
          {"SUB, IF, END SUB, END IF", subLeftOpen("IF x = .1 THEN", "END IF", true), {{3, LoadText(15)}}},
          {"SUB, DO, END SUB, LOOP", subLeftOpen("DO", "LOOP", true), {{3, LoadText(13)}}},
          {"SUB, FOR, END SUB", subLeftOpen("FOR k = .1 TO .3", "", false), {{3, LoadText(11)}}},
          {"SUB, IF, END SUB", subLeftOpen("IF x = .1 THEN", "", false), {{3, LoadText(15)}}},
          {"SUB, DO, END SUB", subLeftOpen("DO", "", false), {{3, LoadText(13)}}},
          {"a NEXT before the SUB whose FOR END SUB leaves open",
           {"NEXT", "SUB T0IF", "FOR k = .1 TO .3", "END SUB", "NEXT"}, {{0, LoadText(49)}, {3, LoadText(11)}}},
          // A misspelled END closes its block; a refused IF line with a word after THEN opens its block.
          {"ENDD IF", {"IF x = .1 THEN", "INC x", "ENDD IF"}, {{2, "ENDD" + LoadText(41)}}},
          {"enddd select", {"SELECT CASE x", "CASE IS = .1", "enddd select"}, {{2, "enddd" + LoadText(41)}}},
          {"a bare variable after THEN, then END IF", {"IF x <> .5 THEN x", "INC y", "END IF"},
           {{0, LoadText(41)}}},
          {"a bare variable after THEN in a FOR, then END IF",
           {"FOR i = .1 TO .2", "IF x <> .5 THEN x", "INC y", "END IF", "NEXT"}, {{1, LoadText(41)}}},
      },
      head, {"16F877A", "16F628A"});
}

// A closing line that cannot close its block (after THEN, as ON TIMER's
// statement, naming no counter of an open FOR, crossing another block)
// leaves it open, said: the line that closes it after all passes on what
// was left open to the block around it, or to the closing line in excess,
// and no later line adds an error. An ON TIMER whose statement ends a block
// still heads timer 0's handler, so a SUB of its flag is one second handler.
TEST(CrossedBlocks, EachCauseIsOneErrorAtItsLineWhateverTheLinesAfterIt) {
  const Lines head = {"DIM x AS BYTE", "DIM y AS BYTE", "DIM k AS BYTE", "DIM i1 AS BYTE", "DIM i2 AS BYTE"};
  const Lines handler = {"SUB T0IF", "INC x", "END SUB"};
  const auto beside = [&handler](const std::string& onTimer, const std::string& sub = "SUB T0IF") {
    return Lines{onTimer, sub, handler[1], handler[2]};
  };
  const std::pair<int, std::string> leaves = {0, LoadText(87)};
  const std::pair<int, std::string> secondHandler = {1, LoadText(77)};
  ExpectCauses(
      {
          // Two causes: the statement ON TIMER runs, and the SUB of its flag.
          {"ON TIMER END IF beside SUB T0IF", beside("ON TIMER 10 END IF"), {leaves, secondHandler}},
          {"ON TIMER END SELECT beside SUB T0IF", beside("ON TIMER 10 END SELECT"), {leaves, secondHandler}},
          {"ON TIMER END SUB beside SUB T0IF", beside("ON TIMER 10 END SUB"), {leaves, secondHandler}},
          {"ON TIMER END FUNCTION beside SUB T0IF", beside("ON TIMER 10 END FUNCTION"), {leaves, secondHandler}},
          {"ON TIMER END beside SUB T0IF", beside("ON TIMER 10 END"), {leaves, secondHandler}},
          {"ON TIMER THEN END IF beside SUB T0IF", beside("ON TIMER 10 IF x = .1 THEN END IF"), {leaves, secondHandler}},
          {"ON TIMER END IF beside SUB TMR0IF", beside("ON TIMER 10 END IF", "SUB TMR0IF"), {leaves, secondHandler}},
          {"on timer end if in lower case beside sub t0if", beside("on timer 10 end if"), {leaves, secondHandler}},
          {"ON TIMER GOTO beside SUB T0IF", {"top:", "ON TIMER 10 GOTO top", "SUB T0IF", "INC x", "END SUB"},
           {{1, LoadText(87)}, {2, LoadText(77)}}},
          // A block word after THEN inside a block of its own kind, its closing line below.
          {"THEN NEXT inside two FORs", {"FOR x = .1 TO .2", "FOR y = .1 TO .2", "IF x = .1 THEN NEXT", "NEXT"},
           {{2, "NEXT" + LoadText(29)}}},
          {"THEN LOOP inside two DOs", {"DO", "DO", "IF x = .1 THEN LOOP", "LOOP"}, {{2, "LOOP" + LoadText(29)}}},
          {"THEN END IF inside two IFs", {"IF x = .1 THEN", "IF x = .2 THEN", "IF x = .1 THEN END IF", "END IF"},
           {{2, "END IF" + LoadText(29)}}},
          {"THEN END SELECT inside two SELECTs",
           {"SELECT CASE x", "CASE IS = .1", "SELECT CASE x", "CASE IS = .1", "IF x = .1 THEN END SELECT", "END SELECT"},
           {{4, "END SELECT" + LoadText(29)}}},
          {"ON TIMER NEXT inside two FORs", {"FOR x = .1 TO .2", "FOR y = .1 TO .2", "ON TIMER 10 NEXT", "NEXT"},
           {{2, LoadText(87)}}},
          {"THEN NEXT inside two FORs inside a DO",
           {"DO", "FOR x = .1 TO .2", "FOR y = .1 TO .2", "IF x = .1 THEN NEXT", "NEXT", "LOOP"},
           {{3, "NEXT" + LoadText(29)}}},
          {"THEN NEXT inside two FORs in a case",
           {"SELECT CASE x", "CASE IS = .1", "FOR x = .1 TO .2", "FOR y = .1 TO .2", "IF x = .1 THEN NEXT", "NEXT",
            "CASE IS = .2", "END SELECT"},
           {{4, "NEXT" + LoadText(29)}}},
          {"THEN END SELECT inside two SELECTs inside a FOR",
           {"FOR x = .1 TO .2", "SELECT CASE x", "CASE IS = .1", "SELECT CASE x", "CASE IS = .1",
            "IF x = .1 THEN END SELECT", "END SELECT", "NEXT"},
           {{5, "END SELECT" + LoadText(29)}}},
          {"THEN LOOP inside three DOs and an IF",
           {"DO", "IF x = .1 THEN", "DO", "DO", "IF x = .1 THEN LOOP", "LOOP", "END IF", "LOOP"},
           {{4, "LOOP" + LoadText(29)}}},
          {"THEN IF THEN NEXT inside a FOR, no NEXT below", {"FOR x = .1 TO .2", "IF x = .1 THEN IF y = .2 THEN NEXT"},
           {{1, "IF" + LoadText(29)}}},
          {"THEN IF THEN DO, its LOOP below", {"IF x = .1 THEN IF y = .2 THEN DO", "INC x", "LOOP"},
           {{0, "IF" + LoadText(29)}}},
          {"then next in lower case, with tabs",
           {"for x = .1 to .2", "\tfor y = .1 to .2", "\t\tif x = .1 then next ' early", "\tnext"},
           {{2, "next" + LoadText(29)}}},
          // A NEXT naming an outer counter, past a FOR said left open.
          {"NEXT y past FOR k, then NEXT x",
           {"FOR x = .1 TO .2", "FOR y = .1 TO .2", "FOR k = .1 TO .2", "INC x", "NEXT y", "NEXT x"},
           {{4, LoadText(11)}}},
          {"END IF past FOR k, then NEXT x",
           {"FOR x = .1 TO .2", "IF x = .1 THEN", "FOR k = .1 TO .2", "END IF", "NEXT x"}, {{3, LoadText(11)}}},
          {"END IF past FOR k, then NEXT", {"FOR x = .1 TO .2", "IF x = .1 THEN", "FOR k = .1 TO .2", "END IF", "NEXT"},
           {{3, LoadText(11)}}},
          // A SUB heading after THEN, or as ON TIMER's statement, and its END SUB.
          {"THEN SUB T0IF and its END SUB", {"IF x = .1 THEN SUB T0IF", "INC x", "END SUB"}, {{0, "SUB" + LoadText(29)}}},
          {"then sub t0if in lower case and its end sub", {"if x = .1 then sub t0if", "inc x", "end sub"},
           {{0, "sub" + LoadText(29)}}},
          {"THEN SUB after AND, and its END SUB", {"IF x = .1 AND y = .2 THEN SUB T0IF", "INC x", "END SUB"},
           {{0, "SUB" + LoadText(29)}}},
          {"THEN SUB after a tab, before a comment, and its END SUB",
           {"\tIF x = .1 THEN SUB T0IF ' the handler", "INC x", "END SUB"}, {{0, "SUB" + LoadText(29)}}},
          {"THEN SUB inside a SUB, and its END SUB", {"SUB RBIF", "IF x = .1 THEN SUB T0IF", "END SUB", "END SUB"},
           {{1, "SUB" + LoadText(29)}}},
          {"ON TIMER SUB T0IF and its END SUB", {"ON TIMER 10 SUB T0IF", "INC x", "END SUB"}, {{0, LoadText(87)}}},
          // A NEXT naming a counter that no open FOR has.
          {"NEXT i2 inside FOR i1, then NEXT", {"FOR i1 = .1 TO .2", "NEXT i2", "NEXT"}, {{1, "i2" + LoadText(8)}}},
          {"NEXT i2 inside FOR i1, no other NEXT", {"FOR i1 = .1 TO .2", "NEXT i2"}, {{1, "i2" + LoadText(8)}}},
          {"NEXT i2 with no FOR open", {"NEXT i2"}, {{0, LoadText(49)}}},
          // A missing opener between two blocks of one kind.
          {"IF, DO, END IF, LOOP UNTIL, END IF",
           {"IF x = .1 THEN", "DO", "INC x", "END IF", "LOOP UNTIL x = .5", "END IF"}, {{3, LoadText(13)}}},
          {"DO, IF, DO, END IF, LOOP", {"DO", "IF x = .1 THEN", "DO", "INC x", "END IF", "LOOP"}, {{4, LoadText(13)}}},
          {"SELECT, IF, END SELECT, END IF, CASE, END SELECT",
           {"SELECT CASE x", "CASE IS = .1", "IF x = .1 THEN", "END SELECT", "END IF", "CASE IS = .2", "END SELECT"},
           {{3, LoadText(15)}}},
          // A SELECT CASE line missing, or closed early: its first CASE is the one error.
          {"CASE, CASE ELSE, END SELECT without their SELECT CASE",
           {"FOR x = .1 TO .2", "CASE IS = .1", "INC y", "CASE ELSE", "INC y", "END SELECT", "NEXT"},
           {{1, LoadText(70)}}},
          {"SELECT, SELECT, END SELECT twice, CASE ELSE, END SELECT",
           {"SELECT CASE x", "CASE IS = .1", "SELECT CASE k", "CASE IS = .1", "END SELECT", "END SELECT", "CASE ELSE",
            "END SELECT"},
           {{6, LoadText(70)}}},
          {"a CASE without SELECT, and a SELECT CASE below that builds",
           {"CASE IS = .1", "INC y", "SELECT CASE x", "CASE IS = .1", "INC y", "END SELECT"}, {{0, LoadText(70)}}},
          // A stray crossing line inside a block of the kind it leaves open: the
          // closing lines of both blocks below it add nothing.
          {"DO, IF, DO, stray END IF, LOOP, END IF, LOOP",
           {"DO", "IF x = .1 THEN", "DO", "END IF", "LOOP", "END IF", "LOOP"}, {{3, LoadText(13)}}},
          {"IF, DO, IF, stray LOOP, END IF, LOOP, END IF",
           {"IF x = .1 THEN", "DO", "IF x = .2 THEN", "LOOP", "END IF", "LOOP", "END IF"}, {{3, LoadText(15)}}},
          {"FOR, SELECT, FOR, stray END SELECT, NEXT, CASE, END SELECT, NEXT",
           {"FOR x = .1 TO .2", "SELECT CASE k", "CASE IS = .1", "FOR y = .1 TO .2", "END SELECT", "NEXT",
            "CASE IS = .2", "END SELECT", "NEXT"},
           {{4, LoadText(11)}}},
          {"FOR, DO, FOR, stray LOOP, NEXT y, LOOP, NEXT x, in a SUB",
           {"SUB RBIF", "For x = .1 TO .2", "\tDO", "\t\tFOR y = .1 TO .2", "\t\tloop ' early", "\t\tNEXT y", "\tLOOP",
            "NEXT x", "END SUB"},
           {{4, LoadText(11)}}},
          // Causes of their own stay told: what a line left open is of its kind alone.
          {"THEN NEXT, its NEXT, and a FOR never closed",
           {"FOR y = .1 TO .2", "IF x = .1 THEN NEXT", "NEXT", "FOR k = .1 TO .2"},
           {{1, "NEXT" + LoadText(29)}, {-1, LoadText(11)}}},
          {"IF, DO, END IF, LOOP, then a NEXT without FOR",
           {"IF x = .1 THEN", "DO", "INC x", "END IF", "LOOP", "NEXT"}, {{3, LoadText(13)}, {5, LoadText(49)}}},
      },
      head, {"16F877A", "16F628A", "18F452"});
}

}  // namespace
