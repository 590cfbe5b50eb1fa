// IF lines with AND/OR groups, the single-line IF and END IF.
#include <optional>
#include <string>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/expr/comparison_generator.h"
#include "veldrano/compiler/statements/block_stacks.h"
#include "veldrano/compiler/statements/statement_emitters.h"

namespace veldrano::compiler {

namespace {

// The label a group jumps to when its condition fails.
std::string ExitLabel(int32_t number) { return "LABEL" + std::to_string(number); }

}  // namespace

void EmitEndIf(Compiler& c) {
  BlockStacks& b = Blocks(c);
  --b.IfDepth;
  if (!BlockEntry(b.IfRefused, b.IfDepth)) c.out.Line(ExitLabel(BlockEntry(b.IfLabels, b.IfDepth)));
}

void EmitOneLineIfEnd(Compiler& c, const OneLineThen& then) { c.out.Line(ExitLabel(then.exitNumber)); }

void KeepBlockOfRefusedIf(Compiler& c) {
  BlockStacks& b = Blocks(c);
  BlockEntry(b.IfRefused, b.IfDepth) = true;
  ++b.IfDepth;
}

void KeepBlockOfRefusedEndIf(Compiler& c) {
  BlockStacks& b = Blocks(c);
  if (b.IfDepth > 0) --b.IfDepth;
  else ++b.IfOrphans;
}

std::optional<OneLineThen> EmitIf(Compiler& c) {
  // A copy: the statement after THEN is checked again, which fills the record anew.
  const IfLine line = c.checked.ifLine;
  BlockStacks& b = Blocks(c);
  b.ConditionOffset = 0;
  b.OrLabelNumber = 0;
  int32_t exitNumber = 0;
  bool groupOpen = false;  // a later condition of an AND group keeps the group's exit number
  for (std::size_t g = 0;; ++g) {
    if (g >= line.conditions.size()) throw StatementFailure("IF condition beyond the line's tokens");
    const IfCondition& condition = line.conditions[g];
    const std::string connector = vb::UCase(condition.connector);
    AppendClrwdt(c);
    if (connector != "THEN" && connector != "OR" && connector != "AND") {
      PostStatementError(c, line.conditions.front().connector, 46);
      return std::nullopt;
    }
    EmitCompare(c, condition.comparison.left, condition.comparison.right, condition.comparison.op);
    if (!groupOpen) exitNumber = c.records.LabelCounter;
    AppendGoto(c, ExitLabel(exitNumber));
    ++c.records.LabelCounter;

    const std::string nextUpper = vb::UCase(condition.next);
    if (nextUpper == "IF" || nextUpper == "FOR") {
      PostStatementError(c, condition.next, 29);
      return std::nullopt;
    }
    if (connector == "THEN") {
      if (b.OrLabelNumber > 0) c.out.Line("LABELIF" + std::to_string(b.OrLabelNumber));
      if (!condition.next.empty()) return OneLineThen{line.afterThen, exitNumber};
      BlockEntry(b.IfLabels, b.IfDepth) = exitNumber;
      BlockEntry(b.IfRefused, b.IfDepth) = false;
      ++b.IfDepth;
      return std::nullopt;
    }
    b.ConditionOffset = static_cast<int32_t>(4 * (g + 1));
    if (connector == "AND") {
      --c.records.LabelCounter;
      groupOpen = true;
      continue;
    }
    // OR: the group is done; the next condition opens a new one.
    if (b.OrLabelNumber == 0) b.OrLabelNumber = c.records.LabelCounter;
    AppendGoto(c, "LABELIF" + std::to_string(b.OrLabelNumber));
    c.out.Line(ExitLabel(exitNumber));
    ++c.records.LabelCounter;
    groupOpen = false;
  }
}

}  // namespace veldrano::compiler
