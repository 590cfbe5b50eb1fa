// The software USART: frames of a start bit (low), eight data bits least
// significant first and a stop bit (high), driven on the transmit pin and
// sampled on the receive pin. The send and receive routines share two delay
// routines, a quarter bit (LABEL_USART) and a bit (LABEL_USART_1), written by
// whichever routine comes first.
#include <cmath>
#include <span>
#include <string_view>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/bank_rules.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/expr/cycle_time.h"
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
constexpr int64_t kBitLoopCycles = 10;
constexpr int64_t kQuarterBitCycles = 4;
// Longest delay asked for; far beyond what the delay loops can build.
constexpr int64_t kLongestDelay = 1000000000;

bool& Flag(Compiler& c, std::size_t entry) { return c.records.LibraryEmittedFlags[entry]; }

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
  EmitDelay(c, t.quarterBitBody, true);
  if (t.shortBesideInterrupts) AddError(c, c.CurrentLine, LoadText(94));
  c.out.Line("LABEL_USART_1");
  EmitDelay(c, t.bitBody, true);
}

// A line of a routine: a label (no mnemonic) or an instruction, whose
// operand kTransmitPin or kReceivePin stands for the pin of the settings.
struct RoutineLine {
  std::string_view mnemonic;
  std::string_view operands;
};
constexpr std::string_view kTransmitPin = "<tx>";
constexpr std::string_view kReceivePin = "<rx>";

// Shifts REG232 out through the carry, least significant bit first; both skip
// pairs take two cycles either way, so every data bit takes the same time.
constexpr RoutineLine kSendRoutine[] = {
    {"", "LABEL_USART_Send"},
    {"movlw", ".8"},
    {"movwf", "WREG4"},
    {"bcf", kTransmitPin},  // start bit
    {"call", "LABEL_USART_1"},
    {"", "LABEL_T0"},
    {"rrf", "REG232,1"},
    {"btfsc", "STATUS,0"},
    {"bsf", kTransmitPin},
    {"btfss", "STATUS,0"},
    {"bcf", kTransmitPin},
    {"call", "LABEL_USART_1"},
    {"decfsz", "WREG4,1"},
    {"goto", "LABEL_T0"},
    {"bsf", kTransmitPin},  // stop bit
    {"call", "LABEL_USART_1"},
    {"return", ""},
    {"", "LABEL_USART_2"},
};

// Starts timing when called: one bit, a quarter bit, then eight samples one
// bit apart, each shifted in at bit 7; one more bit before the return.
constexpr RoutineLine kReceiveRoutine[] = {
    {"", "LABEL_USART_Receive"},
    {"call", "LABEL_USART_1"},
    {"movlw", ".8"},
    {"movwf", "WREG4"},
    {"clrf", "REG232"},
    {"call", "LABEL_USART"},
    {"", "LABEL_R0"},
    {"bcf", "STATUS,0"},
    {"rrf", "REG232,1"},
    {"btfsc", kReceivePin},
    {"bsf", "REG232,7"},
    {"call", "LABEL_USART_1"},
    {"decfsz", "WREG4,1"},
    {"goto", "LABEL_R0"},
    {"call", "LABEL_USART_1"},
    {"return", ""},
    {"", "LABEL_USART_Receive_1"},
};

void WriteRoutine(Compiler& c, std::span<const RoutineLine> routine) {
  const Rs232Settings& rs = c.model.Rs232Settings;
  for (const RoutineLine& line : routine) {
    if (line.mnemonic.empty()) {
      c.out.Line(std::string(line.operands));
      continue;
    }
    const std::string_view operands = line.operands == kTransmitPin ? std::string_view(rs.Cob2)
                                      : line.operands == kReceivePin ? std::string_view(rs.Cob1)
                                                                     : line.operands;
    c.out.Line(AsmInstruction(line.mnemonic, operands));
  }
}

// Each routine block: the jump around it, the delay routines when the other
// block has not written them, the routine.
void WriteSendBlock(Compiler& c, const SoftUsartTiming& t) {
  Flag(c, kSendWritten) = true;
  c.out.Line(AsmInstruction("goto", "LABEL_USART_2"));
  if (!Flag(c, kReceiveWritten)) WriteDelayRoutines(c, t);
  WriteRoutine(c, kSendRoutine);
}

void WriteReceiveBlock(Compiler& c, const SoftUsartTiming& t) {
  Flag(c, kReceiveWritten) = true;
  c.out.Line(AsmInstruction("goto", "LABEL_USART_Receive_1"));
  if (!Flag(c, kSendWritten)) WriteDelayRoutines(c, t);
  WriteRoutine(c, kReceiveRoutine);
}

}  // namespace

std::optional<SoftUsartTiming> PlanSoftUsartTiming(double oscillatorHz, double baud, UsartSide side,
                                                   int interruptEntryCycles, int selectCycles) {
  const std::optional<int64_t> hz = WholeHertz(oscillatorHz);
  if (!hz || !(baud > 0)) return std::nullopt;
  // The bit and the quarter bit in whole microseconds, then in cycles.
  const std::optional<CycleCount> quarter =
      MicrosecondsToCycles(vb::CStr(std::floor(1 / baud / 4 * 1e6)), *hz);
  const std::optional<CycleCount> bit = MicrosecondsToCycles(vb::CStr(std::floor(1 / baud * 1e6)), *hz);
  if (!quarter || !bit) return std::nullopt;
  const int64_t quarterBody = quarter->Nearest() - kQuarterBitCycles;
  const int64_t bitBody = bit->Nearest() - kBitLoopCycles - selectCycles;
  if (quarterBody < 0 || bitBody < 0 || bitBody > kLongestDelay) return std::nullopt;
  SoftUsartTiming t;
  t.quarterBitBody = static_cast<int32_t>(quarterBody);
  t.bitBody = static_cast<int32_t>(bitBody);
  // Half a bit less four cycles is all an interrupt may take: 2q - 4 <= entry.
  // The receive side rounds the quarter bit before the check, the send side after it.
  const int64_t limit = interruptEntryCycles + 4;
  t.shortBesideInterrupts = side == UsartSide::Receive
                                ? 2 * quarter->Nearest() <= limit
                                : 2 * quarter->numerator <= limit * quarter->denominator;
  return t;
}

void EmitSoftUsartSend(Compiler& c, const UsartSendStatement& s) {
  if (!Flag(c, kSendWritten)) {
    const std::optional<SoftUsartTiming> t = BuildTiming(c, UsartSide::Send);
    if (!t) return;
    WriteSendBlock(c, *t);
  }
  EmitUsartSendItems(c, s, UsartSendForm{"REG232", AsmInstruction("call", "LABEL_USART_Send"), 2, true});
}

void EmitSoftUsartReceive(Compiler& c, const std::string& target) {
  if (!Flag(c, kReceiveWritten)) {
    const std::optional<SoftUsartTiming> t = BuildTiming(c, UsartSide::Receive);
    if (!t) return;
    WriteReceiveBlock(c, *t);
  }
  c.out.Line(AsmInstruction("call", "LABEL_USART_Receive"));
  EmitMove(c, target, "REG232", std::string());
}

}  // namespace veldrano::compiler
