// The software USART: frames of a start bit (low), eight data bits least
// significant first and a stop bit (high), driven on the transmit pin and
// sampled on the receive pin. Each bit lasts the whole number of instruction
// cycles nearest to the rate's bit. The send and receive routines share two
// delay routines, a quarter bit (LABEL_USART) and a bit (LABEL_USART_1),
// written by whichever routine comes first. Beside interrupts both hold them
// off for a frame, and the receive finds its bits' phase from the line itself.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string_view>
#include <utility>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/asm_words.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/port_pin.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/resource_owners.h"
#include "veldrano/compiler/core/setting_numbers.h"
#include "veldrano/compiler/expr/cycle_time.h"
#include "veldrano/compiler/expr/delay_generator.h"
#include "veldrano/compiler/expr/interrupt_hold.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/expr/timed_code.h"
#include "veldrano/compiler/statements/pin_statements.h"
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
constexpr int64_t kBitLoopCycles = 12;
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
// A transmit pin that another page's bus takes too: that bus leaves it an
// input, maybe with its latch low, and expects it so. The send drives the
// line high before its start bit and releases it after its stop bit, which
// the bus's pull-up holds high.
constexpr std::string_view kDrive = "<drive>";
constexpr std::string_view kRelease = "<release>";

// The send loop writes a 1 and a 0 at the same cycle of its pass: a 1
// skips the jump to the 0's write; nops before the 1's write and after the
// 0's make both ways write, and reach the bit delay, at the same cycle.
constexpr std::string_view kOneLag = "<onelag>";
constexpr std::string_view kZeroTail = "<zerotail>";
// Nops that put the stop bit's rise a bit after the last data bit's edge.
constexpr std::string_view kStopLag = "<stoplag>";
constexpr std::string_view kSendZero = "LABEL_USART_Zero";
constexpr std::string_view kSendNext = "LABEL_USART_Next";

// Shifts REG232 out through the carry, least significant bit first. The
// start bit is a 0 shifted in below bit 0 and goes out through the loop
// like the data bits, so every bit of the frame lasts one pass.
constexpr RoutineLine kSendRoutine[] = {
    {"", "LABEL_USART_Send"},
    {kDrive, ""},
    {kHold, ""},
    {"bcf", "STATUS,0"},
    {"rlf", "REG232,1"},
    {"movlw", ".9"},
    {"movwf", "WREG4"},
    {"", "LABEL_T0"},
    {"rrf", "REG232,1"},
    {"btfss", "STATUS,0"},
    {"goto", kSendZero},
    {kOneLag, ""},
    {"bsf", kTransmitPin},
    {"goto", kSendNext},
    {"", kSendZero},
    {"bcf", kTransmitPin},
    {kZeroTail, ""},
    {"", kSendNext},
    {"call", "LABEL_USART_1"},
    {"decfsz", "WREG4,1"},
    {"goto", "LABEL_T0"},
    {kStopLag, ""},
    {"bsf", kTransmitPin},  // stop bit
    {kRestore, ""},
    {"call", "LABEL_USART_1"},
    {kRelease, ""},
    {"return", ""},
    {"", "LABEL_USART_2"},
};

// Which receive a line belongs to: both, the one without a hold, or the one
// with a hold.
enum class Held { Both, Without, With };

struct ReceiveLine {
  RoutineLine line;
  Held held = Held::Both;
};

// With a hold the caller may have seen the start bit late, by an interrupt
// served between its fall and the call. The line is watched one bit window
// at a time until it rises: each window without a rise is a 0, the rise is
// the start of a 1, and the samples after it are timed from the rise.
constexpr std::string_view kAlign = "<align>";     // nops before the first window
constexpr std::string_view kPolls = "<polls>";     // the polls of a window
constexpr std::string_view kPollNops = "<pollnops>";
constexpr std::string_view kWindowPad = "<pad>";   // nops that fill a window to a bit
constexpr std::string_view kWindowLabel = "LABEL_USART_Window";
constexpr std::string_view kPollLabel = "LABEL_USART_Poll";
constexpr std::string_view kRiseLabel = "LABEL_USART_Rise";
constexpr std::string_view kStopPollLabel = "LABEL_USART_StopPoll";

// Without a hold it starts timing when called: one bit, a quarter bit, then
// eight samples one bit apart, each shifted in at bit 7; one more bit before
// the return.
constexpr ReceiveLine kReceiveLines[] = {
    {{"", "LABEL_USART_Receive"}},
    {{kHold, ""}, Held::With},
    {{"call", "LABEL_USART_1"}, Held::Without},
    {{"movlw", ".8"}},
    {{"movwf", "WREG4"}},
    {{"clrf", "REG232"}},
    {{kAlign, ""}, Held::With},
    {{"", kWindowLabel}, Held::With},
    {{"movlw", kPolls}, Held::With},
    {{"movwf", "TABREG"}, Held::With},
    {{"", kPollLabel}, Held::With},
    {{kPollNops, ""}, Held::With},
    {{"btfsc", kReceivePin}, Held::With},
    {{"goto", kRiseLabel}, Held::With},
    {{"decfsz", "TABREG,1"}, Held::With},
    {{"goto", kPollLabel}, Held::With},
    {{kWindowPad, ""}, Held::With},
    {{"bcf", "STATUS,0"}, Held::With},
    {{"rrf", "REG232,1"}, Held::With},
    {{"decfsz", "WREG4,1"}, Held::With},
    {{"goto", kWindowLabel}, Held::With},
    {{"goto", "LABEL_USART_Stop"}, Held::With},
    {{"", kRiseLabel}, Held::With},
    {{"bsf", "STATUS,0"}, Held::With},
    {{"rrf", "REG232,1"}, Held::With},
    {{"decf", "WREG4,1"}, Held::With},
    {{"btfsc", "STATUS,2"}, Held::With},
    {{"goto", "LABEL_USART_Stop"}, Held::With},
    {{"call", "LABEL_USART_1"}, Held::With},
    {{"call", "LABEL_USART"}},
    {{"", "LABEL_R0"}},
    {{"bcf", "STATUS,0"}},
    {{"rrf", "REG232,1"}},
    {{"btfsc", kReceivePin}},
    {{"bsf", "REG232,7"}},
    {{"call", "LABEL_USART_1"}},
    {{"decfsz", "WREG4,1"}},
    {{"goto", "LABEL_R0"}},
    {{"", "LABEL_USART_Stop"}, Held::With},
    {{kRestore, ""}, Held::With},
    {{"call", "LABEL_USART_1"}, Held::Without},
    // With a hold it returns once the stop bit is seen, at most a window
    // later: a frame right behind it finds its caller waiting, after the
    // interrupts raised during the frame are served.
    {{"movlw", kPolls}, Held::With},
    {{"movwf", "TABREG"}, Held::With},
    {{"", kStopPollLabel}, Held::With},
    {{kPollNops, ""}, Held::With},
    {{"btfsc", kReceivePin}, Held::With},
    {{"return", ""}, Held::With},
    {{"decfsz", "TABREG,1"}, Held::With},
    {{"goto", kStopPollLabel}, Held::With},
    {{"return", ""}},
    {{"", "LABEL_USART_Receive_1"}},
};

// The receive routine with a hold or without one.
constexpr auto ReceiveRoutine(bool held) {
  std::array<RoutineLine, std::size(kReceiveLines)> lines{};
  std::size_t n = 0;
  for (const ReceiveLine& r : kReceiveLines)
    if (r.held == Held::Both || (r.held == Held::With) == held) lines[n++] = r.line;
  return std::pair{lines, n};
}
constexpr auto kPlainReceive = ReceiveRoutine(false);
constexpr auto kHeldReceive = ReceiveRoutine(true);
constexpr std::span<const RoutineLine> kReceiveRoutine(kPlainReceive.first.data(), kPlainReceive.second);
constexpr std::span<const RoutineLine> kHeldReceiveRoutine(kHeldReceive.first.data(), kHeldReceive.second);

// The labels of the bit loops.
constexpr std::string_view kSendLoop = "LABEL_T0";
constexpr std::string_view kReceiveLoop = "LABEL_R0";

std::string LineText(const Compiler& c, const RoutineLine& line) {
  if (line.mnemonic.empty()) return std::string(line.operands);
  const Rs232Settings& rs = c.model.Rs232Settings;
  if (line.operands == kTransmitPin) return AsmInstruction(line.mnemonic, PinOperand(rs.Cob2));
  if (line.operands == kReceivePin) return AsmInstruction(line.mnemonic, PinOperand(rs.Cob1));
  return AsmInstruction(line.mnemonic, line.operands);
}

// A routine's bit loop, from its label to its jump back.
std::span<const RoutineLine> LoopOf(std::span<const RoutineLine> routine, std::string_view loop) {
  std::size_t first = 0;
  while (first < routine.size() && !(routine[first].mnemonic.empty() && routine[first].operands == loop)) ++first;
  std::size_t last = first;
  while (last < routine.size() && !(routine[last].mnemonic == "goto" && routine[last].operands == loop)) ++last;
  return routine.subspan(first, std::min(last + 1, routine.size()) - first);
}

// Where a line is in a routine's lines.
std::size_t Find(const ProgramLines& lines, const std::string& line, std::size_t from = 0) {
  std::size_t at = from;
  while (at < lines.size() && lines[at] != line) ++at;
  return at;
}

bool IsInstruction(const std::string& line) { return !line.empty() && (line[0] == ' ' || line[0] == '\t'); }

// The cycles of lines [from, to) of a stretch entered at its first line:
// each instruction as if it did not skip, and the selections above them.
int32_t StretchCycles(Compiler& c, const ProgramLines& stretch, std::size_t from, std::size_t to) {
  const std::vector<int> above = SelectionCyclesAbove(c, stretch);
  int32_t cycles = 0;
  for (std::size_t k = from; k < to && k < stretch.size(); ++k) {
    cycles += above[k];
    if (IsInstruction(stretch[k])) cycles += InstructionCycles(c, FirstAsmToken(stretch[k]));
  }
  return cycles;
}

// The cycles of a stretch entered at its first line up to line `to`: each
// skip as if it did not skip, each jump to a label further on taken, and
// the selections above the lines run.
int32_t PathCycles(Compiler& c, const ProgramLines& stretch, std::size_t to) {
  const std::vector<int> above = SelectionCyclesAbove(c, stretch);
  int32_t cycles = 0;
  for (std::size_t k = 0; k < to && k < stretch.size(); ++k) {
    cycles += above[k];
    if (!IsInstruction(stretch[k])) continue;
    cycles += InstructionCycles(c, FirstAsmToken(stretch[k]));
    for (std::size_t j = k + 1; j < stretch.size(); ++j) {
      if (IsInstruction(stretch[j]) || stretch[k] != AsmInstruction("goto", stretch[j])) continue;
      k = j - 1;
      break;
    }
  }
  return cycles;
}

// The nops of a routine's placeholders: after the bit loop's label, in the
// send loop's two ways and before its stop bit, in the held receive's windows.
struct RoutineFill {
  int32_t padding = 0;
  int32_t oneLag = 0;
  int32_t zeroTail = 0;
  int32_t stopLag = 0;
  int32_t align = 0;
  int32_t polls = 1;
  int32_t pollNops = 0;
  int32_t pad = 0;
};

// The lines of a routine with its placeholders filled: the hold and its
// restore, the shared pin's drive and release, the nops and poll counts.
ProgramLines ExpandRoutine(Compiler& c, std::span<const RoutineLine> routine, std::string_view loop,
                           const RoutineFill& fill) {
  const std::optional<InterruptHold> hold = PlanInterruptHold(c, kHoldCopy);
  ProgramLines lines;
  const auto nops = [&](int32_t n) {
    for (int32_t k = 0; k < n; ++k) lines.push_back(AsmInstruction("nop", ""));
  };
  for (const RoutineLine& line : routine) {
    if (line.mnemonic == kHold || line.mnemonic == kRestore) {
      if (!hold) continue;
      const std::vector<std::string> held =
          line.mnemonic == kHold ? HoldInterruptsLines(c, *hold) : RestoreInterruptsLines(*hold);
      lines.insert(lines.end(), held.begin(), held.end());
    } else if (line.mnemonic == kDrive || line.mnemonic == kRelease) {
      const std::optional<PinOwner> pin = SharedPin(c, PinOwnerKind::UsartSend);
      if (!pin) continue;
      const bool drive = line.mnemonic == kDrive;
      if (drive) lines.push_back(LineText(c, {"bsf", kTransmitPin}));
      const PortDirection direction = drive ? PortDirection::Output : PortDirection::Input;
      for (const std::string& text : PinDirectionLines(c, pin->port, pin->bit, direction)) lines.push_back(text);
    } else if (line.mnemonic == kOneLag) {
      nops(fill.oneLag);
    } else if (line.mnemonic == kZeroTail) {
      nops(fill.zeroTail);
    } else if (line.mnemonic == kStopLag) {
      nops(fill.stopLag);
    } else if (line.mnemonic == kAlign) {
      nops(fill.align);
    } else if (line.mnemonic == kPollNops) {
      nops(fill.pollNops);
    } else if (line.mnemonic == kWindowPad) {
      nops(fill.pad);
    } else if (line.operands == kPolls) {
      lines.push_back(AsmInstruction(line.mnemonic, AsmNumber(fill.polls, AsmForm::Decimal)));
    } else {
      lines.push_back(LineText(c, line));
      if (line.mnemonic.empty() && line.operands == loop) nops(fill.padding);
    }
  }
  return lines;
}

// The send loop's two ways: a taken jump never takes less than a skip over
// it, so the 1's way waits for the 0's.
RoutineFill SendWaysFill(Compiler& c) {
  const ProgramLines lines = ExpandRoutine(c, LoopOf(kSendRoutine, kSendLoop), kSendLoop, {});
  const std::vector<int> above = SelectionCyclesAbove(c, lines);
  const std::size_t toZero = Find(lines, AsmInstruction("goto", kSendZero));
  const std::size_t one = Find(lines, LineText(c, {"bsf", kTransmitPin}), toZero);
  const std::size_t toNext = Find(lines, AsmInstruction("goto", kSendNext), one);
  const std::size_t zero = Find(lines, std::string(kSendZero), toNext);
  const std::size_t write = Find(lines, LineText(c, {"bcf", kTransmitPin}), zero);
  const auto sum = [&](std::size_t from, std::size_t to) {
    int32_t cycles = 0;
    for (std::size_t k = from; k < to && k < lines.size(); ++k) cycles += above[k];
    return cycles;
  };
  const CycleCounter count = CyclesOf(c);
  const int32_t jump = count.Through("goto");
  const int32_t zeroWay = above[toZero] + jump + sum(zero, write + 1);
  const int32_t oneWay = count.SkippedCycles("goto") + sum(toZero + 1, one + 1);
  RoutineFill fill;
  fill.oneLag = std::max(0, zeroWay - oneWay);
  fill.zeroTail = InstructionCycles(c, "bsf") + sum(one + 1, toNext + 1) + jump - InstructionCycles(c, "bcf");
  return fill;
}

// The cycles of one pass of a bit loop, by either way through it: its
// instructions, the return of the bit delay it calls, and the selections
// that the passes put into it.
int32_t LoopCycles(Compiler& c, std::span<const RoutineLine> routine, std::string_view loop) {
  const ProgramLines lines = ExpandRoutine(c, LoopOf(routine, loop), loop, SendWaysFill(c));
  return InstructionCycles(c, "return") + PathCycles(c, lines, lines.size());
}

// Both bit loops call the same bit delay: the shorter loop gets nops after
// its label to last as long as the other.
int32_t SharedLoopCycles(Compiler& c) {
  return std::max(LoopCycles(c, kSendRoutine, kSendLoop), LoopCycles(c, kReceiveRoutine, kReceiveLoop));
}

// The cycles from the send loop's label to the start of its write of a bit.
int32_t SendWriteOffset(Compiler& c, const ProgramLines& lines) {
  const std::size_t loop = Find(lines, std::string(kSendLoop));
  const std::size_t zero = Find(lines, std::string(kSendZero), loop);
  const std::size_t write = Find(lines, LineText(c, {"bcf", kTransmitPin}), zero);
  const ProgramLines stretch(lines.begin() + static_cast<std::ptrdiff_t>(loop), lines.end());
  return PathCycles(c, stretch, write - loop) + SelectionCyclesAbove(c, stretch)[write - loop];
}

// The numbers of the held receive's placeholders.
struct HeldFill {
  int32_t align = 0;
  int32_t polls = 1;
  int32_t pollNops = 0;
  int32_t pad = 0;
};

// The lines of a routine with its placeholders filled. The stop bit rises a
// pass after the last data bit's write: the last pass skips its jump back.
ProgramLines RoutineLines(Compiler& c, std::span<const RoutineLine> routine, std::string_view loop,
                          const HeldFill& held = {}) {
  RoutineFill fill = SendWaysFill(c);
  fill.padding = SharedLoopCycles(c) - LoopCycles(c, routine, loop);
  fill.align = held.align;
  fill.polls = held.polls;
  fill.pollNops = held.pollNops;
  fill.pad = held.pad;
  if (loop != kSendLoop) return ExpandRoutine(c, routine, loop, fill);
  const ProgramLines lines = ExpandRoutine(c, routine, loop, fill);
  const std::size_t back = Find(lines, AsmInstruction("goto", kSendLoop));
  const std::size_t stop = Find(lines, LineText(c, {"bsf", kTransmitPin}), back);
  const std::size_t from = Find(lines, std::string(kSendLoop));
  const ProgramLines stretch(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end());
  const CycleCounter count = CyclesOf(c);
  fill.stopLag = count.Through("goto") - count.SkippedCycles("goto") + SendWriteOffset(c, lines) -
                 SelectionCyclesAbove(c, stretch)[stop - from];
  return ExpandRoutine(c, routine, loop, fill);
}

void WriteRoutine(Compiler& c, std::span<const RoutineLine> routine, std::string_view loop,
                  const HeldFill& fill = {}) {
  for (const std::string& line : RoutineLines(c, routine, loop, fill)) c.out.Line(line);
}

ProgramLines Slice(const ProgramLines& lines, std::size_t from, std::size_t to) {
  return ProgramLines(lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())),
                      lines.begin() + static_cast<std::ptrdiff_t>(std::min(to, lines.size())));
}

// The earliest a call can come after the start bit's fall: the skip of the
// caller's test and the call.
constexpr int32_t kEarliestCall = 2;
// A sender a little slower than the bit lets the rises come later; the
// windows allow for an eighth of a bit of that before the earliest call.
constexpr int32_t kSlowSenderShare = 8;
// The longest a receive loop (a test of the line and a jump back) takes
// from the fall to the call, beyond kEarliestCall: a pass of the loop and
// the jumps to the call.
constexpr int32_t kReceiveLoopWait = 11;

// The held receive's windows for a bit of `bit` cycles: each window is a bit
// long and holds as many polls of the line as fit; the windows are placed so
// that a call from an eighth of a bit before kEarliestCall to a bit after
// that finds each rise in the window of its bit. nullopt when no poll fits
// a bit.
std::optional<HeldFill> PlanHeldWindows(Compiler& c, const InterruptHold& hold, int32_t bit) {
  const ProgramLines lines = RoutineLines(c, kHeldReceiveRoutine, kReceiveLoop);
  const std::size_t window = Find(lines, std::string(kWindowLabel));
  const std::size_t poll = Find(lines, std::string(kPollLabel), window);
  const std::size_t test = poll + 1;
  const std::size_t back = Find(lines, AsmInstruction("goto", kPollLabel), poll);
  const std::size_t end = Find(lines, AsmInstruction("goto", kWindowLabel), back);
  const ProgramLines stretch = Slice(lines, window, end + 1);
  const std::size_t p0 = poll - window, t0 = test - window, b0 = back - window, e0 = end - window;
  const int32_t head = StretchCycles(c, stretch, 0, p0);
  // Where in a poll the line is read, and a poll while it is low: the skip
  // over the jump to the rise takes a cycle more, the jump none.
  const int32_t readOffset = StretchCycles(c, stretch, p0, t0) + SelectionCyclesAbove(c, stretch)[t0];
  const int32_t pollCycles =
      StretchCycles(c, stretch, p0, t0 + 1) + 1 + StretchCycles(c, stretch, t0 + 2, b0 + 1);
  // The last poll's decfsz skips its jump: one cycle less.
  const int32_t tail = StretchCycles(c, stretch, b0 + 1, e0 + 1) - 1;
  const int32_t room = bit - head - tail;
  HeldFill fill;
  fill.pollNops = std::max(0, (room + 254) / 255 - pollCycles);
  const int32_t period = pollCycles + fill.pollNops;
  fill.polls = room / period;
  if (fill.polls < 1) return std::nullopt;
  fill.pad = room - fill.polls * period;
  // From the entry to the first window: the hold and the set-up.
  const ProgramLines entry = Slice(lines, 0, window);
  const int32_t setup =
      HoldCyclesAtEntry(c, hold) + StretchCycles(c, entry, Find(entry, AsmInstruction("movlw", ".8")), window);
  const int32_t lastRead = setup + head + readOffset + fill.pollNops + (fill.polls - 1) * period;
  fill.align = std::max(0, bit - (kEarliestCall - bit / kSlowSenderShare) - lastRead);
  return fill;
}

// The cycles from the poll that sees the rise to the first sample after it,
// besides the two delays: the rise's jump, its shift and count, the calls
// and returns, and the bit loop's lines up to its sample.
int32_t RiseToSampleCycles(Compiler& c) {
  const ProgramLines lines = RoutineLines(c, kHeldReceiveRoutine, kReceiveLoop);
  const std::size_t rise = Find(lines, std::string(kRiseLabel));
  const std::size_t loop = Find(lines, std::string(kReceiveLoop), rise);
  const std::size_t back = Find(lines, AsmInstruction("goto", kReceiveLoop), loop);
  const ProgramLines riseStretch = Slice(lines, rise, loop);
  const ProgramLines loopStretch = Slice(lines, loop, back + 1);
  const std::size_t sample = Find(loopStretch, LineText(c, {"btfsc", kReceivePin}));
  // The poll's btfsc and its jump; the skip over the jump to the stop takes
  // one cycle less than that jump; both delays return.
  return InstructionCycles(c, "btfsc") + InstructionCycles(c, "goto") +
         StretchCycles(c, riseStretch, 0, riseStretch.size()) - 1 + 2 * InstructionCycles(c, "return") +
         StretchCycles(c, loopStretch, 0, sample) + SelectionCyclesAbove(c, loopStretch)[sample];
}

// A receiver samples each bit at its middle, give or take a sixteenth of a
// bit: every edge of a frame must stay that far from the samples beside it.
constexpr double kSampleShare = 16;

// Whether the frames the send routine writes at this timing keep every bit
// around its sample, for a bit of `bit` cycles: the start bit, the data bits
// and the stop bit last a pass each, and the next frame's start bit falls no
// sooner than the routine can be called again.
bool SentBitsFit(Compiler& c, const SoftUsartTiming& t, double bit) {
  const ProgramLines lines = RoutineLines(c, kSendRoutine, kSendLoop);
  const int32_t back = InstructionCycles(c, "return");
  const std::size_t loop = Find(lines, std::string(kSendLoop));
  const std::size_t stop = Find(lines, LineText(c, {"bsf", kTransmitPin}), Find(lines, AsmInstruction("goto", kSendLoop)));
  const std::size_t end = Find(lines, AsmInstruction("return", ""), stop);
  const int64_t period = SharedLoopCycles(c) + t.bitBody;
  const int64_t stopLength = StretchCycles(c, lines, stop, end + 1) + t.bitBody + 2 * back +
                             InstructionCycles(c, "call") + StretchCycles(c, lines, 0, loop) +
                             SendWriteOffset(c, lines);
  // Each edge's cycle from the start bit's fall; ten bits, eleven edges.
  std::array<int64_t, 11> edges{};
  for (int k = 1; k <= 9; ++k) edges[k] = k * period;
  edges[10] = edges[9] + stopLength;
  const double margin = bit / kSampleShare;
  for (int k = 0; k < 10; ++k) {
    const double sample = (k + 0.5) * bit;
    if (edges[k] > sample - margin || edges[k + 1] < sample + margin) return false;
  }
  return true;
}

// Whether the receive without a hold samples every data bit around its
// middle, called from kEarliestCall to kReceiveLoopWait cycles after that.
bool ReceivedBitsFit(Compiler& c, const SoftUsartTiming& t, double bit) {
  const ProgramLines lines = RoutineLines(c, kReceiveRoutine, kReceiveLoop);
  const std::size_t sample = Find(lines, LineText(c, {"btfsc", kReceivePin}));
  const int64_t first = StretchCycles(c, lines, 0, sample) + SelectionCyclesAbove(c, lines)[sample] + t.bitBody +
                        t.quarterBitBody + 2 * InstructionCycles(c, "return");
  const int64_t period = SharedLoopCycles(c) + t.bitBody;
  const double margin = bit / kSampleShare;
  for (int k = 0; k < 8; ++k) {
    const int64_t earliest = kEarliestCall + first + k * period;
    const int64_t latest = earliest + kReceiveLoopWait;
    if (earliest < (k + 1) * bit + margin || latest > (k + 2) * bit - margin) return false;
  }
  return true;
}

// The timing of this build's settings; nullopt when there is none.
std::optional<SoftUsartTiming> TimingOf(Compiler& c, UsartSide side) {
  const int32_t loopExtra = SharedLoopCycles(c) - static_cast<int32_t>(kBitLoopCycles);
  std::optional<SoftUsartTiming> t =
      PlanSoftUsartTiming(SettingNumber(c.model.OscillatorHz), SettingNumber(c.model.Rs232Settings.Cob3), side,
                          c.records.InterruptEntryCycles, loopExtra);
  if (!t) return t;
  // The quarter bit is the receive routine's alone: with a hold it times the
  // first sample a bit and a quarter after the rise.
  if (const std::optional<InterruptHold> hold = PlanInterruptHold(c, kHoldCopy)) {
    // Interrupts wait while a frame is sent: an interrupt's entry does not
    // limit the rate of a send.
    if (side == UsartSide::Send) t->shortBesideInterrupts = false;
    const int32_t bit = t->bitBody + SharedLoopCycles(c);
    const int32_t quarter = t->quarterBitBody + static_cast<int32_t>(kQuarterBitCycles);
    t->quarterBitBody = bit + quarter - t->bitBody - RiseToSampleCycles(c);
    if (t->quarterBitBody < 0 || !PlanHeldWindows(c, *hold, bit)) return std::nullopt;
  }
  // The bits the routine makes must keep to the line's bit time.
  const double bit = SettingNumber(c.model.OscillatorHz) / 4 / SettingNumber(c.model.Rs232Settings.Cob3);
  if (side == UsartSide::Send && !SentBitsFit(c, *t, bit)) return std::nullopt;
  if (side == UsartSide::Receive && !PlanInterruptHold(c, kHoldCopy) && !ReceivedBitsFit(c, *t, bit))
    return std::nullopt;
  return t;
}

// The timing the check passed.
std::optional<SoftUsartTiming> BuildTiming(Compiler& c, UsartSide side) {
  const std::optional<SoftUsartTiming> t = TimingOf(c, side);
  if (!t) AddErrorOrDefect(c, LoadText(18));
  return t;
}

// The check refused a rate whose delays no loop counts (SoftUsartRefusal).
void WriteDelayRoutines(Compiler& c, const SoftUsartTiming& t) {
  c.out.Line("LABEL_USART");
  EmitDelay(c, SureDelay(c, t.quarterBitBody), true);
  c.out.Line("LABEL_USART_1");
  EmitDelay(c, SureDelay(c, t.bitBody), true);
}

// Each routine block: the jump around it, the delay routines when the other
// block has not written them, the routine.
void WriteSendBlock(Compiler& c, const SoftUsartTiming& t) {
  Flag(c, kSendWritten) = true;
  c.out.Line(AsmInstruction("goto", "LABEL_USART_2"));
  if (!Flag(c, kReceiveWritten)) WriteDelayRoutines(c, t);
  WriteRoutine(c, kSendRoutine, kSendLoop);
}

// With a hold the timing has found the windows (BuildTiming).
void WriteReceiveBlock(Compiler& c, const SoftUsartTiming& t) {
  const std::optional<InterruptHold> hold = PlanInterruptHold(c, kHoldCopy);
  Flag(c, kReceiveWritten) = true;
  c.out.Line(AsmInstruction("goto", "LABEL_USART_Receive_1"));
  if (!Flag(c, kSendWritten)) WriteDelayRoutines(c, t);
  if (!hold) return WriteRoutine(c, kReceiveRoutine, kReceiveLoop);
  const std::optional<HeldFill> fill = PlanHeldWindows(c, *hold, t.bitBody + SharedLoopCycles(c));
  WriteRoutine(c, kHeldReceiveRoutine, kReceiveLoop, fill.value_or(HeldFill{}));
}

}  // namespace

std::optional<SoftUsartTiming> PlanSoftUsartTiming(double oscillatorHz, double baud, UsartSide side,
                                                   int interruptEntryCycles, int selectCycles) {
  const std::optional<int64_t> hz = WholeHertz(oscillatorHz);
  if (!hz || !(baud > 0)) return std::nullopt;
  // The bit and the quarter bit in cycles, each the nearest whole count.
  const double bit = static_cast<double>(*hz) / 4 / baud;
  const double quarter = bit / 4;
  if (!(bit < static_cast<double>(kLongestDelay))) return std::nullopt;
  const int64_t quarterBody = static_cast<int64_t>(vb::RoundHalfEven(quarter)) - kQuarterBitCycles;
  const int64_t bitBody = static_cast<int64_t>(vb::RoundHalfEven(bit)) - kBitLoopCycles - selectCycles;
  if (quarterBody < 0 || bitBody < 0) return std::nullopt;
  SoftUsartTiming t;
  t.quarterBitBody = static_cast<int32_t>(quarterBody);
  t.bitBody = static_cast<int32_t>(bitBody);
  // Half a bit less four cycles is all an interrupt may take: 2q - 4 <= entry.
  // The receive side rounds the quarter bit before the check, the send side after it.
  const double limit = interruptEntryCycles + 4;
  t.shortBesideInterrupts = side == UsartSide::Receive ? 2 * vb::RoundHalfEven(quarter) <= limit
                                                        : 2 * quarter <= limit;
  return t;
}

std::optional<SoftUsartRefused> SoftUsartRefusal(Compiler& c, UsartSide side) {
  const std::optional<SoftUsartTiming> t = TimingOf(c, side);
  if (!t || !DelayFits(c, t->quarterBitBody) || !DelayFits(c, t->bitBody)) return SoftUsartRefused::NoBitTime;
  if (t->shortBesideInterrupts) return SoftUsartRefused::RateBesideInterrupts;
  return std::nullopt;
}

std::optional<int32_t> SoftReceiveInterruptRoom(Compiler& c) {
  const std::optional<SoftUsartTiming> t = TimingOf(c, UsartSide::Receive);
  if (!t || !PlanInterruptHold(c, kHoldCopy)) return std::nullopt;
  // The windows take a call up to a bit after the earliest, less the slow
  // sender's share; the receive loop's own wait takes the rest.
  const int32_t bit = t->bitBody + SharedLoopCycles(c);
  return bit - bit / kSlowSenderShare + kEarliestCall - kReceiveLoopWait;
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
