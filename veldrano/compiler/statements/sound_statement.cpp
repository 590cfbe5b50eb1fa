// SOUND pin, frequency, duration: a square wave on the pin, half a period
// high and half a period low, for the periods that fit into the duration.
// Each statement writes its own tone routine (a delay of half a period less
// half the loop's own cycles, counted from the code as it will be
// assembled), jumped over, then counts the periods in WREG3. Above 255
// periods WREG4 counts the runs of WREG3: a first run of the count's low
// byte, then runs of 256 (WREG3 back at 0), 65536 periods at most; the
// period that ends a run is as long as any other. A half
// period shorter than half the loop is refused: the loop could not play
// that tone.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/asm_words.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/token_literals.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/cycle_time.h"
#include "veldrano/compiler/expr/delay_generator.h"
#include "veldrano/compiler/expr/emitted_lines.h"
#include "veldrano/compiler/expr/interrupt_hold.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/expr/timed_code.h"
#include "veldrano/compiler/statements/timing_statements.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

constexpr int64_t kShortFormPeriods = 255;
constexpr int64_t kMaxPeriods = 256 * 256;
// The copy of GIE's register while a period holds interrupts off.
constexpr const char* kHoldCopy = "TABREG";

std::string Label(int32_t n) { return "LABEL_" + std::to_string(n); }

}  // namespace

std::optional<SoundPlan> PlanSound(double frequency, double duration, int64_t oscillatorHz) {
  if (!(frequency > 0) || !(duration > 0)) return std::nullopt;
  SoundPlan plan;
  plan.halfPeriodMicroseconds = static_cast<int64_t>(vb::RoundHalfEven(1 / (frequency * 2) * 1000000));
  if (plan.halfPeriodMicroseconds <= 0) return std::nullopt;
  const double periods = std::floor(duration / static_cast<double>(plan.halfPeriodMicroseconds * 2));
  if (periods < 1) return std::nullopt;
  if (periods > kMaxPeriods) return std::nullopt;
  plan.periods = static_cast<int64_t>(periods);
  if (plan.periods > kShortFormPeriods) plan.outerRuns = (plan.periods + 255) / 256;
  const std::optional<CycleCount> half =
      MicrosecondsToCycles(std::to_string(plan.halfPeriodMicroseconds), oscillatorHz);
  if (!half) return std::nullopt;
  plan.halfPeriodCycles = half->Nearest();
  return plan;
}

namespace {

// Writes the tone when `write` is set; the number of the text that refuses
// it (34 or 35), or 0 when it can be built. Left unwritten, the lines it
// counted are taken back and so are the labels they took.
int Sound(Compiler& c, const std::string& pin, std::optional<int64_t> frequency, std::optional<int64_t> duration,
          bool write) {
  const std::optional<int64_t> hz = WholeHertz(c.model.OscillatorHz);
  if (!hz) return 35;
  const bool given = frequency && duration && *frequency < kLiteralPastEveryRange && *duration < kLiteralPastEveryRange;
  const std::optional<SoundPlan> plan =
      given ? PlanSound(static_cast<double>(*frequency), static_cast<double>(*duration), *hz) : std::nullopt;
  if (!plan) return 34;
  const int32_t labelsBefore = c.records.LabelCounter;
  // Each period holds interrupts off: both halves are exact, and an
  // interrupt is served at the end of the low half.
  const std::optional<InterruptHold> hold = PlanInterruptHold(c, kHoldCopy);
  std::vector<std::string> holdLines, restoreLines;
  if (hold) {
    holdLines = HoldInterruptsLines(c, *hold);
    restoreLines = RestoreInterruptsLines(*hold);
  }
  int32_t& counter = c.records.LabelCounter;
  const int32_t d = counter;
  const std::string routine = "LABEL_SO" + std::to_string(d + 1);
  // One period: the loop's instructions, the selections the passes put into
  // it and the tone routine twice, with its return.
  const auto bitLines = [&](BitOp op) {
    const std::optional<std::string> line = BitOpLine(c, op, pin);
    return line ? std::vector<std::string>{*line} : std::vector<std::string>{};
  };
  const std::vector<std::string> set = bitLines(BitOp::Set);
  const std::vector<std::string> clear = bitLines(BitOp::Clear);
  // The routine is called twice a period, so an odd loop gets a nop: every
  // even period is then exact.
  bool padded = false;
  const auto loopLines = [&](const std::string& label) {
    const bool runs = plan->outerRuns > 0;
    std::vector<std::string> loop = {label};
    loop.insert(loop.end(), holdLines.begin(), holdLines.end());
    loop.insert(loop.end(), set.begin(), set.end());
    loop.push_back(AsmInstruction("call", routine));
    // Above 255 periods the count steps in the high half, in as many cycles
    // at the end of a run as at any other period (the skip over the count of
    // runs takes the cycle of the decrement it skips); the low half ends the
    // tone when both counts are out.
    if (runs) {
      loop.insert(loop.end(), {AsmInstruction("decf", "WREG3,1"), AsmInstruction("skpnz", ""),
                               AsmInstruction("decf", "WREG4,1")});
    }
    loop.insert(loop.end(), clear.begin(), clear.end());
    loop.insert(loop.end(), {AsmInstruction("call", routine), AsmInstruction("clrwdt", "")});
    loop.insert(loop.end(), restoreLines.begin(), restoreLines.end());
    if (padded) loop.push_back(AsmInstruction("nop", ""));
    if (runs) {
      loop.insert(loop.end(), {AsmInstruction("movf", "WREG3,0"), AsmInstruction("iorwf", "WREG4,0"),
                               AsmInstruction("skpz", ""), AsmInstruction("goto", label)});
    } else {
      loop.insert(loop.end(), {AsmInstruction("decfsz", "WREG3,1"), AsmInstruction("goto", label)});
    }
    return loop;
  };
  const std::vector<std::string> counted = loopLines(Label(d + 2));
  int64_t loopCycles = 2 * InstructionCycles(c, "return");
  for (const std::string& line : counted)
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) loopCycles += InstructionCycles(c, FirstAsmToken(line));
  for (const int above : SelectionCyclesAbove(c, counted)) loopCycles += above;
  if (hold) loopCycles -= kHoldCountedExtra;
  if (loopCycles % 2 == 1) {
    padded = true;
    loopCycles += InstructionCycles(c, "nop");
  }
  // A period shorter than the loop itself would play a lower tone.
  if (2 * plan->halfPeriodCycles < loopCycles) return 34;
  const int64_t half = (2 * plan->halfPeriodCycles - loopCycles) / 2;
  // A half period no delay loop counts (a tone too low).
  if (half > INT32_MAX) return 35;
  const std::optional<DelayPlan> delay = PlanDelay(static_cast<int32_t>(half), DelayCostsOf(c, false));
  if (!delay) return 35;
  if (!write) {
    counter = labelsBefore;
    return 0;
  }

  c.out.Line(AsmInstruction("goto", Label(d)));
  c.out.Line(routine);
  counter += 2;
  EmitDelay(c, *delay, true);
  const int32_t l = counter;
  c.out.Line(Label(d));
  // Counts of 256 are written as 0.
  if (plan->outerRuns > 0)
    EmitMoveConstToByte(c, MoveOperands{NamedOperand(c, "WREG4"), ConstantOperand(plan->outerRuns % 256)});
  EmitMoveConstToByte(c, MoveOperands{NamedOperand(c, "WREG3"), ConstantOperand(plan->periods % 256)});
  for (const std::string& line : loopLines(Label(l + 1))) c.out.Line(line);
  counter += 2;
  return 0;
}

}  // namespace

std::optional<int> SoundRefusal(Compiler& c, const std::string& pin, std::optional<int64_t> frequency,
                                std::optional<int64_t> duration) {
  const int text = Sound(c, pin, frequency, duration, false);
  return text ? std::optional<int>(text) : std::nullopt;
}

void EmitSound(Compiler& c, const std::string& pin, std::optional<int64_t> frequency, std::optional<int64_t> duration) {
  if (const int text = Sound(c, pin, frequency, duration, true)) AddErrorOrDefect(c, LoadText(text));
}

}  // namespace veldrano::compiler
