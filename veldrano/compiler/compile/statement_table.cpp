// The keyword table of the statement dispatcher.
#include <array>
#include <cmath>
#include <utility>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/compile/statement_dispatcher.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/expr/arithmetic.h"
#include "veldrano/compiler/expr/assignment.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/inc_dec_clear.h"
#include "veldrano/compiler/expr/rnd_count.h"
#include "veldrano/compiler/glcd_usb/glcd_usb_emitters.h"
#include "veldrano/compiler/peripherals/peripheral_emitters.h"
#include "veldrano/compiler/skeleton/skeleton_writer.h"
#include "veldrano/compiler/statements/dim_statement.h"
#include "veldrano/compiler/statements/statement_emitters.h"
#include "veldrano/project/text_table.h"

namespace veldrano::compiler {
namespace {

// Val(token) as a byte or a 16-bit integer; out of range fails the statement.
uint8_t ByteArgument(const std::string& token) {
  const double v = vb::RoundHalfEven(vb::Val(token));
  if (v < 0 || v > 255) throw StatementFailure("byte argument out of range: " + token);
  return static_cast<uint8_t>(v);
}

int16_t IntegerArgument(const std::string& token) {
  std::optional<int16_t> v = vb::CInt(vb::Val(token));
  if (!v) throw StatementFailure("integer argument out of range: " + token);
  return *v;
}

void MatrixPrint(Compiler& c) {
  std::array<std::string*, 8> cells{};
  for (int i = 0; i < 8; ++i) cells[static_cast<std::size_t>(i)] = &c.Token(2 + 2 * i);
  EmitMatrixPrint(c, cells);
}
void MatrixBrght(Compiler& c) {
  uint8_t level = ByteArgument(c.Token(2));
  EmitMatrixBrght(c, level);
}
void MatrixBlink(Compiler& c) {
  uint8_t flag = ByteArgument(c.Token(2));
  EmitMatrixBlink(c, flag);
}
void MatrixAttrib(Compiler& c) {
  std::array<uint8_t, 4> values{};
  for (int i = 0; i < 4; ++i) values[static_cast<std::size_t>(i)] = ByteArgument(c.Token(2 + i));
  EmitMatrixAttrib(c, values);
}
void Rc5In(Compiler& c) {
  int16_t mode = 3;
  EmitRc5(c, mode);
}
void Rc5Out(Compiler& c) {
  int16_t mode = 4;
  EmitRc5(c, mode);
}
void Inc(Compiler& c) { EmitInc(c, c.Token(1)); }
void Dec(Compiler& c) { EmitDec(c, c.Token(1)); }
void For(Compiler& c) {
  int16_t fromMotor = 0;
  EmitFor(c, fromMotor);
}
void Sleep(Compiler& c) { EmitSleep(c, c.Token(1)); }
void UsartSend(Compiler& c) {
  if (c.model.device.Features.HasUsart == 0) EmitSoftUsartSend(c);
  else EmitHardwareUsart(c);
}
void UsartReceive(Compiler& c) {
  if (c.model.device.Features.HasUsart == 0) EmitSoftUsartReceive(c);
  else EmitHardwareUsart(c);
}
// RX and TX were replaced by USART: a message, no code.
void ChangedCommand(Compiler& c) {
  c.MessageText = std::to_string(c.CurrentLine) + " - " + c.Token(0) + " " + LoadText(523);
  AddMessage(c);
}
// NOT x is compiled as x = x XOR 0XFFFFFF.
void Not(Compiler& c) {
  c.records.OperandScratch[0] = c.Token(1);
  c.Token(0) = c.Token(1);
  c.Token(2) = c.Token(0);
  c.Token(3) = "XOR";
  c.Token(4) = "0XFFFFFF";
  EmitBitwiseLogic(c);
}
void Pwm(Compiler& c) {
  if (c.model.device.Features.HasCcp1 != 0) EmitPwm(c);
  else EmitSoftPwm(c);
}
void CcpCapture(Compiler& c) { EmitCcpCapture(c, c.Token(2)); }
void CcpCompare(Compiler& c) { EmitCcpCompare(c, c.Token(2)); }
void PwmDuty(Compiler& c) {
  int16_t channel = IntegerArgument(c.Token(3));
  EmitPwmDuty(c, c.Token(2), channel);
}

StatementRow One(std::vector<std::string_view> keywords, StatementHandler handler) {
  StatementRow row;
  row.keywords = std::move(keywords);
  row.handler = handler;
  return row;
}

// A row whose handler is followed by the label and assignment tests.
StatementRow ThenFallBack(std::vector<std::string_view> keywords, StatementHandler handler) {
  StatementRow row = One(std::move(keywords), handler);
  row.thenFallBack = true;
  return row;
}

StatementRow OnToken1(std::vector<std::string_view> keywords, Token1Case compare,
                      std::vector<StatementSubCase> subCases) {
  StatementRow row;
  row.keywords = std::move(keywords);
  row.token1Case = compare;
  row.subCases = std::move(subCases);
  return row;
}

std::vector<StatementRow> BuildTable() {
  using T = Token1Case;
  return {
      ThenFallBack({"hid"}, TranslateHidStatement),
      ThenFallBack({"rnd"}, EmitRnd),
      One({"glcd", "pset", "npset"}, EmitGlcdStatement),
      OnToken1({"matrix"}, T::Lower,
       {{"print", MatrixPrint}, {"brght", MatrixBrght}, {"blink", MatrixBlink}, {"clear", EmitMatrixClear},
        {"test", EmitMatrixTest}, {"attrib", MatrixAttrib}, {"", nullptr}}),
      One({"owreset"}, EmitOwReset),
      One({"owin"}, EmitOwIn),
      One({"owout"}, EmitOwOut),
      One({"ds1820in"}, EmitDs1820In),
      One({"gp2in"}, EmitGp2In),
      One({"rc5in"}, Rc5In),
      One({"rc5out"}, Rc5Out),
      One({"inc"}, Inc),
      One({"dec"}, Dec),
      One({"select", "case"}, EmitSelectCase),
      One({"pause"}, EmitPause),
      One({"input"}, EmitKeyboardInput),
      One({"reverse"}, EmitReverse),
      One({"dim"}, CompileDim),
      OnToken1({"on"}, T::Upper,
       {{"LCD", EmitLcdStatement}, {"TIMER", EmitOnTimer}, {"GLCD", EmitGlcdStatement}, {"", EmitBsfOnToken}}),
      OnToken1({"off"}, T::Upper, {{"LCD", EmitLcdStatement}, {"GLCD", EmitGlcdStatement}, {"", EmitBcfOnToken}}),
      OnToken1({"rotate"}, T::Upper, {{"LCD", EmitLcdStatement}, {"CURSOR", EmitLcdStatement}, {"", EmitRotate}}),
      One({"print", "cls", "locate", "reset", "cursor"}, EmitLcdStatement),
      One({"goto"}, EmitGoto),
      One({"sub"}, EmitSub),
      One({"call"}, EmitCall),
      One({"return"}, EmitReturn),
      One({"if"}, EmitIf),
      OnToken1({"end"}, T::Upper,
       {{"IF", EmitIf}, {"SUB", EmitSub}, {"SELECT", EmitSelectCase}, {"FUNCTION", EmitFunctionMacro},
        {"", nullptr}}),
      One({"for"}, For),
      One({"next"}, EmitNext),
      One({"do"}, EmitDo),
      One({"loop"}, EmitLoop),
      One({"exit"}, EmitExit),
      One({"sleep"}, Sleep),
      One({"peek"}, EmitPeek),
      One({"poke"}, EmitPoke),
      One({"asm"}, EmitAsmLine),
      OnToken1({"usart"}, T::Lower, {{"send", UsartSend}, {"receive", UsartReceive}, {"", nullptr}}),
      One({"rx", "tx"}, ChangedCommand),
      One({"decasc", "decbcd"}, EmitDecAsc),
      ThenFallBack({"not"}, Not),
      One({"displayex"}, EmitDisplay),
      One({"pwm"}, Pwm),
      One({"epwm"}, EmitEpwm),
      One({"capture", "ecapture"}, CcpCapture),
      One({"captureon", "ecaptureon"}, EmitCcpCaptureOn),
      One({"compare", "ecompare"}, CcpCompare),
      One({"compareon", "ecompareon"}, EmitCcpCompareOn),
      One({"sound"}, EmitSound),
      One({"dec53200"}, EmitDec53200),
      One({"cod53200"}, EmitCod53200),
      One({"read"}, EmitRead),
      OnToken1({"timer"}, T::Upper, {{"ON", EmitTimerOn}, {"OFF", EmitTimerOff}, {"", nullptr}}),
      One({"pwmon", "epwmon"}, EmitPwmOn),
      One({"pwmoff", "captureoff", "compareoff", "epwmoff", "ecaptureoff", "ecompareoff"}, EmitCcpOff),
      One({"pwmduty", "epwmduty"}, PwmDuty),
      One({"pulsein"}, EmitPulseIn),
      One({"pulseout"}, EmitPulseOut),
      One({"count"}, EmitCount),
      One({"get", "put"}, EmitGetPut),
      One({"vout", "vouton", "voutoff"}, EmitVout),
      One({"displaybcd"}, EmitDisplay),
      One({"toggle"}, EmitToggle),
      One({"motoron", "motoroff", "motorstep"}, EmitMotor),
  };
}

}  // namespace

const std::vector<StatementRow>& StatementTable() {
  static const std::vector<StatementRow> table = BuildTable();
  return table;
}

}  // namespace veldrano::compiler
