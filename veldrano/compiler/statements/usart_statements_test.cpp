// USART SEND and RECEIVE: the library blocks, the item code, the string
// tables, the bit timing and the diagnostics.
#include <gtest/gtest.h>

#include <fstream>

#include "veldrano/compiler/core/operand_test_support.h"
#include "veldrano/compiler/expr/delay_generator.h"
#include "veldrano/compiler/expr/expr_test_support.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/statements/project_include.h"
#include "veldrano/compiler/statements/item_lists.h"
#include "veldrano/compiler/statements/usart_statements.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::ExprDevice;

namespace {

using Lines = std::vector<std::string>;

// List items as the operand reader records them.
std::vector<OperandValue> ItemValues(const Lines& items) {
  std::vector<OperandValue> values;
  for (const std::string& item : items) values.push_back(LiteralValue(ReadLiteral(item), 0));
  return values;
}

// A SEND statement's tokens: the items at 2, 4 ... joined by "&".
UsartSendStatement SendOf(const Lines& tokens) {
  Lines items;
  for (std::size_t i = 2; i < tokens.size() && !tokens[i].empty(); i += 2) {
    items.push_back(tokens[i]);
    if (i + 1 >= tokens.size() || tokens[i + 1] != "&") break;
  }
  return {tokens.at(0), tokens.at(1), ItemValues(items)};
}

void Append(Lines& to, const Lines& from) { to.insert(to.end(), from.begin(), from.end()); }

Lines ReadLines(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  Lines lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// USART on RB0 (receive) and RB1 (transmit) at 9600 baud, 4 MHz; byte b,
// word w, long l and the work registers.
class UsartTest : public ::testing::Test {
 protected:
  explicit UsartTest(const char* device = "16F877A") : x_(device) {
    for (const char* b : {"REG232", "TABREG", "WREG4", "b"}) x_.Byte(b);
    x_.Word("w");
    x_.Long("l");
    c().model.Rs232Settings = {true, "PORTB,0", "PORTB,1", "9600"};
    c().CurrentLine = 3;
  }

  Compiler& c() { return x_.c(); }

  template <class Emit>
  Lines Run(Emit emit) {
    return x_.Capture(emit);
  }
  Lines Send(const Lines& tokens) {
    return Run([&](Compiler& k) { EmitSoftUsartSend(k, SendOf(tokens)); });
  }
  Lines Receive(const std::string& target) {
    return Run([&](Compiler& k) { EmitSoftUsartReceive(k, target); });
  }
  Lines HardSend(const Lines& tokens) {
    return Run([&](Compiler& k) { EmitHardwareUsartSend(k, SendOf(tokens)); });
  }
  Lines HardReceive(const std::string& target) {
    return Run([&](Compiler& k) { EmitHardwareUsartReceive(k, target); });
  }

  // What a generator appends with the label counter as it is now; the
  // counter is left unchanged.
  template <class Gen>
  Lines Expected(Gen gen) {
    return x_.Preview(gen);
  }
  Lines Move(const std::string& dst, const std::string& src, const std::string& byteIndex) {
    return Expected(
        [&](Compiler& k) { EmitMove(k, SpelledOperand(k, dst), SpelledOperand(k, src), MoveByteIndex(byteIndex)); });
  }
  // The quarter-bit and bit routines: by default the bodies of 9600 baud at 4 MHz.
  // A bit of 104 cycles less the send loop's 14 (with the delay's return).
  Lines DelayRoutines(int32_t bitBody = 90) {
    return Expected([bitBody](Compiler& k) {
      k.out.Line("LABEL_USART");
      EmitDelay(k, SureDelay(k, 22), true);
      k.out.Line("LABEL_USART_1");
      EmitDelay(k, SureDelay(k, bitBody), true);
    });
  }
  Lines Include() { return ReadLines(ProjectIncludePath(c())); }

  ExprDevice x_;
};

// The start bit goes out through the loop; a 1 and a 0 are written at the
// same cycle of a pass, and the stop bit a pass after the last data bit.
const Lines kSendRoutine = {
    "LABEL_USART_Send",
    "        bcf     STATUS,0",
    "        rlf     REG232,1",
    "        movlw   .9",
    "        movwf   WREG4",
    "LABEL_T0",
    "        rrf     REG232,1",
    "        btfss   STATUS,0",
    "        goto    LABEL_USART_Zero",
    "        nop",
    "        bsf     PORTB,1",
    "        goto    LABEL_USART_Next",
    "LABEL_USART_Zero",
    "        bcf     PORTB,1",
    "        nop",
    "        nop",
    "LABEL_USART_Next",
    "        call    LABEL_USART_1",
    "        decfsz  WREG4,1",
    "        goto    LABEL_T0",
    "        nop",
    "        nop",
    "        nop",
    "        nop",
    "        nop",
    "        bsf     PORTB,1",
    "        call    LABEL_USART_1",
    "        return",
    "LABEL_USART_2",
};

const Lines kReceiveRoutine = {
    "LABEL_USART_Receive",       "        call    LABEL_USART_1", "        movlw   .8",
    "        movwf   WREG4",     "        clrf    REG232",        "        call    LABEL_USART",
    "LABEL_R0",                  "        nop",                   "        nop",
    "        nop",  // as long as the send loop
    "        bcf     STATUS,0",      "        rrf     REG232,1",
    "        btfsc   PORTB,0",   "        bsf     REG232,7",      "        call    LABEL_USART_1",
    "        decfsz  WREG4,1",   "        goto    LABEL_R0",      "        call    LABEL_USART_1",
    "        return",            "LABEL_USART_Receive_1",
};

// A device of one bank and one page: the passes add no selection to the loops.
class SingleBankUsartTest : public UsartTest {
 protected:
  SingleBankUsartTest() : UsartTest("16F54") {}
};

TEST_F(SingleBankUsartTest, SendFirstWritesTheDelaysAndALaterReceiveNoSecondCopy) {
  Lines want = {"        goto    LABEL_USART_2"};
  Append(want, DelayRoutines());
  Append(want, kSendRoutine);
  Append(want, Move("REG232", ".65", "0"));
  want.push_back("        call    LABEL_USART_Send");
  EXPECT_EQ(Send({"USART", "SEND", ".65"}), want);

  want = {"        goto    LABEL_USART_Receive_1"};
  Append(want, kReceiveRoutine);
  want.push_back("        call    LABEL_USART_Receive");
  Append(want, Move("b", "REG232", ""));
  EXPECT_EQ(Receive("b"), want);

  // Later statements only call the routines.
  want = Move("REG232", "b", "0");
  want.push_back("        CALL    LABEL_USART_Send");
  EXPECT_EQ(Send({"USART", "SEND", "b"}), want);
  want = {"        call    LABEL_USART_Receive"};
  Append(want, Move("w", "REG232", ""));
  EXPECT_EQ(Receive("w"), want);
  EXPECT_EQ(want.back(), "        clrf    w+1");  // a word target's high byte is cleared
  EXPECT_TRUE(x_.Diagnostics().empty());
}

TEST_F(SingleBankUsartTest, ReceiveFirstWritesTheDelaysAndALaterSendNoSecondCopy) {
  Lines want = {"        goto    LABEL_USART_Receive_1"};
  Append(want, DelayRoutines());
  Append(want, kReceiveRoutine);
  want.push_back("        call    LABEL_USART_Receive");
  Append(want, Move("b", "REG232", ""));
  EXPECT_EQ(Receive("b"), want);

  want = {"        goto    LABEL_USART_2"};
  Append(want, kSendRoutine);
  Append(want, Move("REG232", "'A'", "0"));
  want.push_back("        call    LABEL_USART_Send");
  EXPECT_EQ(Send({"USART", "SEND", "'A'"}), want);
}

// 16F877A: two instructions per bank and per page selection, REG232 in the
// pin's bank: REG232, WREG4 and the pin after the 0's label selected, and
// three pages a pass (the jump to the 0's write, the call and the jump
// back), with the page of a 1's jump onward waited out on a 0's way.
TEST_F(UsartTest, TheBitDelayLeavesTheCyclesOfTheSelectionsThePassesAdd) {
  Lines want = {"        goto    LABEL_USART_2"};
  Append(want, DelayRoutines(90 - 14));
  const Lines lines = Send({"USART", "SEND", ".65"});
  ASSERT_GT(lines.size(), want.size());
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + static_cast<long>(want.size())), want);
}

// The code of each item once the routines stand: software and hardware forms.
TEST_F(UsartTest, ItemsGoOutMostSignificantByteFirstAndStringsThroughATable) {
  Send({"USART", "SEND", ".0"});
  HardSend({"USART", "SEND", ".0"});
  auto calls = [this](const std::string& dst, const std::string& v, const Lines& bytes, const char* call) {
    Lines out;
    for (const std::string& k : bytes) {
      Append(out, Move(dst, v, k));
      out.push_back(call);
    }
    return out;
  };
  const char* upper = "        CALL    LABEL_USART_Send";
  const char* lower = "        call    LABEL_USART_Send";
  struct Case {
    Lines tokens;
    Lines soft;
    Lines hard;
  };
  const Case cases[] = {
      {{"USART", "SEND", "0x41"}, calls("REG232", "0x41", {"0"}, lower), calls("TXREG", "0x41", {"0"}, upper)},
      {{"USART", "SEND", "b"}, calls("REG232", "b", {"0"}, upper), calls("TXREG", "b", {"0"}, upper)},
      {{"USART", "SEND", "w"}, calls("REG232", "w", {"1", "0"}, upper), calls("TXREG", "w", {"1", "0"}, upper)},
      {{"USART", "SEND", "l"},
       calls("REG232", "l", {"2", "1", "0"}, upper),
       calls("TXREG", "l", {"2", "1", "0"}, upper)},
      {{"USART", "SEND", "l", "&", "b", "&", ".7"},
       [&] {
         Lines v = calls("REG232", "l", {"2", "1", "0"}, upper);
         Append(v, calls("REG232", "b", {"0"}, upper));
         Append(v, calls("REG232", ".7", {"0"}, lower));
         return v;
       }(),
       [&] {
         Lines v = calls("TXREG", "l", {"2", "1", "0"}, upper);
         Append(v, calls("TXREG", "b", {"0"}, upper));
         Append(v, calls("TXREG", ".7", {"0"}, upper));
         return v;
       }()},
      // No "&" after an item ends the statement.
      {{"USART", "SEND", "b", "w"}, calls("REG232", "b", {"0"}, upper), calls("TXREG", "b", {"0"}, upper)},
      // An empty string sends nothing.
      {{"USART", "SEND", "\"\""}, {}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.tokens[2]);
    EXPECT_EQ(Send(k.tokens), k.soft);
    EXPECT_EQ(HardSend(k.tokens), k.hard);
  }
  EXPECT_TRUE(x_.Diagnostics().empty());
  EXPECT_FALSE(std::filesystem::exists(ProjectIncludePath(c())));
}

TEST_F(UsartTest, StringsAreRetlwTablesReadBackwardsInALoop) {
  Send({"USART", "SEND", ".0"});
  HardSend({"USART", "SEND", ".0"});
  c().records.LabelCounter = 7;
  Lines want = {"        movlw   .2",   "        movwf   TABREG", "        nop",
                "        Get@Tab LABEL_7 , TABREG",               "        nop",
                "        nop",          "        movwf   REG232", "        call    LABEL_USART_Send",
                "        DECFSZ  TABREG,1", "        GOTO    $-6"};
  Append(want, Move("REG232", "b", "0"));
  want.push_back("        CALL    LABEL_USART_Send");
  EXPECT_EQ(Send({"USART", "SEND", "\"Hi\"", "&", "b"}), want);
  EXPECT_EQ(c().records.LabelCounter, 8);

  // Hardware: one nop fewer, the transmit register, a jump of five.
  want = {"        movlw   .3",       "        movwf   TABREG", "        nop",
          "        Get@Tab LABEL_8 , TABREG",                   "        nop",
          "        movwf   TXREG",    "        call    LABEL_USART_Send",
          "        DECFSZ  TABREG,1", "        GOTO    $-5"};
  EXPECT_EQ(HardSend({"usart", "Send", "\"O'k\""}), want);
  // A string without its closing quote keeps the opening one as a character.
  EXPECT_EQ(Send({"USART", "SEND", "\"ab"})[0], "        movlw   .3");

  EXPECT_EQ(Include(), (Lines{";USART \"Hi\"", "LABEL_7", "        movwf   PCL", "        retlw   'i'",
                              "        retlw   'H'", ";usart Send", "LABEL_8", "        movwf   PCL",
                              "        retlw   'k'", "        retlw   0x27", "        retlw   'O'",
                              ";USART \"ab", "LABEL_9", "        movwf   PCL", "        retlw   'b'",
                              "        retlw   'a'", "        retlw   '\"'"}));
  EXPECT_TRUE(x_.Diagnostics().empty());
}

TEST_F(UsartTest, AStringOfMoreThan255CharactersIsACountedError) {
  Send({"USART", "SEND", ".0"});
  const std::string longest = "\"" + std::string(255, 'x') + "\"";
  EXPECT_EQ(Send({"USART", "SEND", longest})[0], "        movlw   .255");
  EXPECT_TRUE(x_.Diagnostics().empty());
  const std::string tooLong = "\"" + std::string(256, 'x') + "\"";
  // The expected lines first: a preview empties the diagnostics.
  Lines expected = Move("REG232", "b", "0");
  expected.push_back("        CALL    LABEL_USART_Send");
  EXPECT_EQ(Send({"USART", "SEND", tooLong, "&", "b"}), expected);
  EXPECT_EQ(x_.Diagnostics(), Lines{"3 - String longer than 255 characters"});
  EXPECT_EQ(HardSend({"USART", "SEND", tooLong}).size(), 7u);  // the wait routine alone
  EXPECT_EQ(c().records.ErrorCount, 2);
}

TEST_F(UsartTest, SettingsWithoutAWorkableBitTimeWriteNoLibrary) {
  struct Case {
    const char* osc;
    const char* baud;
  };
  // 100000 baud at 4 MHz: a quarter bit of 2 cycles, below the routine's own 4.
  for (const Case& k : {Case{"0", "9600"}, Case{"4000000", "0"}, Case{"4000000", ""}, Case{"4000000", "100000"}}) {
    SCOPED_TRACE(std::string(k.osc) + " " + k.baud);
    c().model.OscillatorHz = k.osc;
    c().model.Rs232Settings.Cob3 = k.baud;
    c().records.ErrorCount = 0;
    EXPECT_EQ(Send({"USART", "SEND", "b"}), Lines{});
    EXPECT_EQ(Receive("b"), Lines{});
    EXPECT_EQ(x_.Diagnostics(), Lines{"3 - Not possible TX RX with the planned frequency"});
    EXPECT_EQ(c().records.ErrorCount, 2);
    EXPECT_FALSE(c().records.LibraryEmittedFlags[2]);
    EXPECT_FALSE(c().records.LibraryEmittedFlags[3]);
  }
}

// The refusal is the check's: the routines are written in full without a
// diagnostic of their own.
TEST_F(UsartTest, AQuarterBitTooShortBesideTheInterruptEntryIsTheChecksRefusal) {
  c().records.InterruptEntryCycles = 48;
  EXPECT_EQ(SoftUsartRefusal(c(), UsartSide::Send), std::nullopt);
  Send({"USART", "SEND", "b"});
  EXPECT_TRUE(x_.Diagnostics().empty());

  c().records.LibraryEmittedFlags = {};
  c().records.InterruptEntryCycles = 49;
  EXPECT_EQ(SoftUsartRefusal(c(), UsartSide::Send), SoftUsartRefused::RateBesideInterrupts);
  const Lines lines = Send({"USART", "SEND", "b"});
  EXPECT_NE(std::find(lines.begin(), lines.end(), "LABEL_USART_Send"), lines.end());  // written in full
  Receive("b");
  EXPECT_TRUE(x_.Diagnostics().empty());
}

TEST(UsartTimingTest, DelayBodiesAndTheInterruptCheckPerSide) {
  struct Case {
    double osc, baud;
    int quarter, bit;
    int receiveLimit, sendLimit;  // the shortest entry path that gets message 94
  };
  const Case cases[] = {
      // A bit of 104.17 cycles, a quarter of 26.04.
      {4e6, 9600, 22, 92, 48, 49},
      {20e6, 9600, 126, 509, 256, 257},
      // 3.579545 MHz: a quarter bit of 23.30 cycles, rounded before the receive side's check.
      {3579545, 9600, 19, 81, 42, 43},
      {4e6, 40000, 2, 13, 8, 9},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.osc);
    for (UsartSide side : {UsartSide::Send, UsartSide::Receive}) {
      const int limit = side == UsartSide::Receive ? k.receiveLimit : k.sendLimit;
      const auto t = PlanSoftUsartTiming(k.osc, k.baud, side, limit);
      ASSERT_TRUE(t.has_value());
      EXPECT_EQ(t->quarterBitBody, k.quarter);
      EXPECT_EQ(t->bitBody, k.bit);
      EXPECT_TRUE(t->shortBesideInterrupts);
      EXPECT_FALSE(PlanSoftUsartTiming(k.osc, k.baud, side, limit - 1)->shortBesideInterrupts);
    }
  }
  for (double baud : {0.0, -9600.0, 100000.0, 1e7})
    EXPECT_FALSE(PlanSoftUsartTiming(4e6, baud, UsartSide::Send, 0).has_value()) << baud;
  EXPECT_FALSE(PlanSoftUsartTiming(0, 9600, UsartSide::Receive, 0).has_value());
}

TEST(UsartItemsTest, ItemsAreKindsOfWhatTheReaderRead) {
  const std::pair<const char*, ItemKind> kinds[] = {
      {".65", ItemKind::Constant},   {"'A'", ItemKind::Constant}, {"0x41", ItemKind::Constant},
      {"b'0101'", ItemKind::Constant}, {"\"Hi\"", ItemKind::String}, {"\"Hi", ItemKind::String},
      {"count", ItemKind::Variable}, {"PORTB", ItemKind::Variable},
  };
  for (const auto& [item, kind] : kinds) EXPECT_EQ(KindOf(ItemValues({item}).front()), kind) << item;
}

// RECEIVE ends by clearing a receive overrun, CREN off and on, when OERR is
// set and no byte waits behind the one read (RCIF clear).
const Lines kClearOverrun = {"        btfss   RCSTA,1", "        GOTO    $+5", "        btfsc   PIR1,5",
                             "        GOTO    $+3",     "        bcf     RCSTA,4", "        bsf     RCSTA,4"};

TEST_F(UsartTest, TheWaitRoutineComesOnceBeforeTheFirstStatementOfEitherKind) {
  const Lines routine = {"        goto    LABEL_USART", "LABEL_USART_Send", "        clrwdt",
                         "        btfss   TXSTA,1",     "        GOTO    $-2",   "        RETURN",
                         "LABEL_USART"};
  Lines want = routine;
  Append(want, Move("b", "RCREG", ""));
  Append(want, kClearOverrun);
  EXPECT_EQ(HardReceive("b"), want);
  want = Move("w", "RCREG", "");  // the expected lines first: a preview empties the diagnostics
  Append(want, kClearOverrun);
  EXPECT_EQ(HardReceive("w"), want);
  want = Move("TXREG", "b", "0");
  want.push_back("        CALL    LABEL_USART_Send");
  EXPECT_EQ(HardSend({"USART", "SEND", "b"}), want);

  // With a TXIF handler that is called (its flag ticked) each call first
  // enables its interrupt.
  c().records.LibraryEmittedFlags[4] = false;
  c().records.InterruptTable[5] = "txif";
  c().model.InterruptFlagBits[9] = "TXIF";
  c().model.InterruptEnabled[9] = 1;
  want = routine;
  want.insert(want.begin() + 2, "        bsf     PIE1,4");
  EXPECT_EQ(HardSend({"USART", "SEND"}), want);
  EXPECT_TRUE(x_.Diagnostics().empty());
}

// A device whose first USART's registers are named TXREG1 and RCREG1 only.
class SecondUsartNamesTest : public UsartTest {
 protected:
  SecondUsartNamesTest() : UsartTest("18F452") {
    std::string list = x_.d().DeviceSymbolList;
    for (const char* name : {"TXREG", "RCREG"}) {
      const std::string plain = "\n" + std::string(name) + "\n";
      const std::size_t at = list.find(plain);
      EXPECT_NE(at, std::string::npos) << name;
      if (at != std::string::npos) list.replace(at, plain.size(), "\n" + std::string(name) + "1\n");
    }
    x_.d().DeviceSymbolList = list;
  }
};

TEST_F(SecondUsartNamesTest, EveryLineUsesTheNumberedRegisters) {
  HardSend({"USART", "SEND", "b"});
  c().records.LabelCounter = 5;
  Lines want = Move("TXREG1", "b", "0");
  want.push_back("        CALL    LABEL_USART_Send");
  Append(want, {"        movlw   .2", "        movwf   TABREG", "        nop", "        Get@Tab LABEL_5 , TABREG",
                "        nop", "        movwf   TXREG1", "        call    LABEL_USART_Send",
                "        DECFSZ  TABREG,1", "        GOTO    $-5"});
  EXPECT_EQ(HardSend({"USART", "SEND", "b", "&", "\"Hi\""}), want);
  EXPECT_NE(want.front().find("TXREG1"), std::string::npos);
  const Lines received = HardReceive("b");
  Lines receive = Move("b", "RCREG1", "");
  Append(receive, kClearOverrun);
  EXPECT_EQ(received, receive);
  EXPECT_NE(received.front().find("RCREG1"), std::string::npos);
  EXPECT_TRUE(x_.Diagnostics().empty());
}

}  // namespace
