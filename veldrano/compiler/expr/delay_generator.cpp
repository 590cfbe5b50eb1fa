/*
 * Plans and writes busy waits that last an exact number of cycles. PlanDelay searches for two loop
 * counts and a filler that add up to the request, SureDelay turns a missing plan into an
 * exception, and EmitDelay writes the loops, the filler and an optional return. Planning and
 * writing must agree on the device's selection costs, which both take from the compiler's device
 * records. Writing loops also advances the shared label counter and records the pass counts of the
 * two labels.
 */
#include "veldrano/compiler/expr/delay_generator.h"


#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/bank_rules.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/project/device/device_family.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

constexpr int kMaxCount = kDelayMaxCount;

// The mnemonic starts after eight blanks and the operand after sixteen characters, so a mnemonic
// may have at most seven letters to keep a blank before its operand.
std::string Instruction(const char* mnemonic, const std::string& operand) {
  std::string line = std::string(8, ' ') + mnemonic;
  if (operand.empty()) return line;
  line.resize(16, ' ');
  return line + operand;
}

// The filler of r cycles: clrwdt, then two-cycle jumps and nops.
void WriteFiller(Compiler& c, int64_t r, int p) {
  // A filler of 0 or less writes nothing.
  if (r >= 1) {
    c.out.Line(Instruction("clrwdt", ""));
    --r;
  }
  if (r <= 0) return;
  const std::string jump = Instruction("goto", "$+1");
  if (p == 0) {
    for (int64_t k = 0; k < r / 2; ++k) c.out.Line(jump);
    if (r % 2 == 1) c.out.Line(Instruction("nop", ""));
    return;
  }
  // A jump costs p + 2 cycles here. With p = 1 and 5 cycles left, one jump takes 3 and two nops
  // the rest; 3 cycles or fewer are written as nops.
  if (r >= 4) {
    const int64_t jumps = r / (p + 2);
    for (int64_t k = 0; k < jumps; ++k) c.out.Line(jump);
    r -= jumps * (p + 2);
  }
  for (int64_t k = 0; k < r; ++k) c.out.Line(Instruction("nop", ""));
}

void WriteLoops(Compiler& c, const DelayPlan& plan, DelayResync* resync) {
  const int32_t first = c.records.LabelCounter;
  const std::string outerLabel = "LABEL_" + std::to_string(first + 1);
  const std::string innerLabel = "LABEL_" + std::to_string(first + 2);

  const std::size_t count = c.io.asmText.Count();
  const std::string last = count == 0 ? std::string() : c.io.asmText.Get(count - 1);
  // The extra label is left out when the last line already starts with "LABEL" or is a flow
  // instruction.
  if (vb::Left(last, 5) != "LABEL" && !IsFlowInstruction(last)) c.out.Line("LABEL_Delay_" + std::to_string(first));

  // Stands right after both loop labels, so it runs in each pass; it leaves for the routine's
  // label when the pin has the tested level.
  auto pinTest = [&] {
    if (!resync) return;
    const Mm53200Settings& mm = c.model.Mm53200Settings;
    c.out.Line(Instruction(mm.Sinc53200 == 0 ? "btfsc" : "btfss", mm.Port53200));
    c.out.Line(Instruction("goto", "LABEL_" + std::to_string(resync->routineLabel)));
  };

  c.out.Line(Instruction("movlw", AsmNumber(plan.outer, AsmForm::Decimal)));
  c.out.Line(Instruction("movwf", "WREG2"));
  c.out.Line(outerLabel);
  pinTest();
  // Inside the outer loop, because the inner counter has run down to 0 and needs its count again
  // for the next outer pass.
  c.out.Line(Instruction("movlw", AsmNumber(plan.inner, AsmForm::Decimal)));
  c.out.Line(Instruction("movwf", "WREG1"));
  c.out.Line(innerLabel);
  pinTest();
  if (resync) resync->flag = false;
  c.out.Line(Instruction("clrwdt", ""));
  c.out.Line(Instruction("decfsz", "WREG1,1"));
  c.out.Line(Instruction("goto", innerLabel));
  c.out.Line(Instruction("clrwdt", ""));
  c.out.Line(Instruction("decfsz", "WREG2,1"));
  c.out.Line(Instruction("goto", outerLabel));
  c.out.Line(Instruction("clrwdt", ""));
  c.loopPasses[outerLabel] = plan.outer;
  c.loopPasses[innerLabel] = plan.inner;
  // Three numbers are used up even when the LABEL_Delay_ line was left out.
  c.records.LabelCounter = first + 3;
}

void Emit(Compiler& c, const DelayPlan& plan, bool withReturn, DelayResync* resync) {
  // Without a pin test in the plan the resync is dropped here, and its flag stays as it was.
  if (plan.outer > 0) WriteLoops(c, plan, plan.pinTest ? resync : nullptr);
  WriteFiller(c, plan.filler, c.model.device.PageSelectInstructions);
  if (withReturn) c.out.Line(Instruction("return", ""));
}

}  // namespace

DelayCosts DelayCostsOf(const Compiler& c, bool resync) {
  const DeviceRecords& d = c.model.device;
  return {d.PageSelectInstructions, d.BankSelectInstructions, IsQor18Device(c.model.DeviceName), resync};
}

int32_t SmallestLoopDelay(const DelayCosts& costs) { return static_cast<int32_t>(DelayTermsOf(costs).T); }

std::optional<DelayPlan> PlanDelay(int32_t cycles, const DelayCosts& costs) {
  const DelayTerms t = DelayTermsOf(costs);
  if (cycles < t.T) {
    // The pin test sits in the loops, so a wait too short for loops cannot carry it.
    if (costs.resync) return std::nullopt;
    return DelayPlan{0, 0, cycles, false};
  }
  // total(j, n) + i = cycles, solved for n: the first fit by filler, then outer count.
  for (int64_t i = 0; i <= t.T; ++i) {
    for (int64_t j = 1; j <= kMaxCount; ++j) {
      const int64_t rest = static_cast<int64_t>(cycles) - i - t.B - t.M * j - t.perOuter * j - t.last;
      const int64_t step = t.K * j;
      if (rest < step) break;  // n would be below 1, and only falls as j grows
      if (rest % step != 0) continue;
      const int64_t n = rest / step;
      // A larger n means j is still too small, so the search goes on with the next j.
      if (n <= kMaxCount)
        return DelayPlan{static_cast<int>(j), static_cast<int>(n), static_cast<int32_t>(i), costs.resync};
    }
  }
  return std::nullopt;
}

bool DelayFits(const Compiler& c, int32_t cycles) { return PlanDelay(cycles, DelayCostsOf(c, false)).has_value(); }

DelayPlan SureDelay(Compiler& c, const std::optional<DelayPlan>& plan) {
  if (!plan) throw GeneratorDefect(c.Lookup().statementKeyword + " " + LoadText(35));
  return *plan;
}

DelayPlan SureDelay(Compiler& c, int32_t cycles) { return SureDelay(c, PlanDelay(cycles, DelayCostsOf(c, false))); }

void EmitDelay(Compiler& c, const DelayPlan& plan, bool withReturn) { Emit(c, plan, withReturn, nullptr); }

// resync is a copy, but its flag is a reference, so the clearing reaches the caller's variable.
void EmitDelay(Compiler& c, const DelayPlan& plan, bool withReturn, DelayResync resync) {
  Emit(c, plan, withReturn, &resync);
}

}  // namespace veldrano::compiler
