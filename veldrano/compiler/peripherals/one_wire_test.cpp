// The 1-Wire library's wait counts, pin names and statement lines.
#include <gtest/gtest.h>

#include <algorithm>

#include "veldrano/compiler/compile/statement_dispatcher.h"
#include "veldrano/compiler/core/operand_test_support.h"
#include "veldrano/compiler/expr/expr_test_support.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/peripherals/one_wire.h"
#include "veldrano/compiler/peripherals/peripheral_emitters.h"
#include "veldrano/compiler/core/line_key_test_support.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::ExprDevice;

namespace {

using Lines = std::vector<std::string>;

// The fixture builds a device by hand with the variables the 1-Wire code names, wires the data pin
// and sets the clock, so emitters run without a whole compile. Tests change the pin, the enable
// flag or the oscillator in the model, then capture either the whole library or one statement and
// compare the emitted lines. Statement lines depend on the operand record, so the words are
// written and checked before an emitter runs.
class OneWireTest : public ::testing::Test {
 protected:
  explicit OneWireTest(const char* device = "16F877A") : x_(device) {
    x_.Byte("OW_IOByte");
    x_.Byte("OW_BitCont");
    x_.Bit("OW_IOBit");
    x_.Word("OW_Poll");
    x_.Byte("OW_Power");
    for (const char* name : {"WREG1", "WREG2"}) x_.Word(name);
    for (const char* name : {"a", "b", "t"}) x_.Byte(name);
    x_.Word("c3");
    x_.Bit("neg");
    c().model.OWire = {"PORTB,3", true};
    c().model.OscillatorHz = "4000000";
  }
  Compiler& c() { return x_.c(); }
  Lines Statement(void (*emit)(Compiler&), const Lines& tokens) {
    auto& t = LineKeyForTests::Words(c());
    // The word list keeps its length and loses the previous statement's words. The copy below does
    // not grow it, so `tokens` must not be longer than the list.
    t.assign(t.size(), std::string());
    std::copy(tokens.begin(), tokens.end(), t.begin());
    CheckStatement(c());  // the operand reader's record, as a compile makes it
    return x_.Capture(emit);
  }
  Lines Library() {
    return x_.Capture([](Compiler& k) {
      EmitOwWaitRoutines(k);
      EmitOwResetRoutine(k);
      EmitOwInRoutine(k);
      EmitOwOutRoutine(k);
    });
  }
  // Expected moves come from the move emitter itself, so the tests pin down which moves are made
  // and in what order, not how a move is spelled.
  Lines Move(const std::string& dst, const std::string& src) {
    return x_.Preview([&](Compiler& k) { EmitMove(k, SpelledOperand(k, dst), SpelledOperand(k, src)); });
  }
  ExprDevice x_;
};

// Matches whole lines, indentation included: LABEL_OWout counts neither LABEL_OWout_1 nor a call
// to it.
long CountOf(const Lines& lines, const std::string& line) { return std::count(lines.begin(), lines.end(), line); }

// A count is the time in instruction cycles, four clocks each, rounded down: at 3579545 Hz, 50 us
// is 44.7 cycles and gives 44.
TEST_F(OneWireTest, WaitCountsFollowTheOscillator) {
  struct Case {
    const char* hz;
    int n[7];  // 400, 50, 10; 6, 4; 3, 2 us
  };
  const Case cases[] = {{"4000000", {400, 50, 10, 6, 4, 3, 2}},
                        {"20000000", {2000, 250, 50, 30, 20, 15, 10}},
                        {"3579545", {357, 44, 8, 5, 3, 2, 1}},
                        {"1000000", {100, 12, 2, 1, 1, 0, 0}},
                        {"32768", {3, 0, 0, 0, 0, 0, 0}}};
  const int us[7] = {400, 50, 10, 6, 4, 3, 2};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.hz);
    c().model.OscillatorHz = k.hz;
    for (int i = 0; i < 7; ++i) EXPECT_EQ(OneWireCycles(c(), us[i]), k.n[i]) << us[i];
  }
  // 50 us is 0.4 cycles here and 10 us less still, so both counts are 0. The routines shrink to a
  // bare return but keep their labels for the callers.
  c().model.OscillatorHz = "32768";
  const Lines lib = Library();
  const auto at = std::find(lib.begin(), lib.end(), "LABEL_OWwait50");
  // Must stop the test: the lines after `at` are read next.
  ASSERT_NE(at, lib.end());
  EXPECT_EQ(*(at + 1), "        return");
  EXPECT_EQ(*(at + 2), "LABEL_OWwait10");
  EXPECT_EQ(*(at + 3), "        return");
  EXPECT_TRUE(x_.Diagnostics().empty());
}

TEST_F(OneWireTest, LibraryDrivesThePinThroughItsDirection) {
  const Lines lib = Library();
  for (const char* label : {"LABEL_OWwait400", "LABEL_OWreset", "LABEL_OWin", "LABEL_OWin_1", "LABEL_OWout",
                            "LABEL_OWout_1"})
    EXPECT_EQ(CountOf(lib, label), 1) << label;
  EXPECT_EQ(CountOf(lib, "        RETLW   0"), 3);
  EXPECT_EQ(CountOf(lib, "        bcf     PORTB,3"), 3);
  EXPECT_EQ(CountOf(lib, "        BTFSS   PORTB,3"), 1);
  EXPECT_EQ(CountOf(lib, "        ANDLW   1<<3"), 1);
  // A set direction bit makes the pin an input and releases the bus; a cleared one lets the low
  // latch pull it down.
  EXPECT_EQ(CountOf(lib, "        bsf     TRISB,3"), 5);
  EXPECT_EQ(CountOf(lib, "        bcf     TRISB,3"), 3);
  EXPECT_TRUE(x_.Diagnostics().empty());
}

class OneWireGpioTest : public OneWireTest {
 protected:
  // The inherited pin is still PORTB,3, so a test has to name a GPIO pin before it emits.
  OneWireGpioTest() : OneWireTest("12F675") {}
};

TEST_F(OneWireGpioTest, GpioPinNamesTrisio) {
  c().model.OWire.DQpin = "GPIO,2";
  const Lines lib = Library();
  EXPECT_EQ(CountOf(lib, "        ANDLW   1<<2"), 1);
  EXPECT_EQ(CountOf(lib, "        bsf     TRISIO,2"), 5);
  EXPECT_EQ(CountOf(lib, "        movf    GPIO,0"), 1);
}

TEST_F(OneWireTest, PinMustNameAPortRegisterAndABit) {
  struct Case {
    const char* pin;
    bool enable;
    bool good;
  };
  // The second row has a valid pin, so the enable flag alone refuses it; PORTB,8 fails because
  // bits run from 0 to 7.
  for (const Case& k : {Case{"PORTB,3", true, true}, Case{"PORTB,3", false, false}, Case{"", true, false},
                        Case{"PORTB", true, false}, Case{"PORTB,8", true, false}, Case{"PORTQ,1", true, false},
                        Case{",1", true, false}, Case{"PORTB,x", true, false}}) {
    c().model.OWire = {k.pin, k.enable};
    EXPECT_EQ(OneWireBusPin(c()).has_value(), k.good) << k.pin;
  }
}

TEST_F(OneWireTest, StatementsLoadAndCall) {
  EXPECT_EQ(Statement(EmitOwReset, {"owreset"}), Lines{"        call    LABEL_OWreset"});
  // Every target gets its own call, and its move follows at once because the next call receives
  // into the same OW_IOByte.
  Lines in = {"        call    LABEL_OWin"};
  const Lines ma = Move("a", "OW_IOByte"), mb = Move("b", "OW_IOByte"), mc = Move("c3", "OW_IOByte");
  in.insert(in.end(), ma.begin(), ma.end());
  in.push_back("        call    LABEL_OWin");
  in.insert(in.end(), mb.begin(), mb.end());
  in.push_back("        call    LABEL_OWin");
  in.insert(in.end(), mc.begin(), mc.end());
  EXPECT_EQ(Statement(EmitOwIn, {"owin", "a", "b", "c3"}), in);
  EXPECT_EQ(Statement(EmitOwIn, {"owin"}), Lines{});
  const Lines out = Statement(EmitOwOut, {"owout", "c3", "1"});
  EXPECT_EQ(out.back(), "        call    LABEL_OWout");
  // Index 1 selects the high byte of the word, at c3+1.
  EXPECT_EQ(CountOf(out, "        movf    c3+1,0"), 1);
  const Lines ds = Statement([](Compiler& k) { EmitDs1820In(k, "t", "neg"); }, {"ds1820in", "t", "neg"});
  EXPECT_EQ(CountOf(ds, "        call    LABEL_OWreset"), 3);
  EXPECT_EQ(CountOf(ds, "        movwf   t"), 1);
  EXPECT_EQ(CountOf(ds, "        btfsc   OW_IOByte,7"), 1);
  EXPECT_TRUE(x_.Diagnostics().empty());
}

}  // namespace
