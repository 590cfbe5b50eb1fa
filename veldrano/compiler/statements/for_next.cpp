// FOR and NEXT: a counted loop whose end test sits at NEXT.
#include <algorithm>
#include <optional>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/device_family.h"
#include "veldrano/compiler/core/instruction_table.h"
#include "veldrano/compiler/core/read_written_program.h"
#include "veldrano/compiler/expr/arithmetic.h"
#include "veldrano/compiler/expr/inc_dec_clear.h"
#include "veldrano/compiler/expr/loop_limit.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/statements/block_stacks.h"
#include "veldrano/compiler/statements/statement_emitters.h"

namespace veldrano::compiler {

namespace {

NumberedBlocks Fors(BlockStacks& b) { return {b.ForOpenCount, b.ForSerial, b.ForCurrent, b.ForClosed}; }

// Opens the FOR block of `head`; returns its entry.
int32_t OpenFor(BlockStacks& b, const ForHead& head, bool refused) {
  const int32_t f = OpenNumberedBlock(Fors(b));
  BlockEntry(b.ForVariable, f) = head.variable;
  BlockEntry(b.ForLimit, f) = head.limit;
  BlockEntry(b.ForStep, f) = head.step;
  BlockEntry(b.ForRefused, f) = refused;
  return f;
}

// Closes the innermost open FOR block.
void CloseFor(BlockStacks& b) { CloseNumberedBlock(Fors(b)); }

// The passes of a loop whose start, limit and step are numbers: NEXT ends it
// when the counter, at its width, equals the limit. nullopt when the limit
// is not met within a turn of the counter (or a long one).
std::optional<int64_t> ForPasses(const ForHead& head) {
  const std::optional<int64_t> step = head.step.Number();
  if (!head.start.IsConstant() || !head.limit.IsConstant() || !head.start.number || !head.limit.number || !step ||
      !head.step.IsWellFormedConstant())
    return std::nullopt;
  constexpr int64_t kLongestCount = 1 << 17;
  const int64_t turn = int64_t{1} << (8 * std::clamp(head.variable.bytes, 1, 4));
  const auto at = [turn](int64_t v) { return ((v % turn) + turn) % turn; };
  int64_t counter = at(*head.start.number);
  const int64_t limit = at(*head.limit.number);
  for (int64_t pass = 1; pass <= std::min(turn, kLongestCount); ++pass, counter = at(counter + *step))
    if (counter == limit) return pass;
  return std::nullopt;
}

// A body that writes the loop's counter makes the passes unknown: the
// count the numbers give is no longer the loop's. The user's ASM lines are
// read as the assembler reads them, the program's macros expanded; a write
// the reader cannot place may be the counter's.
void ForgetPassesOfWrittenCounter(Compiler& c, int32_t f, const std::string& counter) {
  const std::string label = "LABELFOR" + std::to_string(f);
  if (!c.loopPasses.contains(label)) return;
  const LineBuffer& text = c.io.asmText;
  std::size_t at = text.Count();
  while (at > 0 && text.Get(at - 1) != label) --at;
  const CoreWidth core = IsQor18Device(c.model.DeviceName) ? CoreWidth::Bits16 : CoreWidth::Bits14;
  const std::string name = vb::UCase(counter);
  bool user = false;
  for (std::size_t k = at; k < text.Count() && !user; ++k) user = c.asmOrigins.UserText(k);
  if (user) {
    const std::shared_ptr<const WrittenProgram> program = ReadWrittenProgram(c);
    for (std::size_t k = at; k < program->Size(); ++k)
      for (const LineWrite& w : program->Writes(k))
        if (w.kind != WriteKind::None && (w.name == name || w.name.empty())) {
          c.loopPasses.erase(label);
          return;
        }
    return;
  }
  // The compiler's own lines of the body, read alone.
  std::vector<std::string> body;
  for (std::size_t k = at; k < text.Count(); ++k) body.push_back(text.Get(k));
  const std::shared_ptr<const WrittenProgram> program = ReadWrittenProgram(c, body);
  for (std::size_t k = 0; k < program->Size(); ++k) {
    const AsmStatement& line = program->At(k);
    const RegisterWrite write = WrittenRegister(core, line.mnemonic, line.operands);
    if (write.kind != WriteKind::None && write.name == name) {
      c.loopPasses.erase(label);
      return;
    }
  }
}

}  // namespace

void EmitForHead(Compiler& c, const ForHead& head, bool motorLoop) {
  const int32_t f = OpenFor(Blocks(c), head, false);
  EmitMove(c, NamedOperand(c, head.variable.name), head.start);
  if (motorLoop) AppendGoto(c, "LABEL_MOTOR_" + std::to_string(c.records.LabelCounter));
  c.out.Line("LABELFOR" + std::to_string(f));
  if (const std::optional<int64_t> passes = ForPasses(head)) c.loopPasses["LABELFOR" + std::to_string(f)] = *passes;
  AppendClrwdt(c);
}

void EmitFor(Compiler& c, bool fromMotor) {
  const ForHead head = c.checked.forHead;
  EmitForHead(c, head, fromMotor);
}

void EmitNext(Compiler& c) { EmitTimedNext(c, {}); }

void EmitTimedNext(Compiler& c, const std::string& evenScratch) {
  BlockStacks& b = Blocks(c);
  const int32_t f = b.ForCurrent;
  CloseFor(b);
  if (BlockEntry(b.ForRefused, f)) return;
  const OperandValue counter = BlockEntry(b.ForVariable, f);
  const std::string& variable = counter.name;
  ForgetPassesOfWrittenCounter(c, f, variable);
  const OperandValue step = ReadMoveOperand(c, BlockEntry(b.ForStep, f));
  if (evenScratch.empty()) EmitCompareForNext(c, counter, BlockEntry(b.ForLimit, f), "=");
  else EmitEvenCompareForNext(c, counter, BlockEntry(b.ForLimit, f), evenScratch);
  // A timed loop's exit is skipped on every pass but the last: one word on
  // the 18 series, so the skip over it takes two cycles on every count.
  if (!evenScratch.empty() && IsQor18Device(c.model.DeviceName)) c.out.Line("        bra     LABELNEXT" + std::to_string(f));
  else AppendGoto(c, "LABELNEXT" + std::to_string(f));
  // A step of one, in any form, is the plain increment.
  if (step.IsConstant() && step.number == 1) EmitInc(c, variable);
  else EmitAdd(c, NamedOperand(c, variable), NamedOperand(c, variable), step);
  AppendGoto(c, "LABELFOR" + std::to_string(f));
  c.out.Line("LABELNEXT" + std::to_string(f));
}

void KeepBlockOfRefusedFor(Compiler& c, const std::string& counter) {
  OpenFor(Blocks(c), {OperandValue{.name = counter}}, true);
}

void KeepBlockOfRefusedNext(Compiler& c, std::optional<int32_t> named) {
  BlockStacks& b = Blocks(c);
  if (named) CloseNumberedBlockAt(Fors(b), *named);
  else if (b.ForOpenCount > 0) CloseFor(b);
  else ++b.ForOrphans;
}

}  // namespace veldrano::compiler
