// Every operand of the peripheral statements read by its kind: a number by
// its value (any literal form), a value that is read (no bit, a literal no
// larger than its place), a variable that is written (no constant, no bit),
// a label, and lists joined by "&" with an item after every "&".
#include "veldrano/compiler/checks/checks_test_support.h"
#include "veldrano/compiler/checks/operand_kinds.h"
#include "veldrano/project/texts/text_table.h"

using namespace veldrano;
using namespace veldrano::compiler;
using namespace veldrano::compiler::testing;

namespace {

// These endings are appended to the operand as it was typed, and the whole line is compared, so
// the leading spaces count: two here and in kNotManaged, one in the others. "y" + kNotManaged
// gives "y  Value not managed".
const std::string kUndefined = "  Variable not defined";
const std::string kNotValid = " Constant not valid";
const std::string kNotManaged = "  Value not managed";
const std::string kOverflow = " Overflow";
// Used without an operand in front, because a missing operand leaves no token to name.
const std::string kLacking = " Parameter or variable lacking";
const std::string kSyntax = " Error of syntax";

// Every peripheral the statements below need, set up.
void SetUpPeripherals(CheckFixture& k) {
  ProjectModel& m = k.m();
  m.LcdSettings.Cek5[4] = 1;
  m.Rs232Settings = {true, "", "", "9600"};
  m.OWire = {"PORTB,0", true};
  m.PinoutSettings.IndOLDopt = 0;
  m.PinDirection[0][0] = 1;
  m.PinDirection[0][1] = 1;
  // Sets module 1 as a PWM; the PWM and PWMDUTY cases below name that module with their first
  // operand, 1.
  m.PwmSettings.IndCCP[1] = 3;
  m.SSp.IC2Enable = 1;
  m.SSp.SSPmode = 8;
  m.SSp.IC2devADDR = 0xA0;
  m.Mm53200Settings.Abi53200 = true;
  m.Mm53200Settings.Freq53200 = 1000;
  m.Mm53200Settings.Bit53200 = 12;
  // Cleared first, so that a field not assigned below holds its default value.
  m.Rc5 = {};
  m.Rc5.Carrier = "36000";
  m.Rc5.Rx_port = "RB0";
  m.Rc5.Tx_port = "RB1";
  m.Rc5.Enabled = 1;
  m.DisplaySettings.DispEnable = 1;
  m.DisplaySettings.TEXT5 = "500000";
  m.KeypadSettings.Cek6 = {1, 1, 1, 1, 1, 1, 1, 1};
  for (std::size_t line = 0; line < 8; ++line) m.PinAssignment[4 + line] = "PORTD," + std::to_string(line);
  // Sixteen key values at 0 to 15, then "N" at index 16.
  m.KeypadSettings.CommRet = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F", "N"};
}

// The looped cases expect the same lines on both devices. A case that holds on one device only has
// to stay outside the loops, as VOUT does.
const char* const kDevices[] = {"16F877A", "18F452"};

// The same number is given as .1, 0x1 and b'1' to show that the form of a literal does not matter,
// while a name in a number's place is refused. Limits apply to the value: READ accepts 1 and
// refuses 16.
TEST(OperandKinds, NumbersAreReadByTheirValue) {
  for (const char* device : kDevices) {
    // A new fixture for each device keeps settings and error counts from carrying over; the cases
    // of one device share it.
    CheckFixture k(device);
    SetUpPeripherals(k);
    SCOPED_TRACE(device);
    // The optional last number of OWOUT and PUT picks a byte, so it must exist in the operand: 1
    // is accepted for the word w and for 0x1234, but overflows for the byte x. A name left in such
    // a slot is an unread token and gets the syntax error instead.
    ExpectChecks(k, {
        {"READ .1, x", {}},
        {"READ 0x1, x", {}},
        {"READ b'1', x", {}},
        {"READ 1, x, .1", {}},
        {"READ y, x", {At("y" + kNotManaged)}},
        {"READ ., x", {At("." + kNotValid)}},
        {"READ 16, x", {At("16" + kNotManaged)}},
        {"READ 0, x, 2", {At("2" + LoadText(9))}},
        {"LOCATE 1 .5", {}},
        {"LOCATE .2 0x5", {}},
        {"LOCATE 1 'A'", {}},
        {"LOCATE 1 col", {At("col" + kNotManaged)}},
        {"LOCATE row 1", {At("rowNumber Of the \"Line\" not supported")}},
        {"LOCATE 1 .", {At("." + kNotValid)}},
        {"LOCATE 1", {At(kLacking)}},
        {"LOCATE 0 1", {At("0 Non valid value of line")}},
        {"LOCATE 1 .256", {At(".256 Non valid value of column")}},
        {"OWOUT w, .1", {}},
        {"OWOUT 0x1234, 1", {}},
        {"OWOUT w, 2", {At("2" + kOverflow)}},
        {"OWOUT x, 1", {At("1" + kOverflow)}},
        {"OWOUT w, z", {At("z" + kSyntax)}},
        {"PWM 1 .2000 x", {}},
        {"PWMDUTY 1 w .1", {}},
        {"DEC53200 x .2", {}},
        {"DEC53200 x 3", {At("3" + kOverflow)}},
        {"INPUT w .1", {}},
        {"INPUT x y", {At("y" + kSyntax)}},
        {"GET .7, x y", {At("y" + kSyntax)}},
        {"PUT .7, 0x23 x", {At("x" + kSyntax)}},
        {"PUT .7, x .1", {At(".1" + kOverflow)}},
    });
  }
}

// A constant or a bit gets the same line as an unknown name, except in GET. The last two cases
// show that a word is accepted as a target where a byte would do.
TEST(OperandKinds, AWrittenPlaceTakesNoConstantAndNoBit) {
  for (const char* device : kDevices) {
    CheckFixture k(device);
    SetUpPeripherals(k);
    SCOPED_TRACE(device);
    ExpectChecks(k, {
        {"READ 0, .5", {At(".5" + kUndefined)}},
        {"READ 0, flag", {At("flag" + kUndefined)}},
        {"OWIN x, .5", {At(".5" + kUndefined)}},
        {"DEC53200 .5", {At(".5" + kUndefined)}},
        {"PEEK .16, .5", {At(".5" + kUndefined)}},
        {"GET .7, .5", {At(".5   Value not managed")}},  // GET's own text
        {"USART RECEIVE 0x5", {At("0x5" + kUndefined)}},
        {"RC5IN .5 x", {At(".5" + kUndefined)}},
        {"READ 0, w", {}},
        {"OWIN x, w", {}},
    });
  }
}

// Where the limit is exact, the largest accepted value stands near the first refused one: .255 and
// .256 for a byte, .31 and .32 then .63 and .64 for the two operands of RC5OUT.
TEST(OperandKinds, AConstantLargerThanItsPlaceIsAnOverflow) {
  for (const char* device : kDevices) {
    CheckFixture k(device);
    SetUpPeripherals(k);
    // Ten bits hold 0 to 1023, so .1023 passes and .1024 overflows. The limit comes from this
    // record, so the duty cases depend on setting it before the checks run.
    k.c().records.PwmResolution = 10;  // a set-up of ten bits of duty before
    SCOPED_TRACE(device);
    ExpectChecks(k, {
        {"POKE .256, .1", {At(".256" + kOverflow)}},
        {"POKE .1, .256", {At(".256" + kOverflow)}},
        {"POKE .255, 0xFF", {}},
        {"PUT .7, .256", {At(".256" + kOverflow)}},
        {"PUT .256, .1", {At(".256" + kOverflow)}},
        {"USART SEND .256", {At(".256" + kOverflow)}},
        {"USART SEND .999", {At(".999" + kOverflow)}},
        {"USART SEND 'ABC'", {At("'ABC'" + kOverflow)}},
        {"USART SEND .255 & 'A'", {}},
        {"PWMDUTY 1 .1024", {At(".1024" + kOverflow)}},
        {"PWMDUTY 1 .1023", {}},
        {"PWM 1 2000 .1024", {At(".1024" + kOverflow)}},
        {"OWOUT .256", {At(".256" + kOverflow)}},
        {"COD53200 .70000", {At(".70000" + kOverflow)}},
        {"RC5OUT .32, .1", {At(".32" + kOverflow)}},
        {"RC5OUT .1, .64", {At(".64" + kOverflow)}},
        {"RC5OUT .31, .63", {}},
        {"PRINT .256", {At(".256" + kOverflow)}},
        {"DISPLAYEX .65536", {At(".65536" + kOverflow)}},
    });
  }
}

// The variable flag exists, yet the expected text is "Variable not defined": these places look for
// a byte or wider operand, and a bit does not count as one.
TEST(OperandKinds, ABitWhereAByteGoesIsRefused) {
  for (const char* device : kDevices) {
    CheckFixture k(device);
    SetUpPeripherals(k);
    SCOPED_TRACE(device);
    ExpectChecks(k, {
        {"OWOUT flag", {At("flag" + kUndefined)}},
        {"PUT .7, flag", {At("flag" + kUndefined)}},
        {"GET flag, x", {At("flag" + kUndefined)}},
        {"PWMDUTY 1 flag", {At("flag" + kUndefined)}},
        {"PWM 1 2000 flag", {At("flag" + kUndefined)}},
        {"COD53200 flag", {At("flag" + kUndefined)}},
        {"USART SEND flag", {At("flag" + kUndefined)}},
        {"PRINT flag", {At("flag" + kUndefined)}},
        {"RC5OUT flag, x", {At("flag" + kUndefined)}},
    });
  }
  CheckFixture k;  // CVRCON: VOUT only on the 16F877A
  EXPECT_EQ(k.Check("VOUT flag"), Lines{At("flag" + kUndefined)});
  // Unlike the places above, VOUT does not refuse a constant that is too large: .26 is binary
  // 11010, whose low four bits are 1010, or 10.
  EXPECT_EQ(k.Check("VOUT .26"), Lines{});  // its low four bits
}

// Nothing after the keyword, or after an "&", is a lacking operand; a malformed literal is present
// and is therefore named. In a list the valid items before it add no line, so only B'0101 is
// reported after "Hi", x and .13.
TEST(OperandKinds, AMissingOperandOrAnEmptyListIsCounted) {
  for (const char* device : kDevices) {
    // The label has to be in the program for the accepted GOTO there; the cases without a label
    // fail before any name could be looked up.
    CheckFixture k(device, {"there:"});
    SetUpPeripherals(k);
    SCOPED_TRACE(device);
    ExpectChecks(k, {
        {"PRINT", {At(kLacking)}},
        {"USART SEND", {At(kLacking)}},
        {"REVERSE", {At(kLacking)}},
        {"DISPLAYEX", {At(kLacking)}},
        {"DISPLAYBCD", {At(kLacking)}},
        {"OWIN", {At(kLacking)}},
        {"PRINT \"Hi\" &", {At(kLacking)}},
        {"USART SEND \"Hi\" &", {At(kLacking)}},
        {"REVERSE RB4 &", {At(kLacking)}},
        {"DISPLAYBCD x &", {At(kLacking)}},
        {"GOTO", {At(kLacking)}},
        {"CALL", {At(kLacking)}},
        {"IF x = .1 THEN GOTO", {At(kLacking)}},
        {"IF x = .1 THEN GOTO there", {}},
        {"PRINT \"Hi", {At("\"Hi" + kNotValid)}},
        {"PRINT .", {At("." + kNotValid)}},
        {"PRINT 0x", {At("0x" + kNotValid)}},
        {"PRINT b''", {At("b''" + kNotValid)}},
        {"PRINT .5x", {At(".5x" + kNotValid)}},
        {"PRINT ''", {At("''" + kNotValid)}},
        {"PRINT \"Hi\" & x & .13 & B'0101", {At("B'0101" + kNotValid)}},
        {"USART SEND B'0101", {At("B'0101" + kNotValid)}},
        {"REVERSE RB4 & RB5", {}},
    });
  }
}

}  // namespace
