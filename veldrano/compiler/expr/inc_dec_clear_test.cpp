/*
 * Pins the exact assembler text that EmitInc, EmitDec and EmitClear write for byte, word and long
 * operands. Each test declares variables on an ExprDevice, sets the label counter to a known
 * number, runs one emitter through RunOp and compares the collected lines, the diagnostics and the
 * counter. Since labels are numbered from that counter, it has to be set before the emitter runs.
 * The last two tests cover an undeclared operand and a device that lacks the bank bit.
 */
#include "veldrano/compiler/expr/inc_dec_clear.h"

#include "veldrano/compiler/expr/expr_test_support.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::ExprDevice;

namespace {

using Lines = std::vector<std::string>;

enum class Op { Inc, Dec, Clear };

// Lets the case tables name an operation as data, so one loop can drive all three emitters.
void RunOp(Compiler& c, Op op, std::string operand) {
  switch (op) {
    case Op::Inc: EmitInc(c, operand); break;
    case Op::Dec: EmitDec(c, operand); break;
    case Op::Clear: EmitClear(c, operand); break;
  }
}

struct IncDecCase {
  Op op;
  const char* operand;
  Lines lines;
};

// INCF sets Z only when the byte wraps to zero, and Btfsc skips the high byte's increment while Z
// is clear. For 0x01FF the low byte becomes 0x00, Z is set and the high byte goes to 0x02; for
// 0x0101 the second INCF is skipped.
const Lines kIncWord{"        INCF    w,1", "        Btfsc   Status,z", "        INCF    w+1,1"};
// Subwf leaves C clear on a borrow. Clrw and Movlw do not touch C, so W can be loaded with 0 or 1
// between the two subtractions. For 0x0100 the low byte becomes 0xFF with C clear, W becomes 1 and
// the high byte goes to 0x00.
const Lines kDecWord{"        Movlw   .1", "        Subwf   w,1", "        Clrw", "        Btfss   Status,C",
                     "        Movlw   .1", "        Subwf   w+1,1"};

// Plain operands and elements with a literal index, on a 14-bit device.
TEST(IncDecClear, PlainOperandsByWidth) {
  ExprDevice x("16F877A");
  x.Byte("b");
  x.Word("w");
  x.Long("l");
  x.Word("a", 5);
  // In the long increment the second Z test also serves the case where the middle byte was
  // skipped: Z is then still clear from the low byte, so the upper byte is skipped too. Only
  // 0xFFFF in the lower two bytes carries into the third.
  const IncDecCase cases[] = {
      {Op::Inc, "b", {"        INCF    b,1"}},
      {Op::Inc, "w", kIncWord},
      {Op::Inc, "l",
       {"        INCF    l,1", "        Btfsc   Status,z", "        INCF    l+1,1", "        Btfsc   Status,z",
        "        INCF    l+2,1"}},
      {Op::Inc, "a(3)", {"        INCF    a(3),1", "        Btfsc   Status,z", "        INCF    a(3)+1,1"}},
      {Op::Dec, "b", {"        Movlw   .1", "        Subwf   b,1"}},
      {Op::Dec, "w", kDecWord},
      {Op::Dec, "l",
       {"        Movlw   .1", "        Subwf   l,1", "        Clrw", "        Btfss   Status,C", "        Movlw   .1",
        "        Subwf   l+1,1", "        Clrw", "        Btfss   Status,C", "        Movlw   .1",
        "        Subwf   l+2,1"}},
      {Op::Clear, "b", {"        clrf    b"}},
      {Op::Clear, "w", {"        clrf    w", "        clrf    w+1"}},
      {Op::Clear, "l", {"        clrf    l", "        clrf    l+1", "        clrf    l+2"}},
      {Op::Clear, "a(0x2)", {"        clrf    a(0x2)", "        clrf    a(0x2)+1"}},
  };
  for (const IncDecCase& t : cases) {
    // One device serves all cases, so the lines of the case before have to be dropped first.
    x.ClearOutput();
    x.c().records.LabelCounter = 7;
    RunOp(x.c(), t.op, t.operand);
    EXPECT_EQ(x.Asm(), t.lines) << static_cast<int>(t.op) << " " << t.operand;
    EXPECT_TRUE(x.Diagnostics().empty()) << ::testing::PrintToString(x.Diagnostics()) << t.operand;
    // These forms carry and borrow with skips alone, so the counter must still be 7.
    EXPECT_EQ(x.c().records.LabelCounter, 7) << t.operand;
  }
}

// Elements with a variable index step the indirect register to their further
// bytes: FSR0L/INDF0 where the device has them, else FSR/INDF with the bank bit.
TEST(IncDecClear, VariableIndexElementsStepTheIndirectRegister) {
  struct Case {
    const char* device;
    Op op;
    const char* operand;
    Lines lines;
    int32_t labelAfter;
  };
  // When a byte does not wrap, the goto passes over the register step as well. In the long
  // increment that jump lands on Label_7 with Z still clear, so the next test jumps on to Label_8.
  // Each further byte of INC takes one label, so a word moves the counter from 7 to 8 and a long
  // to 9, while CLEAR has no condition and takes none. Bankisel may set STATUS bit 7, which is why
  // the FSR forms end by clearing it.
  const Case cases[] = {
      {"18F452", Op::Inc, "a(i)",
       {"        INCF    a(i),1", "        Btfss   Status,z", "        goto    Label_7", "        INCF    FSR0L,1",
        "        INCF    INDF0,1", "Label_7"},
       8},
      {"16F877A", Op::Inc, "a(i)",
       {"        INCF    a(i),1", "        Btfss   Status,z", "        goto    Label_7", "        Bankisel a",
        "        INCF    FSR,1", "        INCF    INDF,1", "        bcf     STATUS,7", "Label_7"},
       8},
      {"16F877A", Op::Inc, "l(i)",
       {"        INCF    l(i),1", "        Btfss   Status,z", "        goto    Label_7", "        Bankisel l",
        "        INCF    FSR,1", "        INCF    INDF,1", "        bcf     STATUS,7", "Label_7",
        "        Btfss   Status,z", "        goto    Label_8", "        Bankisel l", "        INCF    FSR,1",
        "        INCF    INDF,1", "        bcf     STATUS,7", "Label_8"},
       9},
      {"16F877A", Op::Clear, "l(i)",
       {"        clrf    l(i)", "        Bankisel l", "        INCF    FSR,1", "        clrf    INDF",
        "        INCF    FSR,1", "        clrf    INDF", "        bcf     STATUS,7"},
       7},
      {"18F452", Op::Clear, "l(i)",
       {"        clrf    l(i)", "        INCF    FSR0L,1", "        clrf    INDF0", "        INCF    FSR0L,1",
        "        clrf    INDF0"},
       7},
      // DEC has no indirect form.
      {"18F452", Op::Dec, "a(i)",
       {"        Movlw   .1", "        Subwf   a(i),1", "        Clrw", "        Btfss   Status,C", "        Movlw   .1",
        "        Subwf   a(i)+1,1"},
       7},
  };
  for (const Case& t : cases) {
    // The device differs from case to case, so each one gets its own with the same three
    // variables.
    ExprDevice x(t.device);
    x.Byte("i");
    x.Word("a", 4);
    x.Long("l", 4);
    x.c().records.LabelCounter = 7;
    RunOp(x.c(), t.op, t.operand);
    EXPECT_EQ(x.Asm(), t.lines) << t.device << " " << t.operand;
    EXPECT_TRUE(x.Diagnostics().empty()) << ::testing::PrintToString(x.Diagnostics()) << t.device << " " << t.operand;
    EXPECT_EQ(x.c().records.LabelCounter, t.labelAfter) << t.device << " " << t.operand;
  }
}

// The check refuses an operand that is no variable: here it is a defect.
TEST(IncDecClear, UndefinedOperandIsADefectForAllThree) {
  // The name "speed" is never declared on this device.
  ExprDevice x("16F877A");
  for (Op op : {Op::Inc, Op::Dec, Op::Clear}) {
    x.ClearOutput();
    EXPECT_THROW(RunOp(x.c(), op, "speed"), GeneratorDefect);
    // The throw has to come before the first line is written, so no half statement is left in the
    // output.
    EXPECT_TRUE(x.Asm().empty());
  }
  // A defect is raised as an exception and is not counted as an error in the user's program.
  EXPECT_EQ(x.c().records.ErrorCount, 0);
}

// Without FSR0L and without an IRP bit the bank-bit clear is refused by the
// bit family; the other lines stand.
TEST(IncDecClear, DeviceWithoutIrpReportsTheBankBitClear) {
  ExprDevice x("12F508");
  x.Byte("i");
  x.Word("a", 2);
  // The diagnostic below starts with this line number.
  x.c().CurrentLine = 4;
  x.c().records.LabelCounter = 1;
  std::string operand = "a(i)";
  EmitInc(x.c(), operand);
  // The same lines as for a word element on the 16F877A, except that the bcf before the label is
  // missing.
  EXPECT_EQ(x.Asm(), (Lines{"        INCF    a(i),1", "        Btfss   Status,z", "        goto    Label_1",
                            "        Bankisel a", "        INCF    FSR,1", "        INCF    INDF,1", "Label_1"}));
  EXPECT_EQ(x.Diagnostics(), Lines{"4 - Veldrano Error Bcf IRP"});
}

}  // namespace
