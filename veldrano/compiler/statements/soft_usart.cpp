// The software USART: frames of a start bit (low), eight data bits least
// significant first and a stop bit (high), driven on the transmit pin and
// sampled on the receive pin. The send and receive routines share two delay
// routines, a quarter bit (LABEL_USART) and a bit (LABEL_USART_1), written by
// whichever routine comes first.
#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/expr/cycle_time.h"
#include "veldrano/compiler/expr/delay_generator.h"
#include "veldrano/compiler/expr/interrupt_hold.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/postpass/timed_code.h"
#include "veldrano/compiler/statements/usart_send_items.h"
#include "veldrano/compiler/statements/usart_statements.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

// LibraryEmittedFlags entries of the two routines.
constexpr std::size_t kSendWritten = 2;
constexpr std::size_t kReceiveWritten = 3;

// Cycles of the routines around the delays: the send bit loop around the bit
// delay (without the selections and the delay's return, which are counted
// from the code), the receive start around the quarter-bit delay.
constexpr int64_t kBitLoopCycles = 10;
constexpr int64_t kQuarterBitCycles = 4;
// Longest delay asked for; far beyond what the delay loops can build.
constexpr int64_t kLongestDelay = 1000000000;

bool& Flag(Compiler& c, std::size_t entry) { return c.records.LibraryEmittedFlags[entry]; }



// A line of a routine: a label (no mnemonic) or an instruction, whose
// operand kTransmitPin or kReceivePin stands for the pin of the settings.
struct RoutineLine {
  std::string_view mnemonic;
  std::string_view operands;
};
constexpr std::string_view kTransmitPin = "<tx>";
constexpr std::string_view kReceivePin = "<rx>";
// Interrupts wait while a frame is timed: held off from here, set again
// after the last sample or when the stop bit begins.
constexpr std::string_view kHold = "<hold>";
constexpr std::string_view kRestore = "<restore>";
// The copy of GIE's register during the frame.
constexpr const char* kHoldCopy = "WREG3";

// Shifts REG232 out through the carry, least significant bit first; both skip
// pairs take two cycles either way, so every data bit takes the same time.
constexpr RoutineLine kSendRoutine[] = {
    {"", "LABEL_USART_Send"},
    {kHold, ""},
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
    {kRestore, ""},
    {"call", "LABEL_USART_1"},
    {"return", ""},
    {"", "LABEL_USART_2"},
};

// Starts timing when called: one bit, a quarter bit, then eight samples one
// bit apart, each shifted in at bit 7; one more bit before the return.
constexpr RoutineLine kReceiveRoutine[] = {
    {"", "LABEL_USART_Receive"},
    {kHold, ""},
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
    {kRestore, ""},
    {"call", "LABEL_USART_1"},
    {"return", ""},
    {"", "LABEL_USART_Receive_1"},
};

// The labels of the bit loops.
constexpr std::string_view kSendLoop = "LABEL_T0";
constexpr std::string_view kReceiveLoop = "LABEL_R0";

std::string LineText(const Compiler& c, const RoutineLine& line) {
  if (line.mnemonic.empty()) return std::string(line.operands);
  const Rs232Settings& rs = c.model.Rs232Settings;
  const std::string_view operands = line.operands == kTransmitPin ? std::string_view(rs.Cob2)
                                    : line.operands == kReceivePin ? std::string_view(rs.Cob1)
                                                                   : line.operands;
  return AsmInstruction(line.mnemonic, operands);
}

// A routine's bit loop, from its label to its jump back.
std::span<const RoutineLine> LoopOf(std::span<const RoutineLine> routine, std::string_view loop) {
  std::size_t first = 0;
  while (first < routine.size() && !(routine[first].mnemonic.empty() && routine[first].operands == loop)) ++first;
  std::size_t last = first;
  while (last < routine.size() && !(routine[last].mnemonic == "goto" && routine[last].operands == loop)) ++last;
  return routine.subspan(first, std::min(last + 1, routine.size()) - first);
}

// The cycles of one pass of a bit loop: its instructions (a skip and the
// instruction it guards take two cycles either way), the return of the bit
// delay it calls, and the selections that the passes put into it.
int32_t LoopCycles(Compiler& c, std::span<const RoutineLine> routine, std::string_view loop) {
  int32_t cycles = InstructionCycles(c, "return");
  std::vector<std::string> lines;
  for (const RoutineLine& line : LoopOf(routine, loop)) {
    lines.push_back(LineText(c, line));
    if (!line.mnemonic.empty()) cycles += InstructionCycles(c, line.mnemonic);
  }
  for (const int above : SelectionCyclesAbove(c, lines)) cycles += above;
  return cycles;
}

// Both bit loops call the same bit delay: the shorter loop gets nops after
// its label to last as long as the other.
int32_t SharedLoopCycles(Compiler& c) {
  return std::max(LoopCycles(c, kSendRoutine, kSendLoop), LoopCycles(c, kReceiveRoutine, kReceiveLoop));
}

// The cycles of the hold at the receive routine's entry, which delays its
// samples; 0 without a hold.
int32_t EntryHoldCycles(Compiler& c) {
  const std::optional<InterruptHold> hold = PlanInterruptHold(c, kHoldCopy);
  return hold ? HoldCyclesAtEntry(c, *hold) : 0;
}

void WriteRoutine(Compiler& c, std::span<const RoutineLine> routine, std::string_view loop) {
  const int32_t padding = SharedLoopCycles(c) - LoopCycles(c, routine, loop);
  const std::optional<InterruptHold> hold = PlanInterruptHold(c, kHoldCopy);
  for (const RoutineLine& line : routine) {
    if (line.mnemonic == kHold || line.mnemonic == kRestore) {
      if (hold) (line.mnemonic == kHold ? EmitHoldInterrupts : EmitRestoreInterrupts)(c, *hold);
      continue;
    }
    c.out.Line(LineText(c, line));
    if (line.mnemonic.empty() && line.operands == loop)
      for (int32_t k = 0; k < padding; ++k) c.out.Line(AsmInstruction("nop", ""));
  }
}

// The timing of this build's settings; nullopt when there is none.
std::optional<SoftUsartTiming> TimingOf(Compiler& c, UsartSide side) {
  const int32_t loopExtra = SharedLoopCycles(c) - static_cast<int32_t>(kBitLoopCycles);
  std::optional<SoftUsartTiming> t =
      PlanSoftUsartTiming(vb::Val(c.model.OscillatorHz), vb::Val(c.model.Rs232Settings.Cob3), side,
                          c.records.InterruptEntryCycles, loopExtra);
  if (!t) return t;
  // The quarter bit is the receive routine's alone: its entry's hold comes out of it.
  const int32_t hold = EntryHoldCycles(c);
  if (t->quarterBitBody < hold) return std::nullopt;
  t->quarterBitBody -= hold;
  return t;
}

// The timing the check passed.
std::optional<SoftUsartTiming> BuildTiming(Compiler& c, UsartSide side) {
  const std::optional<SoftUsartTiming> t = TimingOf(c, side);
  if (!t) AddErrorOrDefect(c, LoadText(18));
  return t;
}

void WriteDelayRoutines(Compiler& c, const SoftUsartTiming& t) {
  c.out.Line("LABEL_USART");
  EmitDelay(c, t.quarterBitBody, true);
  if (t.shortBesideInterrupts) AddErrorOrDefect(c, LoadText(94));
  c.out.Line("LABEL_USART_1");
  EmitDelay(c, t.bitBody, true);
}

// Each routine block: the jump around it, the delay routines when the other
// block has not written them, the routine.
void WriteSendBlock(Compiler& c, const SoftUsartTiming& t) {
  Flag(c, kSendWritten) = true;
  c.out.Line(AsmInstruction("goto", "LABEL_USART_2"));
  if (!Flag(c, kReceiveWritten)) WriteDelayRoutines(c, t);
  WriteRoutine(c, kSendRoutine, kSendLoop);
}

void WriteReceiveBlock(Compiler& c, const SoftUsartTiming& t) {
  Flag(c, kReceiveWritten) = true;
  c.out.Line(AsmInstruction("goto", "LABEL_USART_Receive_1"));
  if (!Flag(c, kSendWritten)) WriteDelayRoutines(c, t);
  WriteRoutine(c, kReceiveRoutine, kReceiveLoop);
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

std::optional<int> SoftUsartRefusal(Compiler& c, UsartSide side) {
  const std::optional<SoftUsartTiming> t = TimingOf(c, side);
  if (!t) return 18;
  if (t->shortBesideInterrupts) return 94;
  return std::nullopt;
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
  EmitMove(c, NamedOperand(c, target), NamedOperand(c, "REG232"));
}

}  // namespace veldrano::compiler
