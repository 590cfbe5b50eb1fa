// A comment ends every statement wherever it stands; a token that a statement
// does not read is refused, naming it, rather than dropped.
#include "veldrano/compiler/checks/checks_test_support.h"
#include "veldrano/compiler/glcd/glcd_test_support.h"

using namespace veldrano;
using namespace veldrano::compiler;
using namespace veldrano::compiler::testing;

namespace {

// A 16F877A with every peripheral the statements below need set up.
struct WiredFixture : CheckFixture {
  WiredFixture() {
    ProjectModel& p = m();
    p.LcdSettings.Cek5[4] = 1;
    p.Rs232Settings = {true, "RC7", "RC6", "9600"};
    p.DisplaySettings.DispEnable = 1;
    p.DisplaySettings.TEXT5 = "500000";
    p.OWire = {"PORTB,0", true};
    p.Rc5.Carrier = "36000";
    p.Rc5.Rx_port = "RB0";
    p.Rc5.Tx_port = "RB1";
    p.Rc5.Enabled = true;
    p.Mm53200Settings.Abi53200 = true;
    p.Mm53200Settings.Freq53200 = 1000;
    p.Mm53200Settings.Bit53200 = 12;
    p.Matrix.Enable = 1;
    p.Matrix.A0 = p.Matrix.A1 = p.Matrix.A2 = p.Matrix.Ce1 = p.Matrix.Rd = p.Matrix.Wr = "PORTB,0";
    p.Matrix.Bus = "PORTD0/7";
    WireGlcd(p);
    p.GLcd.font[0] = true;
    p.UsbSettings.Enabled = true;
    p.PwmSettings.IndCCP[1] = 3;       // module 1 a PWM
    p.SSp.IC2Enable = 1;
    p.SSp.SSPmode = 8;
    p.SSp.IC2devADDR = 0xA0;
    p.PinDirection[0][0] = 1;
    p.PinoutSettings.IndOLDopt = 0b1110;  // AN0 the one analog input
    p.KeypadSettings.Cek6[1] = p.KeypadSettings.Cek6[6] = 1;
    p.KeypadSettings.CommRet[16] = "N";
    p.PinAssignment[5] = "PORTB,1";  // output line 1
    p.PinAssignment[10] = "PORTB,6";  // input line 2
    p.KeypadSettings.CommRet[9] = "5";  // the key of output line 1 and input line 2
    p.compiler.BlockStacks.ForOpenCount = 1;
    p.compiler.BlockStacks.ForVariable[0].name = "i";
    p.compiler.BlockStacks.DoOpenCount = 1;
    p.compiler.BlockStacks.IfDepth = 1;
  }
};

std::string Syntax(const std::string& token) { return At(token + " Error of syntax"); }
std::string NoAmpersand(const std::string& token) { return At(token + " Non valid value attended  '&'"); }

}  // namespace

TEST(UnreadTokens, ACommentAfterAnyStatementChangesNothing) {
  WiredFixture k;
  ASSERT_TRUE(k.loaded);
  for (const char* line :
       {"x = .5", "x = 'A'", "x = b'101'", "DO", "LOOP", "LOOP WHILE x < .10", "NEXT", "NEXT i", "IF x = .3 THEN",
        "IF x = .3 THEN INC y", "READ 0, x", "READ 0, w, 1", "GET .7, x", "PWMDUTY 1 x", "INPUT x", "OWOUT 0xCC",
        "OWOUT w, 1", "VOUT .5", "DECASC x a b c", "PRINT \"Hi\" & x", "USART SEND \"Hi\" & x & .13",
        "DISPLAYEX \"12\"", "DISPLAYBCD x", "OWIN x y", "HID SEND x y", "HID RECEIVE x y", "MATRIX PRINT \"HI\" & x",
        "GLCD PRINT \"Hi\" & x", "GLCD PRINTASC x", "REVERSE RB4 & RB5", "RC5IN x y", "DEC53200 w 1", "END",
        "RB1 = .1"}) {
    const Lines plain = k.Check(line);
    EXPECT_EQ(plain, Lines{}) << line;
    EXPECT_EQ(k.Check(std::string(line) + " ' a note, with words"), plain) << line;
    EXPECT_EQ(k.Check(std::string(line) + " 'note"), plain) << line;
  }
}

TEST(UnreadTokens, EachIsACountedErrorNamingTheFirstTokenNotRead) {
  WiredFixture k;
  ASSERT_TRUE(k.loaded);
  const CheckCase cases[] = {
      // NEXT names the counter of the FOR it closes, or nothing.
      {"NEXT x", {Syntax("x")}},
      {"NEXT qq", {Syntax("qq")}},
      {"REVERSE RB4 & RB5 RB6", {NoAmpersand("RB6")}},
      {"REVERSE RB4 x", {NoAmpersand("x")}},
      // An item after a text or a constant without "&".
      {"PRINT \"Hi\" x", {NoAmpersand("x")}},
      {"PRINT .65 x", {NoAmpersand("x")}},
      {"USART SEND \"Hi\" x", {NoAmpersand("x")}},
      {"USART SEND \"Ready\" & .13 & .10 y", {NoAmpersand("y")}},
      {"DISPLAYBCD .1 x", {NoAmpersand("x")}},
      {"DISPLAYEX \"12\" y", {NoAmpersand("y")}},
      {"MATRIX PRINT \"HI\" & x y", {NoAmpersand("y")}},
      {"GLCD PRINT \"Hi\" x", {NoAmpersand("x")}},
      {"MATRIX PRINT a & b & c & d & x & y & i & w & l", {Syntax("&")}},
      // Digits past the value's width.
      {"DECASC x a b c d", {Syntax("d")}},
      {"DECASC w a b c d i y", {Syntax("y")}},
      {"DECBCD x a b c d", {Syntax("d")}},
      // A bit takes its source alone; END stands alone.
      {"RB1 = .1 .0", {Syntax(".0")}},
      {"RB1 = RB2 + RB3", {Syntax("+")}},
      {"END q r s", {Syntax("q")}},
      // A name in an optional number slot.
      {"READ 0, x, y", {Syntax("y")}},
      {"PWM 1 2000 w y", {Syntax("y")}},
      {"PWMDUTY 1 w y", {Syntax("y")}},
      {"OWOUT w, y", {Syntax("y")}},
      {"DEC53200 w y", {Syntax("y")}},
      {"RC5IN x, y, a", {Syntax("a")}},
      {"RC5OUT x, y, a", {Syntax("a")}},
      {"VOUT x y", {Syntax("y")}},
  };
  for (const CheckCase& c : cases) {
    const int64_t before = k.m().compiler.ErrorCount;
    EXPECT_EQ(k.Check(c.line), c.expected) << c.line;
    EXPECT_EQ(k.m().compiler.ErrorCount, before + static_cast<int32_t>(c.expected.size())) << c.line;
  }
  // What each reads stays accepted.
  for (const char* line : {"NEXT I", "REVERSE RB4 & RB5 & RB6", "PRINT \"Hi\" & x", "DECASC x a b c",
                           "DECASC w a b c d i", "DECASC l a b c d i x y w", "RB1 = RB2", "READ 0, x, 1",
                           "OWOUT w, 1", "DEC53200 w 1", "RC5IN x, y, 0", "PWM 1 2000 w 1", "PWMDUTY 1 w 1"})
    EXPECT_EQ(k.Check(line), Lines{}) << line;
}
