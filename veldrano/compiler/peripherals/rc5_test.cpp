// The RC5 codec's compile-time timing and the routines and statement code
// it writes for the settings' edge cases.
#include <gtest/gtest.h>

#include <variant>

#include <algorithm>

#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/core/operand_test_support.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/expr_test_support.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/peripherals/peripheral_emitters.h"
#include "veldrano/compiler/peripherals/rc5.h"
#include "veldrano/project/texts/text_table.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::ExprDevice;

namespace {

using Lines = std::vector<std::string>;

TEST(Rc5Timing, PeriodsAndPulses) {
  struct Case {
    const char* what;
    Rc5Clock clock;
    int64_t period, quarter, pulses;
    const char* count;
  };
  const Case cases[] = {
      // 27.78 cycles a period, 6.94 a quarter; a half bit of 889.68 cycles.
      {"defaults", {4e6, 562, 36000}, 28, 7, 31, "0x1F"},
      // 50 Hz: 357 pulses of 28 cycles in 10,000, counted up from 65179 to 0.
      {"slow bit rate", {4e6, 50, 36000}, 28, 7, 357, "0xFE9B"},
      // A half bit of 873 cycles leaves 5 over 31 periods: the carrier stays.
      {"short remainder", {4e6, 1e6 / (2 * 873.0), 36000}, 28, 7, 31, "0x1F"},
      // 150 bits a second: 3,333.33 cycles a half bit, 119 periods.
      {"150 bits a second", {4e6, 150, 36000}, 28, 7, 119, "0x77"},
      // 55.56 cycles a period, 13.89 a quarter; 1,779.4 a half bit.
      {"8 MHz", {8e6, 562, 36000}, 56, 14, 31, "0x1F"},
      // 138.89 cycles a period, 34.72 a quarter.
      {"20 MHz", {20e6, 562, 36000}, 139, 35, 32, "0x20"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::optional<Rc5Timing> t = PlanRc5Timing(k.clock);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->carrierPeriod, k.period);
    EXPECT_EQ(t->quarter, k.quarter);
    EXPECT_EQ(t->pulses, k.pulses);
    EXPECT_EQ(Rc5BurstCountLiteral(*t), k.count);
  }
  EXPECT_FALSE(PlanRc5Timing({4e6, 0, 36000}));
  EXPECT_FALSE(PlanRc5Timing({0, 562, 36000}));
  EXPECT_FALSE(PlanRc5Timing({4e6, 562, 0}));
}

// The defaults on PORTB: receive on RB0, send on RB1, with the names the
// start-up code declares.
class Rc5Test : public ::testing::Test {
 protected:
  explicit Rc5Test(const char* device = "16F877A") : x_(device) {
    x_.Word("RC5_Buffer");
    for (const char* name : {"RC5_Code", "RC5_Addr", "RC5_Code_len", "RC5_Addr_len"}) x_.Byte(name);
    x_.Bit("RC5BitT");
    x_.Bit("RC5BitR");
    for (const char* name : {"WREG1", "WREG2", "WREG3", "WREG4"}) x_.Word(name);
    x_.Byte("a");
    x_.Byte("k");
    Rc5Settings& r = c().model.Rc5;
    r.Enabled = -1;
    r.Rx_port = "PORTB,0";
    r.Tx_port = "PORTB,1";
  }
  Compiler& c() { return x_.c(); }
  Rc5Settings& rc5() { return c().model.Rc5; }

  Lines Mode(int16_t mode) {
    return x_.Capture([&](Compiler& k) {
      const std::variant<Rc5Plan, Rc5Refusal> plan = PlanRc5(k.model, Rc5MachineOf(k));
      if (const auto* p = std::get_if<Rc5Plan>(&plan)) EmitRc5(k, mode, *p);
    });
  }
  Lines Receive(const Rc5Operands& operands) {
    return x_.Capture([&](Compiler& k) { EmitRc5Receive(k, operands); });
  }
  Lines Send(const Rc5Operands& operands) {
    return x_.Capture([&](Compiler& k) {
      EmitRc5Send(k, {SpelledOperand(k, operands.address), SpelledOperand(k, operands.code), operands.byteIndex});
    });
  }
  // The lines of a move, as the generator asks for them.
  Lines Move(const std::string& dst, const std::string& src, const std::string& byteIndex = "") {
    return x_.Preview(
        [&](Compiler& k) { EmitMove(k, SpelledOperand(k, dst), SpelledOperand(k, src), MoveByteIndex(byteIndex)); });
  }
  Lines ConstToByte(const std::string& dst, const std::string& literal) {
    return x_.Preview([&](Compiler& k) {
      EmitMoveConstToByte(k, MoveOperands{SpelledOperand(k, dst), SpelledOperand(k, literal)});
    });
  }

  ExprDevice x_;
};

bool HasBlock(const Lines& lines, const Lines& block) {
  return std::search(lines.begin(), lines.end(), block.begin(), block.end()) != lines.end();
}
long CountOf(const Lines& lines, const std::string& line) { return std::count(lines.begin(), lines.end(), line); }

TEST_F(Rc5Test, DefaultsLoadTheCountsAndTestTheLastAddressBit) {
  const Lines routines = Mode(2);
  EXPECT_EQ(routines.front(), "LABEL_RC5_Bit0");
  EXPECT_TRUE(HasBlock(routines, Move("WREG4", "0x1F", "0")));
  EXPECT_TRUE(HasBlock(routines, ConstToByte("WREG3", "0xB")));
  EXPECT_EQ(CountOf(routines, "        BTFSS   RC5_Buffer+1,2"), 1);
  EXPECT_EQ(CountOf(routines, "        BTFSC   RC5_Buffer+1,2"), 1);
  EXPECT_EQ(CountOf(routines, "        decfsz  WREG4,1"), 2);
  EXPECT_EQ(CountOf(routines, "        incfsz  WREG4,1"), 0);
  // Routines in order, each once; one start call, one for a toggle of 1 and one for a data 1.
  Lines labels;
  for (const std::string& l : routines)
    if (l.starts_with("LABEL_RC5_") && l.find('_', 10) == std::string::npos) labels.push_back(l);
  EXPECT_EQ(labels, (Lines{"LABEL_RC5_Bit0", "LABEL_RC5_Bit1", "LABEL_RC5_Rx", "LABEL_RC5_Tx"}));
  EXPECT_EQ(CountOf(routines, "        call    LABEL_RC5_Bit1"), 3);
  EXPECT_EQ(CountOf(routines, ";Test timeOut"), 0);
  EXPECT_TRUE(x_.Diagnostics().empty());

  const Lines pack = Mode(5);
  EXPECT_EQ(pack.front(), "LABEL_RC5_Buffer_in");
  EXPECT_TRUE(HasBlock(pack, ConstToByte("RC5_Addr_len", ".5")));
  EXPECT_TRUE(HasBlock(pack, ConstToByte("RC5_Code_len", ".6")));
  EXPECT_EQ(CountOf(pack, "        btfsc   RC5_Addr,4"), 1);
  EXPECT_EQ(CountOf(pack, "        btfsc   RC5_Code,5"), 1);
  const Lines unpack = Mode(6);
  EXPECT_EQ(unpack.front(), "LABEL_RC5_Buffer_out");
  EXPECT_EQ(CountOf(unpack, "        bsf     RC5_Code,5"), 1);
  EXPECT_EQ(CountOf(unpack, "        bsf     RC5_Addr,4"), 1);
  EXPECT_EQ(unpack.back(), "        return");
}

// 357 pulses a half bit, counted up from 65536 - 357 in sixteen bits: the
// low byte's incfsz jumps back through the low wait, which falls into the
// loop; where it carries, the high byte's incfsz jumps to the short wait,
// and where both reach 0 the burst ends.
TEST_F(Rc5Test, SlowBitRateCountsTheBurstUpInSixteenBitsAtOneLengthAPass) {
  rc5().Freq = "50";
  const Lines routines = Mode(2);
  EXPECT_EQ(CountOf(routines, "        decfsz  WREG4,1"), 0);
  EXPECT_TRUE(HasBlock(routines, Move("WREG4", "0xFE9B", "0")));
  for (const char* stem : {"LABEL_RC5_Bit0_", "LABEL_RC5_Bit1_"}) {
    SCOPED_TRACE(stem);
    // The entry jumps over the short wait and the low wait to the loop.
    const auto entry = std::find_if(routines.begin(), routines.end(), [&](const std::string& l) {
      return l.starts_with("        goto    ") && l.substr(16).starts_with(stem);
    });
    ASSERT_NE(entry, routines.end());
    const std::string loop = entry->substr(16);
    const auto top = std::find(entry, routines.end(), loop);
    ASSERT_NE(top, routines.end());
    const auto low = std::find(entry, top, "        incfsz  WREG4,1");
    EXPECT_EQ(low, top);  // the test comes after the pulse
    const auto test = std::find(top, routines.end(), "        incfsz  WREG4,1");
    ASSERT_TRUE(std::distance(test, routines.end()) >= 4);
    const std::string lowWait = test[1].substr(16);
    const std::string carryWait = test[3].substr(16);
    EXPECT_TRUE(test[1].starts_with("        goto    "));
    EXPECT_EQ(test[2], "        incfsz  WREG4+1,1");
    EXPECT_TRUE(test[3].starts_with("        goto    "));
    // Both waits lie between the entry and the loop: the low wait falls into
    // it, the short one jumps back to it.
    const auto lowAt = std::find(entry, top, lowWait);
    const auto carryAt = std::find(entry, top, carryWait);
    ASSERT_NE(lowAt, top);
    ASSERT_NE(carryAt, top);
    EXPECT_LT(carryAt, lowAt);
    EXPECT_NE(std::find(carryAt, lowAt, "        goto    " + loop), lowAt);
    EXPECT_EQ(std::find(lowAt, top, "        goto    " + loop), top);
  }
}

TEST_F(Rc5Test, StartBitsTimeOutAndFrameWidths) {
  rc5().StartBit = 2;
  EXPECT_EQ(CountOf(Mode(2), "        call    LABEL_RC5_Bit1"), 4);
  rc5().StartBit = 3;  // only 2 selects the second start bit
  EXPECT_EQ(CountOf(Mode(2), "        call    LABEL_RC5_Bit1"), 3);

  struct Width {
    uint8_t address, code;
    const char* test;
  };
  for (const Width w : {Width{3, 5, "        BTFSS   RC5_Buffer,7"}, Width{4, 5, "        BTFSS   RC5_Buffer+1,0"},
                        Width{8, 8, "        BTFSS   RC5_Buffer+1,7"}}) {
    rc5().Addr_len = w.address;
    rc5().Code_len = w.code;
    EXPECT_EQ(CountOf(Mode(2), w.test), 1) << w.test;
  }
}

// Timer 1 (TimeOut 2): the receiver tests its flag at the start and while it
// waits for the first burst; RC5IN clears the flag and the timer first.
TEST_F(Rc5Test, TimeOutTimerLines) {
  rc5().TimeOut = 2;
  const Lines test = {";Test timeOut", "        BTFSC   PIR1,0", "        return"};
  const Lines routines = Mode(2);
  EXPECT_EQ(CountOf(routines, ";Test timeOut"), 2);
  EXPECT_TRUE(HasBlock(routines, test));
  EXPECT_EQ(Receive({"a", "k", ""}),
            (Lines{"        Bcf     PIR1,0", "        CLRF    TMR1H", "        CLRF    TMR1L",
                   "        call    LABEL_RC5_Rx", "        call    LABEL_RC5_Buffer_out", "        movf    RC5_Code,0",
                   "        movwf   k", "        movf    RC5_Addr,0", "        movwf   a"}));
  rc5().TimeOut = 0;
  EXPECT_EQ(Receive({"a", "k", ""}).front(), "        call    LABEL_RC5_Rx");
}

TEST_F(Rc5Test, TransmitPinNoneWritesNoSender) {
  rc5().Tx_port = "none";
  const Lines routines = Mode(2);
  for (const char* label : {"LABEL_RC5_Bit0", "LABEL_RC5_Bit1", "LABEL_RC5_Tx"})
    EXPECT_EQ(CountOf(routines, label), 0) << label;
  EXPECT_EQ(routines.front(), "LABEL_RC5_Rx");
  EXPECT_TRUE(Mode(5).empty());
  EXPECT_EQ(Mode(6).front(), "LABEL_RC5_Buffer_out");
  const Lines send = Send({".5", "0x2A", ""});
  EXPECT_EQ(Lines(send.end() - 2, send.end()),
            (Lines{"        call    LABEL_RC5_Buffer_in", "        call    LABEL_RC5_Tx"}));
  EXPECT_TRUE(HasBlock(send, Move("RC5_Code", "0x2A")));
  EXPECT_TRUE(HasBlock(send, Move("RC5_Addr", ".5")));

  rc5().Tx_port = "PORTB,1";
  rc5().Rx_port = "NoNe";
  EXPECT_EQ(Mode(2).front(), "LABEL_RC5_Bit0");
  EXPECT_EQ(CountOf(Mode(2), "LABEL_RC5_Rx"), 0);
  EXPECT_TRUE(Mode(6).empty());
  EXPECT_TRUE(Mode(7).empty());
}

// Settings that cannot give a frame are refused by the plan, before any
// line: the project's one error, and no statement writes a call.
TEST_F(Rc5Test, SettingsWithoutAFrameAreRefusedBeforeAnyLine) {
  rc5().Freq = "fast";
  EXPECT_NO_THROW(Send({".5", "0x2A", ""}));
  EXPECT_TRUE(x_.Asm().empty());
  rc5().Freq = "562";
  for (const uint8_t bits : {0, 9}) {
    rc5().Code_len = bits;
    EXPECT_TRUE(std::holds_alternative<Rc5Refusal>(PlanRc5(c().model, Rc5MachineOf(c()))));
    EXPECT_NO_THROW(Send({".5", "0x2A", ""}));
    EXPECT_TRUE(x_.Asm().empty());
  }
}

// Build all with settings whose waits cannot be built: a bit rate of 100 kHz,
// whose half bit is shorter than a carrier period, and at 4 MHz a carrier of
// 83 kHz, whose period of 13 cycles cannot hold its instructions and the
// bank and page selections around its waits. The check refuses the library
// and the start-up code writes none of it.
TEST(Rc5Build, WaitsThatCannotBeBuiltAreADelayError) {
  struct Case {
    const char* what;
    const char* freq;
    const char* carrier;
  };
  const Case cases[] = {{"bit rate faster than the carrier", "100000", "36000"},
                        {"carrier period shorter than its code", "562", "83333"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    veldrano::compiler::testing::CompileFixture f({"DIM a AS BYTE", "RC5OUT a, .3"});
    Rc5Settings& r = f.model->Rc5;
    r.Enabled = -1;
    r.Rx_port = "PORTB,0";
    r.Tx_port = "PORTB,1";
    r.Freq = k.freq;
    r.Carrier = k.carrier;
    CompileProject(*f.compiler);
    const std::string expected = "RC5 - " + LoadText(35);
    EXPECT_TRUE(std::any_of(f.diagnostics.lines.begin(), f.diagnostics.lines.end(),
                            [&](const std::string& l) { return l.find(expected) != std::string::npos; }));
    EXPECT_EQ(CountOf(f.Asm(), "        goto    LABEL_R5_Ini"), 0);
  }
}

// The pins are read by the pin reader and written as register and bit, the
// register in the device's case whatever the spelling; a
// text that names no pin is the plan's refusal.
TEST_F(Rc5Test, PinsAreReadAsRegisterAndBit) {
  struct Spelling {
    const char* tx;
    const char* rx;
  };
  for (const Spelling k : {Spelling{"RB1", " PORTB,0 "}, Spelling{"portb,1", "rb0"}}) {
    SCOPED_TRACE(k.tx);
    rc5().Tx_port = k.tx;
    rc5().Rx_port = k.rx;
    const Lines routines = Mode(2);
    EXPECT_GT(CountOf(routines, "        bsf     PORTB,1"), 0);
    EXPECT_GT(CountOf(routines, "        btfss   PORTB,0"), 0);
    EXPECT_EQ(CountOf(routines, "        bsf     RB1"), 0);
  }
  for (const char* pin : {"PORTB,9", "PORTB", "RB"}) {
    rc5().Tx_port = pin;
    const std::variant<Rc5Plan, Rc5Refusal> plan = PlanRc5(c().model, Rc5MachineOf(c()));
    ASSERT_TRUE(std::holds_alternative<Rc5Refusal>(plan)) << pin;
    EXPECT_EQ(std::get<Rc5Refusal>(plan).text, "RC5 TX port " + std::string(pin) + LoadText(19));
  }
}

}  // namespace
