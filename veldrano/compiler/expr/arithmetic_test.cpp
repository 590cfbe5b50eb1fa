// Generated lines of the arithmetic assignments.
#include <algorithm>

#include "veldrano/compiler/core/operand_test_support.h"
#include "veldrano/compiler/expr/arithmetic.h"
#include "veldrano/compiler/expr/expr_test_support.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::ExprDevice;

namespace {

using Lines = std::vector<std::string>;

// Lays a line out in fixed columns: the mnemonic starts after eight blanks and is padded to eight
// characters, so "movf" gets four blanks before its operands. Without operands the line ends at
// the mnemonic, which lets I("clrw") match a bare instruction exactly and I("movlw", "") serve as
// a prefix.
std::string I(const std::string& mnemonic, const std::string& operands = {}) {
  std::string line = "        " + mnemonic;
  if (operands.empty()) return line;
  line.append(mnemonic.size() < 8 ? 8 - mnemonic.size() : 0, ' ');
  return line + operands;
}

// Clearing the output first makes x.Asm() hold this statement's lines alone. The compiler behind x
// is kept, so what an earlier statement made it remember still counts; the division test depends
// on that.
void Statement(ExprDevice& x, const std::string& dst, const std::string& a, const std::string& op,
               const std::string& b) {
  x.ClearOutput();
  EmitArithmetic(x.c(), SpelledOperand(x.c(), dst), SpelledOperand(x.c(), a), op, SpelledOperand(x.c(), b));
}

// The work registers as the pre-passes declare them in a program with a LONG.
void LongWorkRegisters(ExprDevice& x) {
  for (const char* n : {"WREG1", "WREG2", "WREG3", "WREG4"}) x.Long(n);
}

// Compares whole lines, so letter case and padding count: "Btfss" and "btfss" are different lines
// here.
bool Has(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(Arithmetic, ByteOperandsAddAndSubtractInThreeLines) {
  ExprDevice x("16F877A");
  for (const char* n : {"a", "b", "x"}) x.Byte(n);
  Statement(x, "x", "a", "+", "b");
  EXPECT_EQ(x.Asm(), (Lines{"        Movf    b,0", "        addwf   a,0", "        Movwf   x"}));
  // Subwf takes W away from the file register, so b has to be the operand in W for the result to
  // be a - b. The ",0" leaves the result in W and a unchanged.
  Statement(x, "x", "a", "-", "b");
  EXPECT_EQ(x.Asm(), (Lines{"        Movf    b,0", "        Subwf   a,0", "        Movwf   x"}));
  Statement(x, "x", "a", "%", "b");
  EXPECT_TRUE(x.Asm().empty());
}

// The sum is built in WREG3, so l keeps its value. Movlw leaves the carry alone, and adding 1 with
// addwf, unlike incf, sets the carry again for the next byte. With l = 0x00FFFF and b = 1 the low
// byte becomes 0 with carry, the middle byte 0 with carry, and incf makes the high byte 1:
// 0x010000. Without a first carry both Btfsc skip.
TEST(Arithmetic, LongDestinationWithByteOperandPassesTheCarryOnly) {
  ExprDevice x("16F877A");
  LongWorkRegisters(x);
  x.Byte("b");
  x.Long("l");
  x.Long("y");
  Statement(x, "y", "l", "+", "b");
  EXPECT_EQ(x.Asm(), (Lines{I("movf", "l,0"), I("movwf", "WREG3"), I("movf", "l+1,0"), I("movwf", "WREG3+1"),
                            I("movf", "l+2,0"), I("movwf", "WREG3+2"), I("Movf", "b,0"), I("addwf", "WREG3,1"),
                            I("Movlw", ".1"), I("Btfsc", "Status,c"), I("addwf", "WREG3+1,1"),
                            I("Btfsc", "Status,c"), I("incf", "WREG3+2,1"), I("movf", "WREG3,0"), I("movwf", "y"),
                            I("movf", "WREG3+1,0"), I("movwf", "y+1"), I("movf", "WREG3+2,0"), I("movwf", "y+2")}));
  // After a subtraction the carry flag is set when there was no borrow, so the test turns round to
  // Btfss and the high byte is decremented.
  Statement(x, "y", "l", "-", "b");
  EXPECT_TRUE(Has(x.Asm(), I("Btfss", "Status,c")));
  EXPECT_TRUE(Has(x.Asm(), I("DECF", "WREG3+2,1")));
}

TEST(Arithmetic, NotOfAWordComplementsBothBytesInPlace) {
  ExprDevice x("16F877A");
  x.Word("w");
  Statement(x, "w", "w", "XOR", "0XFFFFFF");
  // Two bytes at two lines each: the mask's third byte has no counterpart in a word and yields no
  // code.
  ASSERT_EQ(x.Asm().size(), 4u);
  EXPECT_EQ(x.Asm()[1], I("xorwf", "w+1,1"));
  EXPECT_EQ(x.Asm()[3], I("xorwf", "w,1"));
  // Both bytes are masked with 0xFF, so the two loads must be equal; how the literal is spelled is
  // left open.
  EXPECT_EQ(x.Asm()[0], x.Asm()[2]);
  EXPECT_EQ(x.Asm()[0].rfind(I("movlw", ""), 0), 0u);
}

TEST(Arithmetic, LogicOnOperandsOfDifferentWidths) {
  ExprDevice x("16F877A");
  x.Byte("b");
  x.Word("w");
  x.Word("y");
  // AND: the byte the narrower operand lacks is 0.
  Statement(x, "y", "b", "AND", "w");
  EXPECT_EQ(x.Asm(), (Lines{I("clrf", "y+1"), I("movf", "w,0"), I("andwf", "b,0"), I("movwf", "y")}));
  // XOR and IOR store the other operand's byte there; the wider first
  // operand changes places with the narrower one.
  Statement(x, "y", "b", "XOR", "w");
  EXPECT_EQ(x.Asm(), (Lines{I("movf", "w+1,0"), I("movwf", "y+1"), I("movf", "w,0"), I("xorwf", "b,0"),
                            I("movwf", "y")}));
  Statement(x, "y", "w", "IOR", "b");
  EXPECT_EQ(x.Asm(), (Lines{I("movf", "w+1,0"), I("movwf", "y+1"), I("movf", "w,0"), I("iorwf", "b,0"),
                            I("movwf", "y")}));
  // In place with a literal: the literal goes into W.
  Statement(x, "w", ".5", "AND", "w");
  // The literal is widened to 0x0005 and applied high byte first, with ",1" writing back to w. A w
  // of 0x1234 ends as 0x0004: 0x12 AND 0 is 0, 0x34 AND 5 is 4.
  EXPECT_EQ(x.Asm(), (Lines{I("movlw", "0X0"), I("andwf", "w+1,1"), I("movlw", "0X5"), I("andwf", "w,1")}));
}

TEST(Arithmetic, LogicOfTwoLiteralsIsRefused) {
  ExprDevice x("16F877A");
  x.Byte("x");
  x.c().CurrentLine = 12;
  Statement(x, "x", ".5", "XOR", ".3");
  EXPECT_TRUE(x.Asm().empty());
  EXPECT_EQ(x.Diagnostics(), Lines{"12 -  Sum of constants not admitted"});
}

// The routine stands in line with the program, so a goto must carry execution over its body to
// LABELDIV3, where the call sequence begins. The dividend goes into WREG2, the divisor into WREG3,
// and the quotient comes back in WREG1. The second division must produce the call sequence alone.
TEST(Arithmetic, DivisionRoutineIsWrittenOnceAtTheFirstDivision) {
  ExprDevice x("16F877A");
  for (const char* n : {"a", "b", "x"}) x.Byte(n);
  Statement(x, "x", "a", "/", "b");
  const Lines first = x.Asm();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.front(), I("goto", "LABELDIV3"));
  const auto end = std::find(first.begin(), first.end(), "LABELDIV3");
  // Needed before end + 1 is formed, which would be invalid if the label were absent.
  ASSERT_NE(end, first.end());
  const Lines tail(end + 1, first.end());
  const Lines call{I("movf", "a,0"), I("movwf", "WREG2"), I("movf", "b,0"), I("movwf", "WREG3"),
                   I("call", "LABEL_DIV0"), I("movf", "WREG1,0"), I("movwf", "x")};
  EXPECT_EQ(tail, call);
  Statement(x, "x", "a", "/", "b");
  EXPECT_EQ(x.Asm(), call);
}

// The three operands are bytes; the three-byte work registers alone bring in the long routines, as
// the copy of WREG1+2 shows. The result is still cut to its low byte for x.
TEST(Arithmetic, ALongAnywhereSelectsTheLongRoutines) {
  ExprDevice x("18F452");
  LongWorkRegisters(x);
  x.Byte("BCount");
  for (const char* n : {"a", "b", "x"}) x.Byte(n);
  Statement(x, "x", "a", "/", "b");
  EXPECT_TRUE(Has(x.Asm(), I("movwf", "BCount")));
  EXPECT_TRUE(Has(x.Asm(), I("movff", "WREG1+2,WREG4+2")));
  EXPECT_EQ(x.Asm().back(), I("movff", "WREG1,x"));
  Statement(x, "x", "a", "*", "b");
  EXPECT_TRUE(Has(x.Asm(), "LABEL_MUL_4"));
  EXPECT_EQ(x.Asm().back(), I("movff", "WREG1,x"));
}

TEST(Arithmetic, RoutinesFollowTheDeclaredWidthOfTheWorkRegisters) {
  ExprDevice x("16F877A");
  for (const char* n : {"WREG1", "WREG2", "WREG3", "WREG4", "a", "b", "x"}) x.Byte(n);
  // A word declared after the work registers widens the flags, not them.
  x.c().records.FeatureUse.UsesWordVariables = true;
  // A one-byte work register has no second byte, so "+1" in a line would reach into whatever is
  // placed after it. The first use of an operator brings its routine along, so the body is checked
  // as well as the call.
  for (const char* op : {"/", "*"}) {
    Statement(x, "x", "a", op, "b");
    for (const std::string& line : x.Asm())
      EXPECT_EQ(line.find("+1"), std::string::npos) << op << ": " << line;
  }
}

TEST(Arithmetic, ByteMultiplicationReturnsAtOnceForAZeroMultiplier) {
  ExprDevice x("16F877A");
  for (const char* n : {"a", "b", "x"}) x.Byte(n);
  Statement(x, "x", "a", "**", "b");
  const Lines lines = x.Asm();
  const auto entry = std::find(lines.begin(), lines.end(), "LABEL_MUL0");
  // Keeps entry + 6 inside the output, and also fails when the label is not found, since the
  // distance is then 0.
  ASSERT_GE(lines.end() - entry, 6);
  // WREG3, which supplies the result, is cleared before the test, so the early return yields 0.
  // Moving WREG1 onto itself changes nothing but the zero flag; skpnz then jumps over the return
  // for a nonzero value.
  EXPECT_EQ(Lines(entry + 1, entry + 6),
            (Lines{I("clrw"), I("clrf", "WREG3"), I("movf", "WREG1,1"), I("skpnz"), I("return")}));
  EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines{I("movf", "WREG3,0"), I("movwf", "x")}));
}

}  // namespace

namespace {

// The first operand is loaded into WREG3, which would destroy a second operand living there. It is
// therefore saved to WREG2 first, both bytes, and the addition reads it from there.
TEST(Arithmetic, WorkRegisterThreeAsSecondOperandKeepsItsOwnValue) {
  ExprDevice x("16F877A");
  for (const char* n : {"WREG1", "WREG2", "WREG3", "WREG4", "a", "y"}) x.Word(n);
  Statement(x, "y", "a", "+", "WREG3");
  const Lines lines = x.Asm();
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 8),
            (Lines{I("movf", "WREG3,0"), I("movwf", "WREG2"), I("movf", "WREG3+1,0"), I("movwf", "WREG2+1"),
                   I("movf", "a,0"), I("movwf", "WREG3"), I("movf", "a+1,0"), I("movwf", "WREG3+1")}));
  // The high byte plus carry is formed in W, leaving WREG2+1 as it was; a byte of 0xFF wraps to 0
  // and skips the next instruction.
  EXPECT_TRUE(Has(lines, I("Incfsz", "WREG2+1,0")));
  EXPECT_EQ(lines.back(), I("movwf", "y+1"));
}

}  // namespace
