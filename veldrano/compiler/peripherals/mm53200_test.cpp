// The MM53200 codec's routines and statements: the delays, the lines of the
// receive and send routines, the calls of later statements, the line phase
// and the errors.
#include <gtest/gtest.h>

#include <algorithm>

#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/operand_test_support.h"
#include "veldrano/compiler/expr/expr_test_support.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/peripherals/mm53200.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::ExprDevice;

namespace {

using Lines = std::vector<std::string>;

std::string I(std::string_view mnemonic, std::string_view operands) { return AsmInstruction(mnemonic, operands); }

bool Has(const Lines& lines, const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
long IndexOf(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) - lines.begin();
}

// The codec on at 4 MHz and 1000 bits a second, receiving on RB0 and sending
// on RB1, with REG53200 as wide as `bits` asks.
struct Codec {
  Codec(const char* device, int bits, int phase = 0) : x(device) {
    for (const char* w : {"WREG1", "WREG2", "WREG3", "WREG4"}) x.Word(w);
    if (bits <= 8) x.Byte("REG53200");
    else if (bits <= 16) x.Word("REG53200");
    else x.Long("REG53200");
    x.Byte("X");
    x.Word("wd");
    Mm53200Settings& s = x.c().model.Mm53200Settings;
    s = {static_cast<int16_t>(bits), "PORTB,0", "PORTB,1", 1000, true, static_cast<int16_t>(phase)};
    x.c().model.OscillatorHz = "4000000";
    x.c().CurrentLine = 3;
  }
  ExprDevice x;
};

TEST(Mm53200Test, DelaysAt4MHzAnd1000Hz) {
  // One page-select and two bank-select instructions.
  const Mm53200Delays midrange = PlanMm53200Delays({4000000, 1000, 2, 1, false}).value();
  EXPECT_EQ(midrange.halfBit, 489);   // 500 - (3 + 19) / 2
  EXPECT_EQ(midrange.thirdBit, 323);  // 333.33 - (6 + 4 + 21) / 3
  const Mm53200Delays qor18 = PlanMm53200Delays({4000000, 1000, 2, 1, true}).value();
  EXPECT_EQ(qor18.halfBit, 486);      // 500 - (20 / 2 + 4)
  EXPECT_EQ(qor18.thirdBit, 322);     // 333.33 - (6 + 5 + 23) / 3
  // The corrections scale with the cycle: at 8 MHz each counts half.
  const Mm53200Delays fast = PlanMm53200Delays({8000000, 1000, 2, 1, false}).value();
  EXPECT_EQ(fast.halfBit, 1000 - 6);  // 5.5 to the even neighbour
  EXPECT_FALSE(PlanMm53200Delays({0, 1000, 0, 0, false}));
  EXPECT_FALSE(PlanMm53200Delays({4000000, 0, 0, 0, false}));
}

TEST(Mm53200Test, ReceiveRoutineOnceThenCallsAndTheByteOfAWideWord) {
  Codec k("16F877A", 12);
  Compiler& c = k.x.c();
  c.records.LabelCounter = 30;
  const Lines move =
      k.x.Preview([](Compiler& cc) { EmitMove(cc, SpelledOperand(cc, "X"), SpelledOperand(cc, "REG53200"), 1); });
  const Lines first = k.x.Capture([](Compiler& cc) { EmitDec53200(cc, "X", "1"); });
  ASSERT_GE(first.size(), 10u);
  EXPECT_EQ(Lines(first.begin(), first.begin() + 5),
            (Lines{I("GOTO", "LABEL_DEC53200_31"), "LABEL_30", I("clrwdt", ""), I("CLRF", "REG53200"),
                   I("CLRF", "REG53200+1")}));
  // The idle check's loops test the pin and restart the routine.
  EXPECT_EQ(std::count(first.begin(), first.end(), I("goto", "LABEL_30")), 2);
  // Two in the check's loops, the wait for the fall, the sample.
  EXPECT_EQ(std::count(first.begin(), first.end(), I("btfsc", "PORTB,0")), 4);
  EXPECT_TRUE(Has(first, I("bsf", "REG53200+1,3")));
  const long call = IndexOf(first, I("CALL", "LABEL_30"));
  ASSERT_LT(call, static_cast<long>(first.size()));
  EXPECT_EQ(first[static_cast<std::size_t>(call) - 1], "LABEL_DEC53200_31");
  EXPECT_TRUE(std::equal(move.begin(), move.end(), first.begin() + call + 1));
  const int32_t after = c.records.LabelCounter;

  const Lines second = k.x.Capture([](Compiler& cc) { EmitDec53200(cc, "wd", ""); });
  const Lines wordMove =
      k.x.Preview([](Compiler& cc) { EmitMove(cc, SpelledOperand(cc, "wd"), SpelledOperand(cc, "REG53200")); });
  Lines expected = {I("CALL", "LABEL_30")};
  expected.insert(expected.end(), wordMove.begin(), wordMove.end());
  EXPECT_EQ(second, expected);
  EXPECT_EQ(c.records.LabelCounter, after + 1);
  EXPECT_TRUE(k.x.Diagnostics().empty());
}

TEST(Mm53200Test, SendRoutineLoadsTheWordFirstAndCountsThirds) {
  Codec k("16F877A", 4);
  Compiler& c = k.x.c();
  c.records.LabelCounter = 50;
  const Lines load =
      k.x.Preview([](Compiler& cc) { EmitMove(cc, SpelledOperand(cc, "REG53200"), SpelledOperand(cc, ".5")); });
  const Lines idle =
      k.x.Preview([](Compiler& cc) { EmitMove(cc, SpelledOperand(cc, "WREG3"), SpelledOperand(cc, ".12"), 0); });
  const Lines bits =
      k.x.Preview([](Compiler& cc) { EmitMove(cc, SpelledOperand(cc, "WREG3"), SpelledOperand(cc, ".4"), 0); });
  const Lines first = k.x.Capture([](Compiler& cc) { EmitCod53200(cc, SpelledOperand(cc, ".5")); });
  ASSERT_TRUE(std::equal(load.begin(), load.end(), first.begin()));
  const auto body = first.begin() + static_cast<long>(load.size());
  EXPECT_EQ(*body, I("GOTO", "LABEL_COD53200_51"));
  EXPECT_EQ(*(body + 1), "LABEL_50");
  EXPECT_TRUE(std::equal(idle.begin(), idle.end(), body + 2));
  const auto rest = body + 2 + static_cast<long>(idle.size());
  EXPECT_EQ(Lines(rest, rest + 5), (Lines{I("bcf", "PORTB,1"), "LABEL_52", I("CALL", "LABEL_51"),
                                          I("decfsz", "WREG3,1"), I("GOTO", "LABEL_52")}));
  EXPECT_TRUE(std::equal(bits.begin(), bits.end(), rest + 5));
  const auto frame = rest + 5 + static_cast<long>(bits.size());
  EXPECT_EQ(Lines(frame, frame + 10),
            (Lines{I("bsf", "PORTB,1"), I("CALL", "LABEL_51"), "LABEL_53", I("bcf", "PORTB,1"),
                   I("CALL", "LABEL_51"), I("btfsc", "REG53200,0"), I("bsf", "PORTB,1"), I("CALL", "LABEL_51"),
                   I("bsf", "PORTB,1"), I("CALL", "LABEL_51")}));
  EXPECT_EQ(first.back(), I("CALL", "LABEL_50"));
  EXPECT_EQ(first[first.size() - 2], "LABEL_COD53200_51");

  // A later statement: the load and the call alone; the counter stays.
  const int32_t after = c.records.LabelCounter;
  EXPECT_GE(after, 54);
  Lines expected =
      k.x.Preview([](Compiler& cc) { EmitMove(cc, SpelledOperand(cc, "REG53200"), SpelledOperand(cc, "X")); });
  expected.push_back(I("CALL", "LABEL_50"));
  EXPECT_EQ(k.x.Capture([](Compiler& cc) { EmitCod53200(cc, SpelledOperand(cc, "X")); }), expected);
  EXPECT_EQ(c.records.LabelCounter, after);
  EXPECT_TRUE(k.x.Diagnostics().empty());
}

// Mended: a third-bit delay short enough for filler alone takes no label
// numbers, and the bit loop's label must not go to the next generator.
TEST(Mm53200Test, BitLoopLabelStaysReservedBehindAShortDelay) {
  Codec k("16F877A", 8);
  k.x.c().model.Mm53200Settings.Freq53200 = 10000;  // 23 cycles a third: filler only
  k.x.c().records.LabelCounter = 60;
  const Lines lines = k.x.Capture([](Compiler& c) { EmitCod53200(c, SpelledOperand(c, "X")); });
  EXPECT_TRUE(Has(lines, "LABEL_63"));
  EXPECT_FALSE(Has(lines, I("decfsz", "WREG1,1")));
  EXPECT_EQ(k.x.c().records.LabelCounter, 64);
  EXPECT_TRUE(k.x.Diagnostics().empty());
}

// Phase 1: the line idles high; every pin instruction is the other one.
TEST(Mm53200Test, PhaseOneInvertsEveryPinInstruction) {
  auto pinLines = [](int phase, bool send) {
    Codec k("18F452", 8, phase);
    const Lines all = k.x.Capture([&](Compiler& c) {
      if (send) EmitCod53200(c, SpelledOperand(c, ".1"));
      else EmitDec53200(c, "X", "");
    });
    Lines pins;
    for (const std::string& line : all)
      if (line.find("PORTB,") != std::string::npos) pins.push_back(line);
    return pins;
  };
  auto swapped = [](Lines lines) {
    for (std::string& l : lines) {
      for (auto [a, b] : {std::pair<std::string, std::string>{"bsf ", "bcf "}, {"btfss", "btfsc"}}) {
        if (l.find(a) != std::string::npos) l.replace(l.find(a), a.size(), b);
        else if (l.find(b) != std::string::npos) l.replace(l.find(b), b.size(), a);
      }
    }
    return lines;
  };
  for (bool send : {false, true}) {
    SCOPED_TRACE(send ? "send" : "receive");
    const Lines zero = pinLines(0, send);
    EXPECT_GE(zero.size(), 5u);
    EXPECT_EQ(pinLines(1, send), swapped(zero));
  }
}

// Mended: no oscillator, and a bit rate so high that the delay would be the
// return alone, are counted errors; nothing is written. So is a word length
// that REG53200 cannot hold.
TEST(Mm53200Test, NoOscillatorOrNoRoomForTheDelayIsAnError) {
  Codec k("16F877A", 8);
  k.x.c().model.OscillatorHz = "0";
  EXPECT_TRUE(k.x.Capture([](Compiler& c) { EmitDec53200(c, "X", ""); }).empty());
  EXPECT_EQ(k.x.Diagnostics(), (Lines{"3 - DEC53200 Impossible to define a routin of delay"}));
  k.x.c().model.OscillatorHz = "4000000";
  k.x.c().model.Mm53200Settings.Freq53200 = 50000;  // a third of a bit: 6.7 cycles, the calls take 10
  EXPECT_TRUE(k.x.Capture([](Compiler& c) { EmitCod53200(c, SpelledOperand(c, "X")); }).empty());
  EXPECT_EQ(k.x.Diagnostics(), (Lines{"3 - COD53200 Impossible to define a routin of delay"}));
  EXPECT_FALSE(k.x.c().records.LibraryEmittedFlags[12]);
  // A word of no bits, or of more than REG53200 holds.
  for (int bits : {0, 25}) {
    k.x.c().model.Mm53200Settings.Bit53200 = static_cast<int16_t>(bits);
    k.x.c().model.Mm53200Settings.Freq53200 = 1000;
    EXPECT_TRUE(k.x.Capture([](Compiler& c) { EmitDec53200(c, "X", ""); }).empty()) << bits;
    EXPECT_EQ(k.x.Diagnostics(), (Lines{"3 - DEC53200 Erred configuration of the peripheral one"})) << bits;
  }
}

}  // namespace
