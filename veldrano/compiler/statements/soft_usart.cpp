// The software USART: frames of a start bit (low), eight data bits least
// significant first and a stop bit (high), driven on the transmit pin and
// sampled on the receive pin. The send and receive routines share two delay
// routines, a quarter bit (LABEL_USART) and a bit (LABEL_USART_1), written by
// whichever routine comes first.
#include <cmath>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/bank_rules.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/expr/delay_generator.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/statements/usart_send_items.h"
#include "veldrano/compiler/statements/usart_statements.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

// LibraryEmittedFlags entries of the two routines.
constexpr std::size_t kSendWritten = 2;
constexpr std::size_t kReceiveWritten = 3;

// Cycles of the routines around the delays: the send bit loop around the bit
// delay, the receive start around the quarter-bit delay.
constexpr double kBitLoopCycles = 10;
constexpr double kQuarterBitCycles = 4;
// Longest delay asked for; far beyond what the delay loops can build.
constexpr double kLongestDelay = 1e9;

int32_t& Flag(Compiler& c, std::size_t entry) { return c.records.LibraryEmittedFlags[entry]; }

void Line(Compiler& c, const char* mnemonic, const std::string& operands) {
  c.out.Line(AsmInstruction(mnemonic, operands));
}

// The register of a pin text "PORTB,1".
std::string PinRegister(const std::string& pin) { return pin.substr(0, pin.find(',')); }

// The selections the bank and page passes add to one bit of the send loop:
// the bank is unknown after the loop label and after the call (REG232 and
// WREG4 are selected), the pin's bank when it differs from REG232's, and a
// page selection before the call and before the jump back.
int32_t SendLoopSelectCycles(Compiler& c) {
  const DeviceRecords& d = c.model.device;
  int32_t cycles = 2 * d.PageSelectInstructions;
  if (d.BankSelectInstructions == 0) return cycles;
  cycles += 2 * d.BankSelectInstructions;
  RegisterPlaces places(c);
  const auto shifted = places.Find("REG232");
  if (!shifted || places.NeedsBankSwitch(shifted->bank, PinRegister(c.model.Rs232Settings.Cob2)))
    cycles += d.BankSelectInstructions;
  return cycles;
}

// The timing of this build's settings; a counted error when there is none.
std::optional<SoftUsartTiming> BuildTiming(Compiler& c, UsartSide side) {
  const std::optional<SoftUsartTiming> t =
      PlanSoftUsartTiming(vb::Val(c.model.OscillatorHz), vb::Val(c.model.Rs232Settings.Cob3), side,
                          c.records.InterruptEntryCycles, SendLoopSelectCycles(c));
  if (!t) AddError(c, c.CurrentLine, LoadText(18));
  return t;
}

void WriteDelayRoutines(Compiler& c, const SoftUsartTiming& t) {
  c.out.Line("LABEL_USART");
  EmitDelay(c, t.quarterBitBody, -1);
  if (t.shortBesideInterrupts) AddError(c, c.CurrentLine, LoadText(94));
  c.out.Line("LABEL_USART_1");
  EmitDelay(c, t.bitBody, -1);
}

void WriteSendBlock(Compiler& c, const SoftUsartTiming& t) {
  const std::string& tx = c.model.Rs232Settings.Cob2;
  Flag(c, kSendWritten) = -1;
  Line(c, "goto", "LABEL_USART_2");
  if (Flag(c, kReceiveWritten) != -1) WriteDelayRoutines(c, t);
  c.out.Line("LABEL_USART_Send");
  Line(c, "movlw", ".8");
  Line(c, "movwf", "WREG4");
  Line(c, "bcf", tx);  // start bit
  Line(c, "call", "LABEL_USART_1");
  c.out.Line("LABEL_T0");
  // The carry goes to the pin; both skip pairs take two cycles either way.
  Line(c, "rrf", "REG232,1");
  Line(c, "btfsc", "STATUS,0");
  Line(c, "bsf", tx);
  Line(c, "btfss", "STATUS,0");
  Line(c, "bcf", tx);
  Line(c, "call", "LABEL_USART_1");
  Line(c, "decfsz", "WREG4,1");
  Line(c, "goto", "LABEL_T0");
  Line(c, "bsf", tx);  // stop bit
  Line(c, "call", "LABEL_USART_1");
  Line(c, "return", "");
  c.out.Line("LABEL_USART_2");
}

// Starts timing when called: one bit, a quarter bit, then eight samples one
// bit apart, each shifted in at bit 7; one more bit before the return.
void WriteReceiveBlock(Compiler& c, const SoftUsartTiming& t) {
  const std::string& rx = c.model.Rs232Settings.Cob1;
  Flag(c, kReceiveWritten) = -1;
  Line(c, "goto", "LABEL_USART_Receive_1");
  if (Flag(c, kSendWritten) != -1) WriteDelayRoutines(c, t);
  c.out.Line("LABEL_USART_Receive");
  Line(c, "call", "LABEL_USART_1");
  Line(c, "movlw", ".8");
  Line(c, "movwf", "WREG4");
  Line(c, "clrf", "REG232");
  Line(c, "call", "LABEL_USART");
  c.out.Line("LABEL_R0");
  Line(c, "bcf", "STATUS,0");
  Line(c, "rrf", "REG232,1");
  Line(c, "btfsc", rx);
  Line(c, "bsf", "REG232,7");
  Line(c, "call", "LABEL_USART_1");
  Line(c, "decfsz", "WREG4,1");
  Line(c, "goto", "LABEL_R0");
  Line(c, "call", "LABEL_USART_1");
  Line(c, "return", "");
  c.out.Line("LABEL_USART_Receive_1");
}

}  // namespace

std::optional<SoftUsartTiming> PlanSoftUsartTiming(double oscillatorHz, double baud, UsartSide side,
                                                   int interruptEntryCycles, int selectCycles) {
  if (!(oscillatorHz > 0) || !(baud > 0)) return std::nullopt;
  const double cycleMicroseconds = 1e6 / (oscillatorHz / 4);
  const double quarter = std::floor(1 / baud / 4 * 1e6) / cycleMicroseconds;
  const double bit = std::floor(1 / baud * 1e6) / cycleMicroseconds;
  const double quarterBody = vb::RoundHalfEven(quarter - kQuarterBitCycles);
  const double bitBody = vb::RoundHalfEven(bit - kBitLoopCycles) - selectCycles;
  if (quarterBody < 0 || bitBody < 0 || bitBody > kLongestDelay) return std::nullopt;
  // The receive side rounds the quarter bit before the check, the send side after it.
  const double checked = side == UsartSide::Receive ? vb::RoundHalfEven(quarter) : quarter;
  SoftUsartTiming t;
  t.quarterBitBody = static_cast<int32_t>(quarterBody);
  t.bitBody = static_cast<int32_t>(bitBody);
  // Half a bit less four cycles is all an interrupt may take.
  t.shortBesideInterrupts = 2 * checked - 4 <= interruptEntryCycles;
  return t;
}

void EmitSoftUsartSend(Compiler& c, const UsartSendStatement& s) {
  if (Flag(c, kSendWritten) != -1) {
    const std::optional<SoftUsartTiming> t = BuildTiming(c, UsartSide::Send);
    if (!t) return;
    WriteSendBlock(c, *t);
  }
  EmitUsartSendItems(c, s, UsartSendForm{"REG232", AsmInstruction("call", "LABEL_USART_Send"), 2, true});
}

void EmitSoftUsartReceive(Compiler& c, const std::string& target) {
  if (Flag(c, kReceiveWritten) != -1) {
    const std::optional<SoftUsartTiming> t = BuildTiming(c, UsartSide::Receive);
    if (!t) return;
    WriteReceiveBlock(c, *t);
  }
  Line(c, "call", "LABEL_USART_Receive");
  EmitMove(c, target, "REG232", std::string());
}

}  // namespace veldrano::compiler
