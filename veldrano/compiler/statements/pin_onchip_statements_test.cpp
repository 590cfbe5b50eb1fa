// ROTATE, REVERSE, TOGGLE, the direction writers, READ, VOUT, PEEK and POKE:
// the lines they write and their diagnostics.
#include <gtest/gtest.h>

#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/operand_test_support.h"
#include "veldrano/compiler/expr/expr_test_support.h"
#include "veldrano/compiler/statements/onchip_statements.h"
#include "veldrano/compiler/statements/operand_arguments.h"
#include "veldrano/compiler/statements/pin_statements.h"
#include "veldrano/compiler/statements/timing_statements.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::ExprDevice;
using veldrano::compiler::testing::JoinLines;

namespace {

using Lines = std::vector<std::string>;

// Expected lines go through the generator's own formatter, so the tests fix mnemonics and operands
// and leave column spacing to it.
std::string I(std::string_view mnemonic, std::string_view operands) { return AsmInstruction(mnemonic, operands); }

struct Device {
  explicit Device(const char* name) : x(name) {
    // The work registers and variables that the emitters and the tests refer to are declared up
    // front, of each width: bytes, a two-byte Speed, a three-byte total and a single bit.
    for (const char* b : {"WREG1", "WREG2", "WREG3", "WREG4", "TABREG", "StatusA", "b"}) x.Byte(b);
    x.Word("Speed");
    x.Long("total");
    x.Bit("flag");
    x.c().CurrentLine = 12;
  }
  // Calls on one Device share its compiler, so state such as the label counter carries on from one
  // captured run to the next.
  template <class Emit>
  Lines Run(Emit emit) {
    return x.Capture(emit);
  }
  ExprDevice x;
};

// ---- ROTATE

TEST(RotateTest, CarryClearedThenEachByteInShiftingOrder) {
  // Direction 1 is left and starts at the low byte; 0 is right and starts at the high byte. The
  // bit leaving one byte waits in the carry for the next, so the order decides whether it lands in
  // the neighbour. Carry is cleared once, before the first byte, so that a zero enters at the end.
  struct Case {
    const char* device;
    const char* target;
    int64_t direction;
    Lines rotates;
  };
  const Case cases[] = {
      {"16F877A", "Speed", 1, {I("rlf", "Speed,1"), I("rlf", "Speed+1,1")}},
      {"16F877A", "Speed", 0, {I("rrf", "Speed+1,1"), I("rrf", "Speed,1")}},
      {"16F877A", "total", 0, {I("rrf", "total+2,1"), I("rrf", "total+1,1"), I("rrf", "total,1")}},
      {"16F877A", "total", 1, {I("rlf", "total,1"), I("rlf", "total+1,1"), I("rlf", "total+2,1")}},
      {"16F877A", "b", 1, {I("rlf", "b,1")}},
      {"16F877A", "PORTB", 0, {I("rrf", "PORTB,1")}},
      {"18F452", "Speed", 1, {I("rlf", "Speed,1"), I("rlf", "Speed+1,1")}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.device) + " " + k.target + " " + std::to_string(k.direction));
    // A fresh device for each case keeps lines and diagnostics of one case out of the next.
    Device d(k.device);
    EXPECT_EQ(d.Run([&](Compiler& c) { EmitRotate(c, k.target, k.direction); }),
              JoinLines({{I("bcf", "STATUS,C")}, k.rotates}));
    EXPECT_TRUE(d.x.Diagnostics().empty());
  }
}

// ROTATE's check refuses a bit (23): here it is a defect.
TEST(RotateTest, BitIsADefectAndAnOtherDirectionNoRotate) {
  Device d("16F877A");
  // The defect is thrown and leaves the diagnostics empty, which separates an error of the
  // compiler from one the user is told about. A direction without a value is different: it writes
  // no lines.
  EXPECT_THROW(EmitRotate(d.x.c(), "flag", kShiftLeft), GeneratorDefect);
  EXPECT_TRUE(d.x.Diagnostics().empty());
  EXPECT_THROW(EmitRotate(d.x.c(), "RB0", 0), GeneratorDefect);
  EXPECT_TRUE(d.Run([](Compiler& c) { EmitRotate(c, "b", std::nullopt); }).empty());
}

// ---- REVERSE, TOGGLE, directions

TEST(ReverseTest, OneMaskAndXorPerPortInMapOrderMirrorsOnce) {
  Device d("16F877A");
  // PORTB is mapped at 0x06 and 0x106: one group for it all the same.
  const Lines lines = d.Run([](Compiler& c) { EmitReverse(c, {"RB3", "rc1", "RB0", "", "nothing"}); });
  EXPECT_EQ(lines, (Lines{I("clrf", "WREG1"), I("bsf", "WREG1,3"), I("bsf", "WREG1,0"), I("movf", "WREG1,0"),
                          I("XORWF", "TRISB,1"), I("clrf", "WREG1"), I("bsf", "WREG1,1"), I("movf", "WREG1,0"),
                          I("XORWF", "TRISC,1"), I("clrf", "WREG1")}));
  // With no pin found, the initial clear of the mask is all that remains. The 12F675 case below
  // has one port and expects no clear after its group, unlike the list above.
  EXPECT_EQ(d.Run([](Compiler& c) { EmitReverse(c, {"nothing"}); }), Lines{I("clrf", "WREG1")});
  Device g("12F675");
  EXPECT_EQ(g.Run([](Compiler& c) { EmitReverse(c, {"GP4"}); }),
            (Lines{I("clrf", "WREG1"), I("bsf", "WREG1,4"), I("movf", "WREG1,0"), I("XORWF", "TRISIO,1")}));
}

TEST(ToggleTest, TestJumpSetTestClear) {
  Device d("16F877A");
  // With the bit low, btfsc skips the goto, bsf sets it, and btfss then skips the bcf. With the
  // bit high, the goto jumps three instructions ahead, straight to the bcf. The second test is
  // what keeps a bit just set from being cleared again.
  EXPECT_EQ(d.Run([](Compiler& c) { EmitToggle(c, "RB2"); }),
            (Lines{I("btfsc", "PORTB,2"), I("goto", "$+3"), I("bsf", "PORTB,2"), I("btfss", "PORTB,2"),
                   I("bcf", "PORTB,2")}));
}

TEST(DirectionTest, PinAndPortDirectionRegisters) {
  Device d("16F877A");
  EXPECT_EQ(d.Run([](Compiler& c) { EmitPinDirection(c, "PORTB", 3, PortDirection::Input); }),
            Lines{I("bsf", "TRISB,3")});
  EXPECT_EQ(d.Run([](Compiler& c) { EmitPinDirection(c, "PORTD", 7, PortDirection::Output); }),
            Lines{I("bcf", "TRISD,7")});
  // A port takes two instructions, a load of W and its move to the register. The spelling of the
  // load is left open here.
  const Lines in = d.Run([](Compiler& c) { EmitPortDirection(c, "PORTC", PortDirection::Input); });
  ASSERT_EQ(in.size(), 2u);
  EXPECT_EQ(in[1], I("movwf", "TRISC"));
  // No TRISG: the W load alone.
  EXPECT_EQ(d.Run([](Compiler& c) { EmitPortDirection(c, "PORTG", PortDirection::Output); }).size(), 1u);
  Device g("12F675");
  // The direction register of GPIO is TRISIO, so its name cannot be formed by replacing PORT with
  // TRIS.
  EXPECT_EQ(g.Run([](Compiler& c) { EmitPinDirection(c, "GPIO", 5, PortDirection::Output); }),
            Lines{I("bcf", "TRISIO,5")});
}

// ---- READ

// The decimal literal of the ADCON0 load.
int Adcon0Literal(const Lines& lines) {
  // Stops at the first move into ADCON0 and reads the number after the point in the line before
  // it. The bound i + 1 also covers an empty list. The fallback -1 has all bits set, so masked
  // with 0x39 it matches neither expected value below.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i + 1] == I("movwf", "ADCON0")) return std::stoi(lines[i].substr(lines[i].find('.') + 1));
  return -1;
}

TEST(ReadTest, ChannelBitsAdonDelayAndResultMoves) {
  Device d("16F877A");
  Compiler& c = d.x.c();
  c.model.OscillatorHz = "4000000";
  c.model.PinoutSettings.Adfm = 1;
  // The wait is produced by the same planner and emitter that READ is expected to use, so the
  // comparison holds even if the delay code changes its form.
  const Lines delay = d.x.Preview([](Compiler& k) { EmitPause(k, SureDelay(k, PlanPause(k, "10"))); });
  const Lines lines = d.Run([](Compiler& k) { EmitRead(k, 5, "Speed", false); });
  const int adcon0 = Adcon0Literal(lines);
  // The mask keeps the channel bits 5 to 3 and the on bit 0, leaving the clock selection open.
  // Channel 5 is 5 << 3 = 0x28, plus 1 gives 0x29.
  EXPECT_EQ(adcon0 & 0x39, 0x29) << adcon0;  // CHS2..0 = 101, ADON
  // The done flag is cleared before the start bit is set; a flag left from an earlier conversion
  // would end the wait at once.
  const Lines tail = {I("bcf", "PIR1,6"), I("bsf", "ADCON0,2"), I("btfss", "PIR1,6"), I("GOTO", "$-1")};
  ASSERT_GE(lines.size(), 2 + delay.size() + tail.size());
  EXPECT_EQ(Lines(lines.begin() + 2, lines.begin() + 2 + static_cast<long>(delay.size())), delay);
  EXPECT_EQ(Lines(lines.begin() + 2 + static_cast<long>(delay.size()),
                  lines.begin() + 2 + static_cast<long>(delay.size() + tail.size())),
            tail);

  // At 32768 Hz one instruction cycle lasts about 122 us, so 10 us hold no whole cycle and
  // PlanPause gives no plan. The conversion then starts right after the two lines that load
  // ADCON0.
  c.model.OscillatorHz = "32768";
  const Lines slow = d.Run([](Compiler& k) { EmitRead(k, 1, "b", true); });
  EXPECT_EQ(Adcon0Literal(slow) & 0x39, 0x09);
  EXPECT_EQ(Lines(slow.begin() + 2, slow.begin() + 6), tail);
  EXPECT_NE(std::find(slow.begin(), slow.end(), I("movwf", "b")), slow.end());
  EXPECT_TRUE(d.x.Diagnostics().empty());
}

// The check refuses READ on a chip with no converter; reaching the generator
// there is a defect, not a user's error.
TEST(ReadTest, NoStartBitIsADefectOfTheGenerator) {
  Device d("16F628A");
  EXPECT_THROW(d.Run([](Compiler& k) { EmitRead(k, 0, "b", false); }), GeneratorDefect);
  EXPECT_TRUE(d.x.Diagnostics().empty());
}

// ---- VOUT

TEST(VoutTest, LevelIntoTheLowNibbleAndTheOutputEnable) {
  Device d("16F628A");
  // The new value is combined in W and reaches VRCON in one write. For level 5 and a register of
  // 0xA3: 0x05 | 0xF0 = 0xF5 is kept in WREG4, 0xA3 | 0x0F = 0xAF, and the AND of both is 0xA5.
  const Lines keep = {I("IORLW", "0XF0"), I("MOVWF", "WREG4"), I("MOVF", "VRCON,0"), I("IORLW", "0X0F"),
                      I("ANDWF", "WREG4,0"), I("MOVWF", "VRCON")};
  EXPECT_EQ(d.Run([](Compiler& c) { EmitVout(c, ".5", 5, 0); }), JoinLines({{I("MOVLW", ".5")}, keep}));
  EXPECT_EQ(d.Run([](Compiler& c) { EmitVout(c, "Speed", std::nullopt, 1); }), JoinLines({{I("MOVF", "Speed+1,0")}, keep}));
  EXPECT_EQ(d.Run([](Compiler& c) { EmitVout(c, "Speed", std::nullopt, 0); }), JoinLines({{I("MOVF", "Speed+0,0")}, keep}));
  // The byte selector has no effect on a one-byte variable: b is read without an offset even with
  // 1.
  EXPECT_EQ(d.Run([](Compiler& c) { EmitVout(c, "b", std::nullopt, 1); }), JoinLines({{I("MOVF", "b,0")}, keep}));
  EXPECT_EQ(d.Run([](Compiler& c) { EmitVoutOutput(c, true); }), Lines{I("bsf", "VRCON,6")});
  Device a("16F877A");
  const Lines c = a.Run([](Compiler& k) { EmitVout(k, "b", std::nullopt, 0); });
  EXPECT_EQ(c.back(), I("MOVWF", "cVRCON"));
  EXPECT_EQ(a.Run([](Compiler& k) { EmitVoutOutput(k, false); }), Lines{I("bcf", "CVRCON,6")});
  EXPECT_TRUE(a.x.Diagnostics().empty());
}

// ---- PEEK and POKE

// GIE is cleared until it reads clear: on the 14-bit core an interrupt taken
// while the clear runs returns with GIE set. (The simulator samples GIE after
// the clear, so only the sequence's lines show this.)
TEST(EepromTest, PokeHoldsInterruptsAndClearsEeifUnlessItsHandlerIsCalled) {
  Device d("16F877A");
  Compiler& c = d.x.c();
  // A fixed start makes the label names predictable. Each POKE takes two labels, one for the loop
  // that clears GIE and one for the wait, so the next call begins at 42.
  c.records.LabelCounter = 40;
  const Lines lines = d.Run([](Compiler& k) { EmitPoke(k, SpelledOperand(k, ".16"), SpelledOperand(k, "b")); });
  // INTCON is saved before GIE is cleared; saved later, it would show interrupts as off and the
  // last two lines would not turn them on again. They are held off because the 0x55, 0xAA and
  // write bit must follow each other without a break.
  const Lines expected = {
      I("movlw", "0X10"),     I("movwf", "EEADR"),    I("movf", "b,0"),       I("movwf", "EEDATA"),
      I("bcf", "EECON1,7"),   I("bsf", "EECON1,2"),   I("movf", "INTCON,0"),  I("movwf", "WREG4"),
      "LABEL_40",             I("bcf", "INTCON,7"),   I("btfsc", "INTCON,7"), I("goto", "LABEL_40"),
      I("movlw", "0X55"),     I("movwf", "EECON2"),   I("movlw", "0XAA"),     I("movwf", "EECON2"),
      I("bsf", "EECON1,1"),   "LABEL_41",             I("clrwdt", ""),        I("btfss", "PIR2,4"),
      I("goto", "LABEL_41"),  I("bcf", "PIR2,4"),     I("bcf", "EECON1,2"),   I("btfsc", "WREG4,7"),
      I("bsf", "INTCON,7")};
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(c.records.LabelCounter, 42);
  // A handler of EEIF, in any case, whose flag is not ticked is never called.
  c.records.InterruptTable[3] = "eeif";
  Lines second = d.Run([](Compiler& k) { EmitPoke(k, SpelledOperand(k, ".17"), SpelledOperand(k, "b")); });
  EXPECT_EQ(second[8], "LABEL_42");
  EXPECT_EQ(second[17], "LABEL_43");
  EXPECT_EQ(second.size(), expected.size());
  // The handler stands in slot 3 of one table and its flag in slot 7 of the other, so they must be
  // matched by name. With the flag enabled, clearing it is left to the handler, and one line fewer
  // is written.
  c.model.InterruptFlagBits[7] = "EEIF";
  c.model.InterruptEnabled[7] = 1;
  const Lines handled = d.Run([](Compiler& k) { EmitPoke(k, SpelledOperand(k, ".17"), SpelledOperand(k, "b")); });
  EXPECT_EQ(std::count(handled.begin(), handled.end(), I("bcf", "PIR2,4")), 0);
  EXPECT_EQ(handled.size(), expected.size() - 1);
  EXPECT_TRUE(d.x.Diagnostics().empty());
}

TEST(EepromTest, PeekClearsEepgdAndCfgsWhereTheyExist) {
  Device d("16F877A");
  // The address may come from a variable. The word target has its high byte cleared because a cell
  // holds eight bits.
  EXPECT_EQ(d.Run([](Compiler& k) { EmitPeek(k, SpelledOperand(k, "b"), "Speed"); }),
            (Lines{I("movf", "b,0"), I("movwf", "EEADR"), I("bcf", "EECON1,7"), I("bsf", "EECON1,0"), I("nop", ""),
                   I("movf", "EEDATA,0"), I("movwf", "Speed"), I("clrf", "Speed+1")}));
  Device q("18F452");
  const Lines lines = q.Run([](Compiler& k) { EmitPeek(k, SpelledOperand(k, ".16"), "b"); });
  EXPECT_NE(std::find(lines.begin(), lines.end(), I("bcf", "EECON1,6")), lines.end());
  Device s("16F628A");
  // This device has neither selection bit, so no bcf at all may appear.
  const Lines small = s.Run([](Compiler& k) { EmitPeek(k, SpelledOperand(k, ".16"), "b"); });
  EXPECT_EQ(std::count_if(small.begin(), small.end(), [](const std::string& l) { return l.find("bcf") != std::string::npos; }), 0);
}

TEST(EepromTest, DeviceWithoutEepromReportsTheBits) {
  Device d("12F508");
  d.Run([](Compiler& k) { EmitPeek(k, SpelledOperand(k, ".1"), "b"); });
  // Asserted because the next line reads the first entry, which names the missing read bit.
  ASSERT_FALSE(d.x.Diagnostics().empty());
  EXPECT_NE(d.x.Diagnostics()[0].find(" Error Bsf RD"), std::string::npos);
}

}  // namespace
