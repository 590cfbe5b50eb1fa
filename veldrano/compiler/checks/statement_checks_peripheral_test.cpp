// Checks of the USART, 1-Wire, RC5, SOUND, digit-conversion, character-LCD,
// block, timing and pin statements.
#include "veldrano/compiler/checks/checks_test_support.h"
#include "veldrano/project/texts/text_table.h"

using namespace veldrano;
using namespace veldrano::compiler;
using namespace veldrano::compiler::testing;

namespace {
// Follows the operand's name in the expected line, so "q" + kUndefined reads "q  Variable not
// defined". Both leading spaces count, since whole lines are compared.
const std::string kUndefined = "  Variable not defined";
}

// The set-up is judged before the items. Once it is accepted, the items must be joined by '&', and
// the error names the item found where the '&' was due. The fixture knows x and y as variables,
// while q stands for an undefined name throughout these tests.
TEST(PeripheralChecks, UsartSetUpAndItems) {
  CheckFixture k;
  const std::string notPlanned = At(" Options RS232 you correctly plan not");
  EXPECT_EQ(k.Check("USART SEND x"), Lines{notPlanned});
  // Two refusals on one chip: first two pins with an empty last field, then the flag true with
  // "9600". The 16F84A has no USART of its own, so the second stays refused, although the default
  // chip accepts the flag with both pins blank below.
  CheckFixture soft("16F84A");
  soft.m().Rs232Settings = {false, "RB1", "RB2", ""};
  EXPECT_EQ(soft.Check("USART RECEIVE x"), Lines{notPlanned});
  soft.m().Rs232Settings = {true, "RB1", "", "9600"};
  EXPECT_EQ(soft.Check("USART RECEIVE x"), Lines{notPlanned});
  k.m().Rs232Settings = {true, "", "", "9600"};
  ExpectChecks(k, {
      {"USART SEND \"AB\" & x & .13", {}},
      {"USART SEND x y", {At("y Non valid value attended  '&'")}},
      {"USART SEND q", {At("q" + kUndefined)}},
      {"USART SEND \"AB\" x", {At("x Non valid value attended  '&'")}},
      {"usart receive", {At(" Parameter or variable lacking")}},
      {"USART TRANSMIT x", {At("TRANSMIT Error of syntax")}},
  });
}

// A missing 1-Wire set-up hides operand errors: OWOUT q reports the set-up and says nothing of q.
// The digit conversions do the opposite and go on after a bad operand, so DECBCD x a q reports
// both the undefined q and the digit variable still lacking. A source of w takes five digit
// variables, enough for 65535.
TEST(PeripheralChecks, OneWireRc5SoundAndDigitConversions) {
  CheckFixture k;
  const std::string notPlanned = At("Options peripheral you correctly plan not");
  ExpectChecks(k, {
      {"OWRESET", {notPlanned}},
      {"OWOUT q", {notPlanned}},
      {"SOUND RB0 .1000 0", {At(" Istruzine SOUND doesn't complete or wrong")}},
      {"SOUND RB0 1000 2000", {}},
      // A duration shorter than one period plays nothing.
      {"SOUND RB0 1000 500", {At(" Frequency or lasted not you plan or you plan with error")}},
      {"SOUND x 1000 500", {At("x Variable Bit not defined")}},
      {"DECASC w a b c d x", {}},
      {"DECASC w a b c", {At(" Parameter or variable lacking")}},
      {"DECBCD x a q", {At("q" + kUndefined), At(" Parameter or variable lacking")}},
      {"DECASC", {At(" Parameter or variable lacking")}},
  });
  // A pin that names no port register and bit of the device is refused too.
  for (const char* pin : {"RB0", "PORTB", "PORTB,8"}) {
    // The flag is true in each round, so the pin text alone causes the refusal. RB0 is a pin name
    // SOUND accepts, but here the form must be register, comma, bit. PORTB lacks the bit, and 8
    // lies past bit 7, the last of an eight-bit port.
    k.m().OWire = {pin, true};
    EXPECT_EQ(k.Check("OWRESET"), Lines{notPlanned}) << pin;
  }
  // A port the chip lacks is named.
  k.m().OWire = {"PORTQ,1", true};
  EXPECT_EQ(k.Check("OWRESET"), Lines{At("1-Wire set up on PORTQ, a port the 16F877A lacks")});
  k.m().OWire = {"PORTB,0", true};
  ExpectChecks(k, {
      {"OWRESET", {}},
      {"OWIN x y w", {}},
      {"DS1820IN x flag", {}},
      {"DS1820IN x PORTB", {At("PORTB Erred definition for the variable")}},
  });

  // Clears whatever RC5 values the fixture supplied. From here each step adds to the same
  // settings, so the order of the checks below matters.
  k.m().Rc5 = {};
  k.m().Rc5.Carrier = "36000";
  EXPECT_EQ(k.Check("RC5IN x y"), Lines{At("Options RC5 you correctly plan not")});
  k.m().Rc5.Rx_port = "none";
  k.m().Rc5.Tx_port = "RB1";
  k.m().Rc5.Enabled = 1;
  // Settings the project refuses are its one error: the line has only its own.
  EXPECT_EQ(k.Check("RC5IN x q"), (Lines{At("q" + kUndefined)}));
  // These three values complete the settings. The receive pin was "none" in the check before as
  // well, but only now is its absence reported at the statement, because the project no longer has
  // an RC5 error of its own.
  k.m().Rc5.Freq = "562";
  k.m().Rc5.Addr_len = 5;
  k.m().Rc5.Code_len = 6;
  EXPECT_EQ(k.Check("RC5IN x y"), (Lines{At("Options RC5 you correctly plan not")}));
  k.m().Rc5.Rx_port = "RB0";
  EXPECT_EQ(k.Check("RC5OUT PORTB .5"), Lines{});
  EXPECT_EQ(k.Check("RC5OUT q .5"), Lines{At("q" + kUndefined)});
  // A carrier that is no number is the project's RC5 error, not the statement's.
  k.m().Rc5.Carrier = "fast";
  EXPECT_EQ(k.Check("RC5OUT PORTB .5"), Lines{});
}

// RC5IN cannot receive without the receive pin, nor RC5OUT send without the
// send pin: an error at the line. The other pin left out is a notice.
TEST(PeripheralChecks, Rc5NeedsTheStatementsOwnPin) {
  // Rc5 is not cleared here as it is in the test above, so the fixture's remaining values stay in
  // force and only the pins vary between cases.
  CheckFixture k;
  const std::string notPlanned = At("Options RC5 you correctly plan not");
  k.m().Rc5.Carrier = "36000";
  k.m().Rc5.Enabled = 1;
  struct Case {
    const char* rx;
    const char* tx;
    const char* statement;
    // Expected growth of the two counters for one statement, not their totals. No case expects
    // both: with both pins "none", RC5IN gives its error and no notice about the send pin.
    int errors, messages;
  };
  // "none" is spelled in three ways because its letter case must not matter.
  const Case cases[] = {
      {"none", "RB1", "RC5IN x y", 1, 0},  {"NONE", "RB1", "RC5OUT x y", 0, 1}, {"RB0", "None", "RC5OUT x y", 1, 0},
      {"RB0", "none", "RC5IN x y", 0, 1},  {"none", "none", "RC5IN x y", 1, 0}, {"RB0", "RB1", "RC5IN x y", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.statement) + " rx " + c.rx + " tx " + c.tx);
    k.m().Rc5.Rx_port = c.rx;
    k.m().Rc5.Tx_port = c.tx;
    // One fixture serves all the cases and its counters keep running, so each case compares
    // against the values taken just before its own check.
    const int64_t errors = k.m().compiler.ErrorCount;
    const int64_t messages = k.m().compiler.MessageCount;
    // The error and the notice have the same text, so this comparison only shows that a line was
    // written. The two counter checks after it tell which kind it was.
    EXPECT_EQ(k.Check(c.statement), c.errors + c.messages ? Lines{notPlanned} : Lines{});
    EXPECT_EQ(k.m().compiler.ErrorCount - errors, c.errors);
    EXPECT_EQ(k.m().compiler.MessageCount - messages, c.messages);
  }
}

TEST(PeripheralChecks, CharacterLcd) {
  CheckFixture k;
  const std::string noLcd = At(" LCD doesn't foresee");
  ExpectChecks(k, {
      {"CLS", {noLcd}},
      {"PRINT q", {noLcd}},
  });
  // Turns the character LCD on for the rest of the test, so the statements get as far as their
  // operands. LOCATE judges line and column separately: "5, 0" is refused for its line only, "1,
  // 256" for its column only, and "row, col" for both.
  k.m().LcdSettings.Cek5[4] = 1;
  ExpectChecks(k, {
      {"CLS", {}},
      {"OFF LCD", {}},
      {"PRINT \"A\" & x & \"B\"", {}},
      {"PRINT x y", {At("y Non valid value attended  '&'")}},
      {"LOCATE 5, 0", {At("5 Non valid value of line")}},
      {"LOCATE 1, 256", {At("256 Non valid value of column")}},
      {"LOCATE row, col", {At("rowNumber Of the \"Line\" not supported"), At("col  Value not managed")}},
      {"ROTATE LCD LEFT", {}},
      {"ROTATE CURSOR UP", {At("UP  Value not managed")}},
  });
}

TEST(BlockChecks, SelectCaseLooksAheadAndCountsBlocks) {
  CheckFixture k;
  // The statement under check stands at kCheckLine, and the five entries after it are what SELECT
  // CASE looks ahead into. The CASE in the last one does not help at first, because x = 1 comes
  // before it.
  Lines lines(kCheckLine + 6);
  lines[kCheckLine + 1] = "x = 1";
  lines[kCheckLine + 2] = "   ";
  lines[kCheckLine + 3] = "' note";
  lines[kCheckLine + 4] = "y = 2";
  lines[kCheckLine + 5] = "CASE IS = 1";
  k.c().editorLines = lines;
  const std::string before = At(" Attended command CASE after SELECT");
  // The first statement line after it is not a CASE: one error.
  EXPECT_EQ(k.Check("SELECT CASE x"), (Lines{before}));
  // With both assignments blanked, only empty lines, spaces and a note stand before the CASE, and
  // the look-ahead passes over them. A refused SELECT CASE still opens its block: the one on x
  // above and the one on q here make two, so two END SELECT lines pass and the third fails.
  lines[kCheckLine + 1] = lines[kCheckLine + 4] = "";
  k.c().editorLines = lines;
  ExpectChecks(k, {
      {"SELECT CASE q", {At("q" + kUndefined)}},
      {"CASE IS = y", {}},
      {"END SELECT", {}},
      {"END SELECT", {}},
      {"END SELECT", {At(" Command END SELECT without SELECT")}},
      {"END SELECT", {At(" Command END SELECT without SELECT")}},
  });
  // Starts again with no open block. The missing SELECT is then the only error, even where the
  // CASE value q is undefined.
  k.m().compiler.SelectOpenCount = 0;
  ExpectChecks(k, {
      {"CASE ELSE", {At(" Command CASE without SELECT")}},
      {"CASE IS = q", {At(" Command CASE without SELECT")}},
  });
  // No CASE line up to the end of the source.
  lines[kCheckLine + 5] = "";
  k.c().editorLines = lines;
  EXPECT_EQ(k.Check("SELECT CASE x"), Lines{before});
}

// The two refusals of SUB differ in what they leave behind. A known interrupt that is not enabled
// opens nothing, so its END SUB fails too, while an unknown flag name still opens the SUB and END
// SUB closes it.
TEST(BlockChecks, SubAndEndSub) {
  CheckFixture k;
  k.m().compiler.InterruptTable[1] = "TMR0IF";
  ExpectChecks(k, {
      {"SUB TMR0IF", {At(" Interrupt not trained")}},
      {"END SUB", {At(" Error END SUB without SUB")}},
      // Its flag in another case is known.
      {"SUB tmr0if", {At(" Interrupt not trained")}},
      {"END SUB", {At(" Error END SUB without SUB")}},
      // Refused for its name: one error, and its END SUB closes it.
      {"SUB tmr1if", {At("tmr1if Error flag of interrupt not found")}},
      {"END SUB", {}},
      {"END SUB", {At(" Error END SUB without SUB")}},
  });
  k.m().AnyInterruptEnabled = true;
  // Marks a SUB as open by hand, so the next one counts as nested. The refused SUB leaves the open
  // one in place for END SUB to close.
  k.m().compiler.OpenSubIndex = 1;
  ExpectChecks(k, {
      {"SUB TMR0IF", {At(" Error they are not admitted nestings of SUB")}},
      {"END SUB", {}},
  });
}

// PAUSE takes plain decimal digits only: a leading zero is fine, but a point, a sign, a 0x prefix
// or a unit is refused, and so is zero. With no operand the message has nothing in front of its
// two spaces.
TEST(TimingChecks, PauseTimerAndCount) {
  CheckFixture k;
  ExpectChecks(k, {
      {"PAUSE 100", {}},
      {"PAUSE 0100", {}},
      {"PAUSE 2.5", {At("2.5  Value not managed")}},
      {"PAUSE .4", {At(".4  Value not managed")}},
      {"PAUSE .40", {At(".40  Value not managed")}},
      {"PAUSE 0x64", {At("0x64  Value not managed")}},
      {"PAUSE 0", {At("0  Value not managed")}},
      {"PAUSE 5ms", {At("5ms  Value not managed")}},
      {"PAUSE -5", {At("-5  Value not managed")}},
      {"PAUSE", {At("  Value not managed")}},
      // A wait no loop builds names the statement, as every line's error does.
      {"PAUSE 65522", {At("PAUSE Impossible to define a routin of delay")}},
      {"pause 1000000", {At("PAUSE Impossible to define a routin of delay")}},
      {"TIMER ON", {At(" Attention prescaler 2/256 not planned")}},
      {"TIMER START", {At("  Value not managed")}},
      {"ON TIMER 100 GOTO lab", {At(" The command GO TO is not admitted later On Timer")}},
      {"ON TIMER 100 INC x", {}},
      {"COUNT 4 ON", {At("4 Valid numerical value not")}},
      {"COUNT 2.5 ON", {At("2.5  Value not managed")}},
      {"COUNT .2 ON", {At(" Erred configuration of the peripheral one")}},
  });
  k.m().compiler.OnTimerPrescaler = 8;
  EXPECT_TRUE(k.Check("TIMER off").empty());
  // Entry 2 belongs to the counter written as .2 or 2. Before this, COUNT .2 ON stopped at the
  // configuration error; now RESET passes and the unknown word START reaches an error of its own.
  k.m().CounterSettings[2].ENABLE = 1;
  ExpectChecks(k, {
      {"COUNT .2 RESET", {}},
      {"COUNT 2 START", {At(" Generic error not managed")}},
  });
  CheckFixture noTimerFlag;
  // A list without symbols leaves the timer flag unknown. That refusal comes before the prescaler
  // and GOTO errors which the same two lines gave above.
  noTimerFlag.m().device.DeviceSymbolList = "\n";
  for (const char* line : {"TIMER ON", "ON TIMER 100 GOTO lab"})
    EXPECT_EQ(noTimerFlag.Check(line), Lines{At(" The command is not supported by this device")}) << line;
}

TEST(PinChecks, CursorRotateReverseToggleInputPulseAndDisplay) {
  CheckFixture k;
  ExpectChecks(k, {
      // The LCD is not used.
      {"CURSOR 1 2", {At(" LCD doesn't foresee"), At(" Error the values 0 and 1 are admitted only")}},
      {"CURSOR 1 0", {At(" LCD doesn't foresee")}},
      {"ROTATE x LEFT", {}},
      {"ROTATE q UP", {At("UP  Value not managed")}},
      {"REVERSE RB0 & RB1", {}},
      {"REVERSE RB0 RB1", {At("RB1 Non valid value attended  '&'")}},
      {"REVERSE RB0 RB1 RB2", {At("RB1 Non valid value attended  '&'")}},
      {"REVERSE RB0 & x", {At("x Variable bit correctly defined not")}},
      {"TOGGLE RB0", {}},
      {"TOGGLE x", {At("x Variable Bit not defined")}},
      {"PULSEOUT RB0 1 .100", {}},
      {"PULSEIN RB0 2 x", {At(LoadText(9))}},
      {"PULSEIN RB0 0 .100", {At(".100" + kUndefined)}},
      {"PULSEOUT RB0 1 .256", {At(".256 Overflow")}},
      {"PULSEOUT RB0 1 flag", {At("flag" + kUndefined)}},
      {"PULSEIN RB0 0 x", {}},
      {"PULSEIN RB0 0 q", {At("q" + kUndefined)}},
      {"INPUT flag", {At(" Any active connection for the keyboard")}},
      {"DISPLAYEX \"AB\" x", {At("DISPLAYEX Erred configuration of the peripheral one")}},
  });
  // The two flags go with the two pins assigned below, each four entries further on: 1 with 5, and
  // 6 with 10. With a key wired, INPUT gets past the missing keyboard and judges its operand.
  k.m().KeypadSettings.Cek6[1] = k.m().KeypadSettings.Cek6[6] = 1;
  k.m().KeypadSettings.CommRet[16] = "N";
  k.m().PinAssignment[5] = "PORTB,1";  // output line 1
  k.m().PinAssignment[10] = "PORTB,6";  // input line 2
  k.m().KeypadSettings.CommRet[9] = "5";  // the key of output line 1 and input line 2
  k.m().DisplaySettings.DispEnable = 1;
  k.m().DisplaySettings.TEXT5 = "500000";
  ExpectChecks(k, {
      {"INPUT x", {}},
      {"INPUT .5", {At(".5" + kUndefined)}},
      {"INPUT flag", {At("flag" + kUndefined)}},
      {"INPUT", {At(" Parameter or variable lacking")}},
      {"DISPLAYEX x y", {At("y Non valid value attended  '&'")}},
      {"displaybcd x & .5 & q", {At("q" + kUndefined)}},
  });
  // A port pin whose port has no direction register.
  CheckFixture noTris;
  // A reference, so the renaming below changes the device that the check will use.
  DeviceRecords& d = noTris.m().device;
  // Both bounds are inclusive. A register can be mapped into more than one bank, as TRISB is on
  // this chip, so the search does not stop at the first match; one left over would still give the
  // port its direction register.
  for (int bank = 0; bank <= d.BankCount; ++bank)
    for (int address = 0; address <= d.BankTopAddress; ++address)
      if (d.RegisterMap(bank, address, 0).RegisterName == "TRISB") d.RegisterMap(bank, address, 0).RegisterName = "XB";
  // PORTB itself keeps its name, so the pins are still known and only the direction register is
  // missing. Two pins on that port give a single error.
  EXPECT_EQ(noTris.Check("REVERSE RB0 & RB1"), Lines{At(" The command is not supported by this device")});
}
