// PULSEIN, PULSEOUT, COUNT, MOTORON, MOTOROFF and MOTORSTEP: the lines they
// write, their delays and label numbers, and their errors.
#include <gtest/gtest.h>

#include <algorithm>

#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/operand_test_support.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/expr_test_support.h"
#include "veldrano/compiler/expr/inc_dec_clear.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/statements/motor_statements.h"
#include "veldrano/compiler/statements/pulse_statements.h"
#include "veldrano/compiler/statements/timing_statements.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::ExprDevice;
using veldrano::compiler::testing::JoinLines;

namespace {

using Lines = std::vector<std::string>;

// Builds an expected line with the same formatter the statements use, so a comparison through it
// checks mnemonic, operands and order but not column layout. A test that must pin the columns
// spells the line out as a literal.
std::string I(std::string_view mnemonic, std::string_view operands) { return AsmInstruction(mnemonic, operands); }

// A device with the work registers at `workWidth` and a variable of each width.
struct Device {
  explicit Device(const char* name, const char* workWidth = "BYTE", const char* hz = "4000000") : x(name) {
    // PULSEOUT counts its passes in WREG3 and picks its delay by that register's width, so the
    // width chosen here decides between 994, 988 and 984 us.
    for (const char* w : {"WREG1", "WREG2", "WREG3", "WREG4"}) {
      const std::string width = workWidth;
      if (width == "LONG") x.Long(w);
      else if (width == "WORD") x.Word(w);
      else x.Byte(w);
    }
    x.Byte("b");
    x.Word("wd");
    x.Long("lg");
    // COUNT builds its names from the counter number, "CnT_" + n for the on bit and "COUNT" + n
    // for the variable, so the names the COUNT test uses must be declared here.
    x.Bit("CnT_3");
    x.Bit("CnT_0");
    x.Word("COUNT0");
    x.c().model.OscillatorHz = hz;
    // The line number that diagnostics carry: the expected error texts begin with "7 - " because
    // of it.
    x.c().CurrentLine = 7;
  }
  // Unlike Preview, a run leaves its changes to the compiler state in place. The tests read
  // LabelCounter after it, and a second run goes on from the numbers the first one left.
  template <class Emit>
  Lines Run(Emit emit) {
    return x.Capture(emit);
  }
  // The inline delay of `microseconds` as PAUSE writes it after a label, at
  // the counter now.
  Lines Pause(int microseconds) {
    // Preview gives the lines without using up label numbers, so a statement run afterwards starts
    // at the same counter and its delay carries the same labels. The label line puts the delay
    // where the pulse loops have it, directly after a label; it is dropped again below because the
    // tests place the label themselves.
    Lines lines = x.Preview([&](Compiler& c) {
      c.out.Line("LABEL_0");
      EmitPause(c, SureDelay(c, PlanPause(c, std::to_string(microseconds))));
    });
    lines.erase(lines.begin());
    return lines;
  }
  ExprDevice x;
};

// ---- PULSEIN

// The 12F508 needs no bank or page selection instructions, so its pass delay
// is the full 996 us: 996 cycles at 4 MHz.
TEST(PulseInTest, LevelOneIntoAByteAt4MHzWaitsThenCountsPassesOf996Cycles) {
  Device d("12F508");
  // Precondition for the 996 us below: each bank or page instruction would take one microsecond
  // off the pass, and the expected delay would no longer match.
  ASSERT_EQ(d.x.d().BankSelectInstructions, 0);
  ASSERT_EQ(d.x.d().PageSelectInstructions, 0);
  d.x.c().records.LabelCounter = 40;
  const Lines pause = d.Pause(996);
  ASSERT_FALSE(pause.empty());
  const Lines inc = d.x.Preview([](Compiler& c) { EmitInc(c, "b"); });
  // Level 1 is the resting level: btfsc loops while the pin is 1, and the count ends once btfss
  // finds it at 1 again. The increment comes before that test, so a pulse shorter than one pass
  // still gives 1, and one of 3.5 passes gives 4. The `$-1` wait is the form without an interrupt
  // hold; with one, the jump would go to a window label.
  const Lines lines = d.Run([](Compiler& c) { EmitPulseIn(c, "GP0", true, "b"); });
  EXPECT_EQ(lines, JoinLines({{I("clrwdt", ""), I("btfsc", "GPIO,0"), I("GOTO", "$-1"), I("clrf", "b"), "LABEL_40"},
                         pause,
                         inc,
                         {I("btfss", "GPIO,0"), I("GOTO", "LABEL_40")}}));
  EXPECT_EQ(d.x.c().records.LabelCounter, 44);  // 40, and the delay's three
  EXPECT_TRUE(d.x.Diagnostics().empty());
}

// Level 0 swaps the two skip instructions. The delay shrinks by what the loop costs on the device:
// for a WORD on the 16F877A it is 996 - 2 - 2 - 2 = 990.
TEST(PulseInTest, LevelZeroTestsTheOtherWayAndTheTargetWidthShortensThePass) {
  struct Case {
    const char* device;
    const char* target;
    int microseconds;  // 996 - bank - page - (2 WORD, 4 LONG)
  };
  // One bank instruction on the 18F452; two bank and two page ones on the 16F877A.
  const Case cases[] = {{"18F452", "wd", 993}, {"18F452", "lg", 991}, {"16F877A", "b", 992}, {"16F877A", "wd", 990}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.device) + " " + k.target);
    Device d(k.device);
    SCOPED_TRACE(std::to_string(d.x.d().BankSelectInstructions) + " bank, " +
                 std::to_string(d.x.d().PageSelectInstructions) + " page");
    // Taken before the run, at the counter the statement will start from; the search further down
    // needs the label numbers inside the delay to agree.
    const Lines pause = d.Pause(k.microseconds);
    const Lines lines = d.Run([&](Compiler& c) { EmitPulseIn(c, "RB0", false, k.target); });
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], I("btfss", "PORTB,0"));
    EXPECT_EQ(lines[lines.size() - 2], I("btfsc", "PORTB,0"));
    EXPECT_NE(std::search(lines.begin(), lines.end(), pause.begin(), pause.end()), lines.end());
  }
}

// ---- PULSEOUT

TEST(PulseOutTest, PinLevelsLoopAndTheWorkRegisterWidthChoosesThePass) {
  // The whole pass is compared, so a change to the loop's instructions or to its label numbering
  // shows up here. The jump to LABEL_11 enters at the decrement, and the loop goes on while the
  // carry is set: a length of 100 counts down through 99 to 0, which gives 100 delays, and the
  // next decrement borrows and leaves.
  struct Case {
    const char* workWidth;
    int microseconds;
  };
  for (const Case& k : {Case{"BYTE", 994}, Case{"WORD", 988}, Case{"LONG", 984}}) {
    SCOPED_TRACE(k.workWidth);
    Device d("16F877A", k.workWidth);
    d.x.c().records.LabelCounter = 10;
    const Lines move =
        d.x.Preview([](Compiler& c) { EmitMove(c, SpelledOperand(c, "WREG3"), SpelledOperand(c, ".100")); });
    const Lines dec = d.x.Preview([](Compiler& c) { EmitDec(c, "WREG3"); });
    // PULSEOUT reserves its two labels, 10 and 11, before it writes the delay, so the delay's own
    // labels start at 12. The counter goes back to 10 for the real run.
    d.x.c().records.LabelCounter = 12;
    const Lines pause = d.Pause(k.microseconds);
    d.x.c().records.LabelCounter = 10;
    const Lines lines = d.Run([](Compiler& c) { EmitPulseOut(c, "RB1", true, SpelledOperand(c, ".100")); });
    EXPECT_EQ(lines, JoinLines({{I("bcf", "PORTB,1")}, move, {I("GOTO", "LABEL_11"), "LABEL_10"}, pause,
                           {"LABEL_11", I("clrwdt", "")}, dec,
                           {I("btfsc", "STATUS,0"), I("GOTO", "LABEL_10"), I("bsf", "PORTB,1")}}));
    EXPECT_EQ(d.x.c().records.LabelCounter, 16);  // 10 and 11, the delay's three, one more
  }
  // With resting level 0 the pin is set first and cleared at the end. The first and last lines are
  // enough, as the loop between them does not depend on the level.
  Device d("16F877A");
  const Lines low = d.Run([](Compiler& c) { EmitPulseOut(c, "RB1", false, SpelledOperand(c, "b")); });
  EXPECT_EQ(low.front(), I("bsf", "PORTB,1"));
  EXPECT_EQ(low.back(), I("bcf", "PORTB,1"));
}

// Below about 4 kHz a pass has no delay: PULSEIN puts a clrwdt in its place,
// PULSEOUT's loop jumps back to its decrement. An oscillator of 0 is refused.
TEST(PulseTest, SlowOscillatorLeavesTheDelayOutAndNoOscillatorIsAnError) {
  // At 3000 Hz there are 750 instruction cycles a second, so 992 us is 0.744 of a cycle, which
  // floors to 0 and leaves the delay out.
  Device d("16F877A", "BYTE", "3000");
  d.x.c().records.LabelCounter = 5;
  const Lines in = d.Run([](Compiler& c) { EmitPulseIn(c, "RB0", true, "b"); });
  // The first four lines are the clrwdt, the two-line wait and the clear of the target.
  EXPECT_EQ(Lines(in.begin() + 4, in.begin() + 6), (Lines{"LABEL_5", I("clrwdt", "")}));
  EXPECT_EQ(d.x.c().records.LabelCounter, 6);
  // Starts at label number 6. Without a delay nothing jumps to LABEL_6, so it is not written, but
  // its number is still used up: the counter ends at 8.
  const Lines out = d.Run([](Compiler& c) { EmitPulseOut(c, "RB1", false, SpelledOperand(c, ".3")); });
  EXPECT_EQ(std::count(out.begin(), out.end(), "LABEL_6"), 0);
  EXPECT_EQ(std::count(out.begin(), out.end(), "LABEL_7"), 1);
  EXPECT_EQ(out[out.size() - 2], I("GOTO", "LABEL_7"));
  EXPECT_EQ(d.x.c().records.LabelCounter, 8);
  EXPECT_TRUE(d.x.Diagnostics().empty());

  Device none("16F877A", "BYTE", "0");
  // The delay is worked out before the first line is written, so a refused statement leaves no
  // partial code behind.
  EXPECT_TRUE(none.Run([](Compiler& c) { EmitPulseIn(c, "RB0", true, "b"); }).empty());
  EXPECT_EQ(none.x.Diagnostics(), (Lines{"7 - PULSEIN Impossible to define a routin of delay"}));
  EXPECT_TRUE(none.Run([](Compiler& c) { EmitPulseOut(c, "RB0", true, SpelledOperand(c, "b")); }).empty());
  EXPECT_EQ(none.x.Diagnostics(), (Lines{"7 - PULSEOUT Impossible to define a routin of delay"}));
}

// ---- COUNT

TEST(CountTest, OnOffAndResetOfACounter) {
  // The action is matched without regard to case, and an unknown word such as UP writes nothing
  // and reports nothing. ON gives a single line here; for an enabled counter with a pin it would
  // first record the pin's present level in the counter's CnT_Old bit.
  struct Case {
    int counter;
    const char* action;
    Lines lines;
  };
  Device d("16F877A");
  const Lines onBit = d.x.Preview([](Compiler& c) { EmitBitOp(c, BitOp::Set, "CnT_3"); });
  const Lines offBit = d.x.Preview([](Compiler& c) { EmitBitOp(c, BitOp::Clear, "CnT_0"); });
  const Case cases[] = {{3, "ON", onBit},
                        {0, "off", offBit},
                        {0, "Reset", {I("clrf", "COUNT0"), I("clrf", "COUNT0+1")}},
                        {0, "UP", {}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.counter) + " " + k.action);
    EXPECT_EQ(d.Run([&](Compiler& c) { EmitCount(c, k.counter, k.action); }), k.lines);
  }
  // The table compares ON only with a preview of the same bit operation, so its text is checked
  // here on its own: eight spaces and then bsf.
  ASSERT_EQ(onBit.size(), 1u);
  EXPECT_EQ(onBit[0].substr(0, 11), "        bsf");
  EXPECT_TRUE(d.x.Diagnostics().empty());
}

// ---- Motors

struct MotorDevice {
  // Motor numbers in the statements start at 1, the array at 0: motor 1 is mot[0] on the low half
  // of port B, motor 2 the high half of port C, motor 3 the high half of port B.
  explicit MotorDevice(const char* name) : d(name) {
    auto& mot = d.x.c().model.Mot;
    mot[0] = {0, 1, "100", "PORTB0/3"};
    mot[1] = {0, 1, "100", "PORTC4/7"};
    mot[2] = {0, 1, "50", "PORTB4/7"};
  }
  // An empty `count` passes no operand, which asks for a single step; any other text, such as
  // ".200", gives the counted loop.
  Lines Step(int64_t motor, bool left, int64_t mode, const char* count = "") {
    return d.Run([&](Compiler& c) {
      EmitMotorStep(c, motor, left, mode, *count ? std::optional(SpelledOperand(c, count)) : std::nullopt);
    });
  }
  Device d;
};

// A motor's register keeps its pattern in the low nibble. For a high-nibble motor it is swapped
// for the port write and swapped back afterwards: with 0x03 in WREG_Motor2 and 0xA5 on PORTC, the
// port gets 0x05 | 0x30 = 0x35. Off only sets the direction bits, which turns the four lines into
// inputs, and leaves the port and the register as they are.
TEST(MotorTest, OnAndOffChangeTheMotorsOwnFourLines) {
  MotorDevice m("16F877A");
  EXPECT_EQ(m.d.Run([](Compiler& c) { EmitMotorOn(c, 1); }),
            (Lines{I("clrwdt", ""), I("MOVLW", "0XF0"), I("ANDWF", "TRISB,1"), I("MOVF", "PORTB,0"),
                   I("ANDLW", "0XF0"), I("IORWF", "WREG_Motor1,0"), I("MOVWF", "PORTB")}));
  EXPECT_EQ(m.d.Run([](Compiler& c) { EmitMotorOn(c, 2); }),
            (Lines{I("clrwdt", ""), I("MOVLW", "0X0F"), I("ANDWF", "TRISC,1"), I("SWAPF", "WREG_Motor2,1"),
                   I("MOVF", "PORTC,0"), I("ANDLW", "0X0F"), I("IORWF", "WREG_Motor2,0"), I("MOVWF", "PORTC"),
                   I("SWAPF", "WREG_Motor2,1")}));
  // Written as literals to pin the column layout, which the other expectations take from the
  // formatter.
  EXPECT_EQ(m.d.Run([](Compiler& c) { EmitMotorOff(c, 2); }),
            (Lines{"        MOVLW   0XF0", "        IORWF   TRISC,1"}));
  EXPECT_EQ(m.d.Run([](Compiler& c) { EmitMotorOff(c, 1); }), (Lines{I("MOVLW", "0X0F"), I("IORWF", "TRISB,1")}));
  EXPECT_TRUE(m.d.x.Diagnostics().empty());
}

// A half step reads the next pattern from a table, while a full step goes through WREG_Motor_Move
// and a rotate routine. Going left, the pattern is swapped before the call and again after it;
// going right, it is passed as it stands.
TEST(MotorTest, StepLinesByNibbleDirectionAndMode) {
  MotorDevice m("16F877A");
  const Lines lowTail = {I("MOVF", "PORTB,0"), I("ANDLW", "0XF0"), I("IORWF", "WREG_Motor1,0"), I("MOVWF", "PORTB")};
  EXPECT_EQ(m.Step(1, true, kHalfStep),
            JoinLines({{I("Get@Tab", "LABEL_rlf_MOTOR_Half,WREG_Motor1"), I("nop", ""), I("MOVWF", "WREG_Motor1")},
                  lowTail}));
  EXPECT_EQ(m.Step(1, false, kFullStep),
            JoinLines({{I("movf", "WREG_Motor1,0"), I("MOVWF", "WREG_Motor_Move"), I("CALL", "LABEL_rrf_MOTOR_Full"),
                   I("movf", "WREG_Motor_Move,0"), I("MOVWF", "WREG_Motor1")},
                  lowTail}));
  EXPECT_EQ(m.Step(1, true, kFullStep),
            JoinLines({{I("swapf", "WREG_Motor1,0"), I("MOVWF", "WREG_Motor_Move"), I("CALL", "LABEL_rlf_MOTOR_Full"),
                   I("swapf", "WREG_Motor_Move,0"), I("MOVWF", "WREG_Motor1")},
                  lowTail}));
  // After a full step WREG_Motor_Move already holds the pattern in its high nibble, so it goes to
  // the port directly. The right-hand rotate leaves it in the low nibble, which is why that case
  // swaps the register in place first.
  const Lines highTail = {I("MOVF", "PORTC,0"), I("ANDLW", "0X0F"), I("IORWF", "WREG_Motor_Move,0"),
                          I("MOVWF", "PORTC")};
  EXPECT_EQ(m.Step(2, true, kFullStep),
            JoinLines({{I("swapf", "WREG_Motor2,0"), I("MOVWF", "WREG_Motor_Move"), I("CALL", "LABEL_rlf_MOTOR_Full"),
                   I("swapf", "WREG_Motor_Move,0"), I("MOVWF", "WREG_Motor2")},
                  highTail}));
  EXPECT_EQ(m.Step(2, false, kFullStep),
            JoinLines({{I("movf", "WREG_Motor2,0"), I("MOVWF", "WREG_Motor_Move"), I("CALL", "LABEL_rrf_MOTOR_Full"),
                   I("swapf", "WREG_Motor_Move,1"), I("swapf", "WREG_Motor_Move,0"), I("MOVWF", "WREG_Motor2")},
                  highTail}));
  EXPECT_EQ(m.Step(2, false, kHalfStep),
            (Lines{I("Get@Tab", "LABEL_rrf_MOTOR_Half,WREG_Motor2"), I("nop", ""), I("MOVWF", "WREG_Motor2"),
                   I("SWAPF", "WREG_Motor2,1"), I("MOVF", "PORTC,0"), I("ANDLW", "0X0F"),
                   I("IORWF", "WREG_Motor2,0"), I("MOVWF", "PORTC"), I("SWAPF", "WREG_Motor2,1")}));
  // A mode that is neither: no step.
  EXPECT_TRUE(m.Step(1, true, 2).empty());
  EXPECT_TRUE(m.d.x.Diagnostics().empty());
}

// A count wraps the step in a FOR loop that the statement opens and closes itself. The jump to
// LABEL_MOTOR_20 passes over the body, so the code after that label runs before the first step.
TEST(MotorTest, StepWithACountIsAClosedLoopWithTheRateDelay) {
  MotorDevice m("16F877A");
  Compiler& c = m.d.x.c();
  c.records.LabelCounter = 20;
  const int32_t forBefore = c.records.BlockStacks.ForOpenCount;
  // Read before the step is written, because the loop's two labels take their number from it.
  const int32_t f = c.records.BlockStacks.ForSerial;
  // The same step without a count, which must appear unchanged as the loop's body.
  const Lines step = m.d.x.Preview([](Compiler& k) { EmitMotorStep(k, 3, false, kHalfStep, std::nullopt); });
  const Lines lines = m.Step(3, false, kHalfStep, ".200");
  // A loop left open here would be taken for one of the program's own FOR loops by whatever
  // statement follows.
  EXPECT_EQ(c.records.BlockStacks.ForOpenCount, forBefore);
  const std::string loop = "LABELFOR" + std::to_string(f), next = "LABELNEXT" + std::to_string(f);
  const auto head = std::find(lines.begin(), lines.end(), I("goto", "LABEL_MOTOR_20"));
  ASSERT_NE(head, lines.end());
  EXPECT_EQ(*(head + 1), loop);
  EXPECT_EQ(*(head + 2), I("clrwdt", ""));
  EXPECT_TRUE(std::equal(step.begin(), step.end(), head + 3));
  // Nops after the step pad the pass to its fixed length.
  auto call = head + 3 + static_cast<long>(step.size());
  while (call != lines.end() && *call == I("nop", "")) ++call;
  EXPECT_GT(call - (head + 3 + static_cast<long>(step.size())), 0);
  ASSERT_NE(call, lines.end());
  EXPECT_EQ(*call, I("CALL", "LABEL_MOTOR3_Freq"));
  EXPECT_EQ(*(call + 1), "LABEL_MOTOR_20");
  // One way out and one way back; the label that ends the loop is the last line, so the program
  // goes on right after it.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), I("goto", next)), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), I("goto", loop)), 1);
  EXPECT_EQ(lines.back(), next);
  // At least number 20 is used up, so a later label cannot repeat LABEL_MOTOR_20.
  EXPECT_GE(c.records.LabelCounter, 21);
  EXPECT_TRUE(m.d.x.Diagnostics().empty());
}

// A port the chip lacks and a step without whole hertz are refused by the
// motor statements' checks: here they are defects.
TEST(MotorTest, GpioMotorUsesTrisioAndAPortTheDeviceLacksIsADefect) {
  // GPIO has its direction register under the name TRISIO, while for the lettered ports the letter
  // carries over, PORTD to TRISD.
  EXPECT_EQ(MotorLinesOf("GPIO0/3").tris, "TRISIO");
  EXPECT_EQ(MotorLinesOf("GPIO4/7").port, "GPIO");
  EXPECT_TRUE(MotorLinesOf("GPIO4/7").highNibble);
  EXPECT_FALSE(MotorLinesOf("PORTD0/3").highNibble);
  EXPECT_EQ(MotorLinesOf("PORTD0/3").tris, "TRISD");

  Device d("12F675");
  d.x.c().model.Mot[0] = {0, 1, "100", "GPIO0/3"};
  EXPECT_EQ(d.Run([](Compiler& c) { EmitMotorOff(c, 1); }), (Lines{I("MOVLW", "0X0F"), I("IORWF", "TRISIO,1")}));
  d.x.c().model.Mot[1] = {0, 1, "100", "PORTB0/3"};
  // The 12F675 has GPIO but no PORTB. The refusal arrives as an exception, so the list of
  // diagnostics checked at the end stays empty.
  EXPECT_THROW(EmitMotorOn(d.x.c(), 2), GeneratorDefect);
  d.x.c().model.OscillatorHz = "0";
  // The count matters here: it brings in the loop whose pass has a fixed length in time, and that
  // cannot be worked out from an oscillator of 0.
  EXPECT_THROW(EmitMotorStep(d.x.c(), 1, true, kHalfStep, SpelledOperand(d.x.c(), ".5")), GeneratorDefect);
  EXPECT_TRUE(d.x.Diagnostics().empty());
}

}  // namespace
