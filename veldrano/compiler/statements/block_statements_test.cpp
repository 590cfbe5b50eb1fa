// IF, FOR/NEXT, DO/LOOP/EXIT and SELECT CASE: their lines and block state.
#include <gtest/gtest.h>

#include "veldrano/compiler/compile/inner_statements.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/core/operand_test_support.h"
#include "veldrano/compiler/expr/comparison_generator.h"
#include "veldrano/compiler/expr/expr_test_support.h"
#include "veldrano/compiler/expr/inc_dec_clear.h"
#include "veldrano/compiler/expr/loop_limit.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/statements/select_case.h"
#include "veldrano/compiler/statements/statement_emitters.h"
#include "veldrano/compiler/core/line_key_test_support.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::CompileFixture;
using veldrano::compiler::testing::ExprDevice;

namespace {

using Lines = std::vector<std::string>;

void Append(Lines& to, const Lines& from) { to.insert(to.end(), from.begin(), from.end()); }

// Byte a..f, i, x; word w; long l on a 14-bit device.
class BlockTest : public ::testing::Test {
 protected:
  BlockTest() : x_("16F877A") {
    for (const char* b : {"a", "b", "c", "d", "e", "f", "i", "x", "WREG4"}) x_.Byte(b);
    x_.Word("w");
    x_.Long("l");
    x_.c().CurrentLine = 3;
  }

  Compiler& c() { return x_.c(); }
  BlockStacks& blocks() { return c().records.BlockStacks; }

  // Runs one emitter on what the check read of the statement's tokens;
  // returns the lines it appended.
  template <class Emit>
  Lines Run(const Lines& tokens, Emit emit) {
    // Only the output is cleared between statements. Block state and label counter carry over,
    // which lets a test open a block in one call and close it in a later one.
    x_.ClearOutput();
    x_.Checked(tokens);
    emit(c());
    return x_.Asm();
  }
  // The first token picks the emitter whatever its case, so "end" "if" closes a block too. The
  // token list must not be empty.
  Lines If(const Lines& tokens) { return Run(tokens, vb::UCase(tokens[0]) == "END" ? EmitEndIf : CompileIf); }
  Lines Select(const Lines& tokens) { return Run(tokens, EmitSelectCase); }
  Lines For(const Lines& tokens) {
    return Run(tokens, [](Compiler& k) {
      bool fromMotor = false;
      EmitFor(k, fromMotor);
    });
  }

  // What one of the generators appends with the counter as it is now; the
  // counter is left unchanged.
  template <class Gen>
  Lines Expected(Gen gen) {
    // A generator may take labels of its own. Putting the counter back lets the statement under
    // test start from the same number and write the same labels; other state the generator changes
    // is not restored.
    const int32_t counter = c().records.LabelCounter;
    x_.ClearOutput();
    gen(c());
    const Lines lines = x_.Asm();
    x_.ClearOutput();
    c().records.LabelCounter = counter;
    return lines;
  }
  Lines CompareLines(std::string l, std::string op, std::string r) {
    return Expected([&](Compiler& k) { EmitCompare(k, x_.Operand(l), x_.Operand(r), op); });
  }

  ExprDevice x_;
};

// From 7, the first AND group takes LABEL7 as its failure exit and LABELIF8 as the way into the
// body. If a = b and c = d hold, goto LABELIF8 skips the OR part; if either fails, LABEL7 leads to
// e = f. Its failure exit, LABEL9, is held back until END IF, and three numbers used leave the
// counter at 10.
TEST_F(BlockTest, IfGroupsOfAndOrTakeTheirLabelsAndEndIfClosesTheBody) {
  c().records.LabelCounter = 7;
  Lines want = {"        clrwdt"};
  Append(want, CompareLines("a", "=", "b"));
  Append(want, {"        goto    LABEL7", "        clrwdt"});
  Append(want, CompareLines("c", "=", "d"));
  Append(want, {"        goto    LABEL7", "        goto    LABELIF8", "LABEL7", "        clrwdt"});
  Append(want, CompareLines("e", "=", "f"));
  Append(want, {"        goto    LABEL9", "LABELIF8"});
  EXPECT_EQ(If({"IF", "a", "=", "b", "AND", "c", "=", "d", "OR", "e", "=", "f", "THEN"}), want);
  EXPECT_EQ(c().records.LabelCounter, 10);
  EXPECT_EQ(blocks().IfDepth, 1);
  EXPECT_EQ(If({"END", "IF"}), Lines{"LABEL9"});
  EXPECT_EQ(blocks().IfDepth, 0);
  EXPECT_TRUE(x_.Diagnostics().empty());
}

// The group fixes its exit at LABEL2 when the counter is 2. The long comparison then takes a
// number itself, so reading the counter again for the second goto would give another label.
// LABEL_2 and LABEL2 share the number but differ by the underscore.
TEST_F(BlockTest, AndGroupWithALabelTakingTestKeepsOneExitNumber) {
  c().records.LabelCounter = 2;
  const Lines lines = If({"IF", "a", "=", "b", "AND", "l", "=", ".5", "THEN"});
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "        goto    LABEL2"), 2);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "LABEL_2"), lines.end());  // the long test's own label
  EXPECT_EQ(If({"END", "IF"}), Lines{"LABEL2"});
}

// With the counter at 0 and one number per IF, level k exits at LABELk. Closing must therefore run
// from LABEL39 down to LABEL0.
TEST_F(BlockTest, NestedIfsCloseInnerFirstAndGrowBeyondElevenLevels) {
  const int depth = 40;
  for (int k = 0; k < depth; ++k) If({"IF", "a", "=", "b", "THEN"});
  EXPECT_EQ(blocks().IfDepth, depth);
  for (int k = depth - 1; k >= 0; --k) EXPECT_EQ(If({"end", "if"}), Lines{"LABEL" + std::to_string(k)});
}

// From 4, LABEL4 leads from the failed first test to the second, LABELIF5 enters the body and
// LABEL6 ends it. The statement needs no END IF: its closing label follows the move at once and
// the depth is 0 again.
TEST_F(BlockTest, SingleLineIfCompilesTheStatementAfterThen) {
  c().records.LabelCounter = 4;
  const Lines lines = If({"IF", "a", "=", "b", "OR", "c", "=", "d", "THEN", "x", "=", ".1"});
  const Lines move = Expected([](Compiler& k) { EmitMove(k, SpelledOperand(k, "x"), SpelledOperand(k, ".1")); });
  // Guards the iterator arithmetic below, which steps back over the move and its two labels.
  ASSERT_GE(lines.size(), move.size() + 2);
  const Lines tail(lines.end() - static_cast<long>(move.size()) - 2, lines.end());
  Lines want = {"LABELIF5"};
  Append(want, move);
  want.push_back("LABEL6");
  EXPECT_EQ(tail, want);
  EXPECT_EQ(blocks().IfDepth, 0);
  // The statement after THEN has three words, so a leftover of the longer IF line would show in
  // the fourth entry.
  EXPECT_EQ(LineKeyForTests::Words(c())[3], "");  // nothing of the IF line is left behind
}

TEST_F(BlockTest, IfDiagnostics) {
  // No connector: the clrwdt of the condition, then text 46 with the empty token 4.
  EXPECT_EQ(If({"IF", "a", "=", "b"}), Lines{"        clrwdt"});
  EXPECT_EQ(x_.Diagnostics(), Lines{"3 -  Not valid, attended -THEN,OR,AND"});
  // A wrong second connector still shows token 4.
  Lines lines = If({"IF", "a", "=", "b", "AND", "c", "=", "d", "ELSE"});
  // The second condition gets its clrwdt before its connector is judged, but no comparison once
  // that connector is refused.
  EXPECT_EQ(lines.back(), "        clrwdt");
  EXPECT_EQ(x_.Diagnostics(), Lines{"3 - AND Not valid, attended -THEN,OR,AND"});
  // IF after THEN: the goto is written, the block is not opened.
  lines = If({"IF", "a", "=", "b", "THEN", "IF", "c", "=", "d", "THEN"});
  // 21 characters cover the goto and the word LABEL, leaving the label's number open.
  EXPECT_EQ(lines.back().substr(0, 21), "        goto    LABEL");
  EXPECT_EQ(x_.Diagnostics(), Lines{"3 - IF Variable not admitted after THEN"});
  EXPECT_EQ(blocks().IfDepth, 0);
}

TEST_F(BlockTest, ForNextOnAByteGivesTheLoopLines) {
  Lines want = Expected([](Compiler& k) { EmitMove(k, SpelledOperand(k, "i"), SpelledOperand(k, ".1")); });
  Append(want, {"LABELFOR0", "        clrwdt"});
  EXPECT_EQ(For({"FOR", "i", "=", ".1", "TO", ".3"}), want);
  EXPECT_EQ(blocks().ForOpenCount, 1);
  // The limit test comes before the increment, and its goto jumps past it, so the counter leaves
  // the loop still holding the limit, here 3.
  want = Expected([&](Compiler& k) { EmitCompareForNext(k, x_.Operand("i"), x_.Operand(".3"), "="); });
  want.push_back("        goto    LABELNEXT0");
  Append(want, Expected([](Compiler& k) {
           std::string v = "i";
           EmitInc(k, v);
         }));
  Append(want, {"        goto    LABELFOR0", "LABELNEXT0"});
  // The name after NEXT does not choose the loop: "j" still closes the loop on i.
  EXPECT_EQ(Run({"NEXT", "j"}, EmitNext), want);
  EXPECT_EQ(blocks().ForOpenCount, 0);
  // ForCurrent is a zero-based index, so 0 also stands for the first loop being open; ForOpenCount
  // tells the two apart. ForSerial stays at 1 so that a later loop gets fresh labels.
  EXPECT_EQ(blocks().ForCurrent, 0);
  EXPECT_EQ(blocks().ForSerial, 1);
}

TEST_F(BlockTest, ForStepAndMotorEntry) {
  For({"FOR", "w", "=", ".1", "TO", ".9", "STEP", ".2"});
  // Steps are stored under the loop's serial number: w is loop 0, i is loop 1.
  EXPECT_EQ(blocks().ForStep[0].value, 2);
  For({"for", "i", "=", ".1", "to", ".9", "step", ".1"});
  EXPECT_EQ(blocks().ForStep[1].value, 1);
  // A step of one is the plain increment.
  const Lines next = Run({"NEXT"}, EmitNext);
  EXPECT_NE(std::find(next.begin(), next.end(), "        INCF    i,1"), next.end());
  // Set just before the motor entry so that the number in LABEL_MOTOR_12 is known. The loop itself
  // is number 2, since closing loop 1 does not free its number.
  c().records.LabelCounter = 12;
  const Lines motor = Run({"for", "WREG4", "=", ".0", "to", "x"}, [](Compiler& k) {
    bool fromMotor = true;
    EmitFor(k, fromMotor);
  });
  ASSERT_GE(motor.size(), 3u);
  EXPECT_EQ(Lines(motor.end() - 3, motor.end()),
            (Lines{"        goto    LABEL_MOTOR_12", "LABELFOR2", "        clrwdt"}));
  // EmitFor uses the number without advancing the counter, so the code that places the motor label
  // can still read it there.
  EXPECT_EQ(c().records.LabelCounter, 12);
}

// FOR and DO count separately, so the DO between the two FOR loops is number 0. EXIT do from
// inside the inner FOR leaves both that FOR and the DO.
TEST_F(BlockTest, NestedLoopsCloseInnerFirstAndExitNamesTheInnermost) {
  For({"FOR", "i", "=", ".1", "TO", ".3"});
  Run({"DO"}, EmitDo);
  For({"FOR", "x", "=", ".1", "TO", ".3"});
  EXPECT_EQ(Run({"EXIT", "FOR"}, EmitExit), Lines{"        goto    LABELNEXT1"});
  EXPECT_EQ(Run({"EXIT", "do"}, EmitExit), Lines{"        goto    LABELLOOP0"});
  EXPECT_EQ(Run({"NEXT"}, EmitNext).back(), "LABELNEXT1");
  EXPECT_EQ(Run({"EXIT", "FOR"}, EmitExit), Lines{"        goto    LABELNEXT0"});
  EXPECT_EQ(Run({"LOOP"}, EmitLoop), (Lines{"        goto    LABELDO0", "LABELLOOP0"}));
  EXPECT_EQ(Run({"NEXT"}, EmitNext).back(), "LABELNEXT0");
  EXPECT_EQ(Run({"EXIT", "SUB"}, EmitExit), Lines{});
  EXPECT_EQ(x_.Diagnostics(), Lines{"3 - SUB Not valid attended 'DO' or 'FOR' after EXIT"});
}

TEST_F(BlockTest, ManyLoopsGrowTheTablesAndCloseTheRightOne) {
  // Far beyond the 31 loops the fixed tables held.
  for (int k = 0; k < 60; ++k) For({"FOR", "i", "=", ".1", "TO", ".3"});
  for (int k = 0; k < 60; ++k) Run({"DO"}, EmitDo);
  EXPECT_EQ(Run({"LOOP"}, EmitLoop).back(), "LABELLOOP59");
  EXPECT_EQ(blocks().DoCurrent, 58);
  EXPECT_EQ(Run({"NEXT"}, EmitNext).back(), "LABELNEXT59");
  EXPECT_EQ(Run({"NEXT"}, EmitNext).back(), "LABELNEXT58");
  EXPECT_EQ(blocks().ForCurrent, 57);
}

// The goto back to LABELDO0 is skipped when the written test holds, so WHILE needs the opposite
// test. WHILE x < 5 tests x >= 5: at 4 the loop repeats, at 5 it ends. UNTIL already names the
// ending condition.
TEST_F(BlockTest, LoopWhileNegatesAndUntilKeepsTheOperator) {
  Run({"DO"}, EmitDo);
  const struct {
    const char* form;
    const char* written;
    const char* tested;
  } cases[] = {{"WHILE", "<", ">="}, {"WHILE", ">=", "<"}, {"while", "=", "<>"}, {"WHILE", "#", "="},
               {"UNTIL", "=", "="},  {"until", "=<", "=<"}};
  for (const auto& k : cases) {
    // Reopens loop 0 by hand, so one DO serves every case and the labels keep the number 0.
    blocks().DoCurrent = 0;
    blocks().DoClosed[0] = false;
    Lines want = CompareLines("x", k.tested, ".5");
    Append(want, {"        goto    LABELDO0", "LABELLOOP0"});
    EXPECT_EQ(Run({"LOOP", k.form, "x", k.written, ".5"}, EmitLoop), want) << k.form << " " << k.written;
  }
  // An unknown operator: text 30, the loop is still closed.
  blocks().DoClosed[0] = false;
  // No comparison is written for a refused condition, which leaves a plain jump back to the DO.
  EXPECT_EQ(Run({"LOOP", "WHILE", "x", "=>=", ".5"}, EmitLoop), (Lines{"        goto    LABELDO0", "LABELLOOP0"}));
  EXPECT_EQ(x_.Diagnostics(), Lines{"3 -  Condition not valid for LOOP WHILE "});
}

// The first condition is dropped along with the second, so not even x = .5 is tested. The message
// shows the connector that caused the refusal.
TEST_F(BlockTest, LoopWithMoreThanOneConditionIsRefused) {
  Run({"DO"}, EmitDo);
  for (const char* form : {"UNTIL", "WHILE"}) {
    for (const char* connector : {"OR", "and"}) {
      blocks().DoCurrent = 0;
      blocks().DoClosed[0] = false;
      EXPECT_EQ(Run({"LOOP", form, "x", "=", ".5", connector, "x", "=", ".6"}, EmitLoop),
                (Lines{"        goto    LABELDO0", "LABELLOOP0"}));
      EXPECT_EQ(x_.Diagnostics(), Lines{"3 - " + std::string(connector) + " Condition not valid for LOOP WHILE "});
    }
  }
}

TEST_F(BlockTest, SelectCaseGivesTheCaseLabelsInOrder) {
  // Two SELECT blocks came and went before this one.
  blocks().SelectSerial = 2;
  // Selects are numbered from 1, and 0 means none is open. Marking 1 and 2 closed makes this block
  // number 3 and lets END SELECT fall back to 0.
  blocks().SelectClosed[1] = blocks().SelectClosed[2] = true;
  EXPECT_TRUE(Select({"SELECT", "CASE", "x"}).empty());
  Lines want = {"        clrwdt"};
  Append(want, CompareLines("x", "=", ".1"));
  want.push_back("        goto    LABELCAS30");
  EXPECT_EQ(Select({"CASE", "IS", "=", ".1"}), want);
  // From the second CASE on, the body before it must first jump to the end of the select.
  // LABELCAS30 follows that jump because the failed first test lands there.
  want = {"        goto    LABELSEL3", "LABELCAS30", "        clrwdt"};
  Append(want, CompareLines("x", ">", ".5"));
  want.push_back("        goto    LABELCAS31");
  EXPECT_EQ(Select({"CASE", "IS", ">", ".5"}), want);
  // ELSE has no test that can fail, so it takes no new case label and END SELECT has only
  // LABELSEL3 left to write.
  EXPECT_EQ(Select({"CASE", "ELSE"}), (Lines{"        goto    LABELSEL3", "LABELCAS31"}));
  EXPECT_EQ(Select({"END", "SELECT"}), Lines{"LABELSEL3"});
  EXPECT_EQ(blocks().SelectCurrent, 0);
}

TEST_F(BlockTest, SelectWithoutElseNestedSelectAndTheSubjectKept) {
  Select({"SELECT", "CASE", "x"});
  Select({"CASE", "IS", "<", ".4"});  // the exchange must not reach the subject
  Select({"SELECT", "CASE", "a"});
  EXPECT_EQ(blocks().SelectCurrent, 2);
  Select({"CASE", "ELSE"});
  EXPECT_EQ(Select({"END", "SELECT"}), Lines{"LABELSEL2"});
  EXPECT_EQ(blocks().SelectCurrent, 1);
  // The inner select on a has its own entry, so the outer subject is still x when its block
  // becomes current again.
  EXPECT_EQ(blocks().SelectSelector[1].name, "x");
  // Without CASE ELSE, the label for the last failed test is still pending, and END SELECT writes
  // it ahead of the end label.
  EXPECT_EQ(Select({"END", "SELECT"}), (Lines{"LABELCAS10", "LABELSEL1"}));
}

// Without the underscore, case 12 of select 1 and case 2 of select 11 would both be LABELCAS112.
// Below ten the last digit is the case number, so no separator is needed.
TEST(CaseLabel, CaseNumbersFromTenKeepSelectsApart) {
  EXPECT_EQ(CaseLabel(3, 1), "LABELCAS31");
  EXPECT_EQ(CaseLabel(11, 2), "LABELCAS112");
  EXPECT_EQ(CaseLabel(1, 12), "LABELCAS1_12");
  EXPECT_EQ(CaseLabel(11, 12), "LABELCAS11_12");
}

TEST(BlockBalance, ForWithoutNextEndsTheCompileWithTheBalanceError) {
  const bool english = veldrano::compiler::testing::kExprEnglishTexts;
  ASSERT_TRUE(english);
  CompileFixture f({"DIM i AS BYTE", "FOR i = .1 TO .3", "i = .2"});
  // Completed does not mean free of errors: the unbalanced loop is reported through the
  // diagnostics.
  ASSERT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
  const Lines& d = f.diagnostics.lines;
  ASSERT_GE(d.size(), 2u);
  EXPECT_EQ(d[d.size() - 3], " Number of instructions FOR greater of NEXT");
}

}  // namespace
