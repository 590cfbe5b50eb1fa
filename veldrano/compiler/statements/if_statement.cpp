// IF lines with AND/OR groups, the single-line IF and END IF.
#include <algorithm>
#include <string>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/compile_statement.h"
#include "veldrano/compiler/expr/comparison_generator.h"
#include "veldrano/compiler/statements/block_stacks.h"
#include "veldrano/compiler/statements/statement_emitters.h"

namespace veldrano::compiler {
namespace {

void EmitEndIf(Compiler& c) {
  BlockStacks& b = Blocks(c);
  --b.IfDepth;
  c.out.Line("LABEL" + std::to_string(BlockEntry(b.IfLabels, b.IfDepth)));
}

// The statement after THEN is compiled as a statement of its own.
void CompileStatementAfterThen(Compiler& c, int offset) {
  const std::vector<std::string>& t = c.LineTokens();
  const std::size_t from = std::min(static_cast<std::size_t>(offset + 5), t.size());
  CompileStatementTokens(c, std::vector<std::string>(t.begin() + static_cast<std::ptrdiff_t>(from), t.end()));
}

}  // namespace

void EmitIf(Compiler& c) {
  if (vb::UCase(c.Token(0)) == "END") return EmitEndIf(c);

  BlockStacks& b = Blocks(c);
  b.ConditionOffset = 0;
  b.OrLabelNumber = 0;
  int32_t exitNumber = 0;
  bool groupOpen = false;  // a later condition of an AND group keeps the group's exit number
  for (;;) {
    const int o = b.ConditionOffset;
    if (o + 4 >= kLineTokenCount) throw StatementFailure("IF condition beyond the line's tokens");
    const std::string connector = vb::UCase(c.Token(o + 4));
    AppendClrwdt(c);
    if (connector != "THEN" && connector != "OR" && connector != "AND") {
      PostStatementError(c, c.Token(4), 46);
      return;
    }
    std::string left = c.Token(o + 1), right = c.Token(o + 3), op = c.Token(o + 2);
    EmitCompare(c, left, right, op);
    if (!groupOpen) exitNumber = c.records.LabelCounter;
    AppendGoto(c, "LABEL" + std::to_string(exitNumber));
    ++c.records.LabelCounter;

    const std::string next = o + 5 < kLineTokenCount ? c.Token(o + 5) : std::string();
    const std::string nextUpper = vb::UCase(next);
    if (nextUpper == "IF" || nextUpper == "FOR") {
      PostStatementError(c, next, 29);
      return;
    }
    if (connector == "THEN") {
      if (b.OrLabelNumber > 0) c.out.Line("LABELIF" + std::to_string(b.OrLabelNumber));
      if (!next.empty()) {
        CompileStatementAfterThen(c, o);
        c.out.Line("LABEL" + std::to_string(exitNumber));
        return;
      }
      BlockEntry(b.IfLabels, b.IfDepth) = exitNumber;
      ++b.IfDepth;
      return;
    }
    if (connector == "AND") {
      b.ConditionOffset = o + 4;
      --c.records.LabelCounter;
      groupOpen = true;
      continue;
    }
    // OR: the group is done; the next condition opens a new one.
    if (b.OrLabelNumber == 0) b.OrLabelNumber = c.records.LabelCounter;
    AppendGoto(c, "LABELIF" + std::to_string(b.OrLabelNumber));
    c.out.Line("LABEL" + std::to_string(exitNumber));
    b.ConditionOffset = o + 4;
    ++c.records.LabelCounter;
    groupOpen = false;
  }
}

}  // namespace veldrano::compiler
