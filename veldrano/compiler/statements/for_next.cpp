// FOR and NEXT: a counted loop whose end test sits at NEXT.
#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/expr/arithmetic.h"
#include "veldrano/compiler/expr/inc_dec_clear.h"
#include "veldrano/compiler/expr/loop_limit.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/statements/block_stacks.h"
#include "veldrano/compiler/statements/statement_emitters.h"

namespace veldrano::compiler {

void EmitForHead(Compiler& c, const ForHead& head, bool motorLoop) {
  BlockStacks& b = Blocks(c);
  ++b.ForOpenCount;
  const int32_t f = b.ForSerial;
  BlockEntry(b.ForVariable, f) = head.variable;
  BlockEntry(b.ForLimit, f) = head.limit;
  BlockEntry(b.ForStep, f) = head.step;
  BlockEntry(b.ForClosed, f) = false;
  EmitMove(c, head.variable, head.start, std::string());
  if (motorLoop) AppendGoto(c, "LABEL_MOTOR_" + std::to_string(c.records.LabelCounter));
  c.out.Line("LABELFOR" + std::to_string(f));
  AppendClrwdt(c);
  b.ForCurrent = f;
  b.ForSerial = f + 1;
}

void EmitFor(Compiler& c, bool fromMotor) {
  const ForHead head = c.checked.forHead;
  EmitForHead(c, head, fromMotor);
}

void EmitNext(Compiler& c) {
  BlockStacks& b = Blocks(c);
  --b.ForOpenCount;
  const int32_t f = b.ForCurrent;
  std::string variable = OpenForCounter(b);
  const TokenLiteral step = BlockEntry(b.ForStep, f);
  EmitCompareForNext(c, variable, BlockEntry(b.ForLimit, f), "=");
  AppendGoto(c, "LABELNEXT" + std::to_string(f));
  // A step of one, in any form, is the plain increment.
  if (step.IsWellFormedConstant() && step.value == 1) EmitInc(c, variable);
  else EmitAdd(c, variable, variable, step.token);
  AppendGoto(c, "LABELFOR" + std::to_string(f));
  c.out.Line("LABELNEXT" + std::to_string(f));
  BlockEntry(b.ForClosed, f) = true;
  while (b.ForCurrent != 0 && BlockEntry(b.ForClosed, b.ForCurrent)) --b.ForCurrent;
}

}  // namespace veldrano::compiler
