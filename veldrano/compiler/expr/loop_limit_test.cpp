/*
 * Pins the exact lines EmitCompareForNext writes for pairs of bits, bytes, words, longs and
 * literals, and expects a GeneratorDefect where a pair has no test. The fixture holds one device
 * with its variables; a helper turns operand texts into typed operands, runs the emitter and hands
 * back the lines. Output is emptied between calls but the label counter runs on, so the label
 * numbers a test expects depend on the calls before it.
 */
#include "veldrano/compiler/expr/loop_limit.h"

#include "veldrano/compiler/expr/expr_test_support.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::ExprDevice;

namespace {

using Lines = std::vector<std::string>;

const std::string kNotValid = "4 -  Condition for \"FOR\" non valid ";

// Byte i, j; word w, v; long l, m; bit t, u on a 14-bit device.
class LoopLimitTest : public ::testing::Test {
 protected:
  LoopLimitTest() : x_("16F877A") {
    for (const char* b : {"i", "j"}) x_.Byte(b);
    for (const char* w : {"w", "v"}) x_.Word(w);
    for (const char* l : {"l", "m"}) x_.Long(l);
    for (const char* t : {"t", "u"}) x_.Bit(t);
    x_.c().CurrentLine = 4;
    // With the counter at 7, the first label a test takes is LABEL_7.
    x_.c().records.LabelCounter = 7;
  }

  Lines Test(const std::string& left, const std::string& right, const std::string& op = "=") {
    x_.ClearOutput();
    EmitCompareForNext(x_.c(), x_.Operand(left), x_.Operand(right), op);
    return x_.Asm();
  }

  ExprDevice x_;
};

TEST_F(LoopLimitTest, ByteAndWordRows) {
  struct Case {
    const char *left, *right;
    Lines lines;
  };
  // Where a high byte is tested first, a mismatch takes goto $+3 past the low bytes' load and
  // compare to the final skpnz; Z is still clear there, so the caller's line is skipped. The bytes
  // of .300 are 0X1 and 0X2C, 256 + 44.
  const Case cases[] = {
      {"i", ".3", {"        clrw", "        iorlw   0X0", "        skpz", "        goto    $+3", "        movlw   0X3",
                   "        subwf   i,0", "        skpnz"}},
      {".3", "i", {"        clrw", "        iorlw   0X0", "        skpz", "        goto    $+3", "        movlw   0X3",
                   "        subwf   i,0", "        skpnz"}},
      {"i", "j", {"        movf    i,0", "        subwf   j,0", "        skpnz"}},
      {"w", "v", {"        movf    w+1,0", "        subwf   v+1,0", "        skpz", "        goto    $+3",
                  "        movf    w,0", "        subwf   v,0", "        skpnz"}},
      {"w", "i", {"        movf    w+1,0", "        skpz", "        goto    $+3", "        movf    w,0",
                  "        subwf   i,0", "        skpnz"}},
      {"i", "w", {"        movf    w+1,0", "        skpz", "        goto    $+3", "        movf    i,0",
                  "        subwf   w,0", "        skpnz"}},
      {"w", ".300", {"        movlw   0X1", "        subwf   w+1,0", "        skpz", "        goto    $+3",
                     "        movlw   0X2C", "        subwf   w,0", "        skpnz"}},
      {"t", ".1", {"        btfsc   WREG5,0"}},
      {"t", ".0", {"        btfss   WREG5,0"}},
  };
  for (const Case& k : cases) EXPECT_EQ(Test(k.left, k.right), k.lines) << k.left << " = " << k.right;
  EXPECT_TRUE(x_.Diagnostics().empty());
  // The jumps in these rows are relative to $, so no label number may be used up.
  EXPECT_EQ(x_.c().records.LabelCounter, 7);
}

TEST_F(LoopLimitTest, LongRowsTakeOneLabelAndTheLongSideIsX) {
  EXPECT_EQ(Test("l", "0x123456"),
            (Lines{"        Movlw   0X12", "        Xorwf   l+2,0", "        Btfss   Status,z", "        GoTo    LABEL_7",
                   "        Movlw   0X34", "        Xorwf   l+1,0", "        Btfss   Status,z", "        GoTo    LABEL_7",
                   "        Movlw   0X56", "        Xorwf   l,0", "LABEL_7", "        Btfsc   Status,z"}));
  EXPECT_EQ(x_.c().records.LabelCounter, 8);
  const Lines mixed = Test("w", "l");
  // A wrong length stops the test here, since the indexes below go up to 10.
  ASSERT_EQ(mixed.size(), 12u);
  EXPECT_EQ(mixed[1], "        Xorwf   l+2,0");
  EXPECT_EQ(mixed[4], "        Movf    w+1,0");
  EXPECT_EQ(mixed[8], "        Movf    w,0");
  EXPECT_EQ(mixed[10], "LABEL_8");
  // A byte has no middle byte, so 0 is loaded in its place.
  EXPECT_EQ(Test("i", "m")[4], "        Movlw   .0");
  EXPECT_EQ(Test(".5", "m")[0], "        Movf    m+2,0");
  EXPECT_EQ(Test("l", "m")[0], "        Movf    m+2,0");
  // Five calls, one label each: 7 + 5 = 12.
  EXPECT_EQ(x_.c().records.LabelCounter, 12);
  EXPECT_TRUE(x_.Diagnostics().empty());
}

TEST_F(LoopLimitTest, BitPairTestsBothStates) {
  const Lines pair = Test("t", "u");
  ASSERT_EQ(pair.size(), 6u);
  // From index 1, $+4 lands on the btfss at index 5; from index 4, $+2 lands on index 6, the
  // caller's own line just past the test.
  EXPECT_EQ(pair[1], "        goto    $+4");
  EXPECT_EQ(pair[4], "        goto    $+2");
  EXPECT_EQ(pair[5].substr(0, 16), "        btfss   ");
}

// FOR's check refuses a bit counter; NEXT tests its counter with "=": any
// other pair is a defect.
TEST_F(LoopLimitTest, NoTestIsADefect) {
  // The pair i, j has a test under "=", so in the last row the operator alone must cause the
  // throw.
  const std::pair<Lines, const char*> cases[] = {
      {{"t", ".5"}, "="}, {{"t", "i"}, "="}, {{"w", "t"}, "="}, {{".1", ".2"}, "="}, {{"i", "j"}, "<>"}};
  for (const auto& [operands, op] : cases) {
    EXPECT_THROW(Test(operands[0], operands[1], op), GeneratorDefect) << operands[0] << op << operands[1];
    EXPECT_TRUE(x_.Diagnostics().empty());
  }
}

}  // namespace
