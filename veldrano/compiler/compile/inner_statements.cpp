#include "veldrano/compiler/compile/inner_statements.h"

#include <string_view>
#include <utility>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/compile/statement_dispatcher.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/glcd/glcd_emitters.h"
#include "veldrano/compiler/glcd/glcd_line_circle.h"
#include "veldrano/compiler/statements/operand_arguments.h"
#include "veldrano/compiler/statements/statement_emitters.h"
#include "veldrano/compiler/statements/timing_statements.h"

namespace veldrano::compiler {
namespace {

// Each line goes through source line 0, where statements that read the raw
// line find it, and is compiled there; the user's line 0 and the current
// line number are put back afterwards. Its GOTOs reach its own labels.
void CompileRoutineLines(Compiler& c, const GlcdBasicRoutine& routine) {
  const long current = c.CurrentLine;
  const std::string first = c.SourceLine(0);
  c.CurrentLine = 0;
  for (std::string_view line : routine.lines)
    if (line.ends_with(':')) c.routineLabels.emplace(line.substr(0, line.size() - 1));
  for (const char* line : routine.lines) {
    if (routine.echo) c.out.Line(std::string("; ") + line);
    c.SourceLine(0) = line;
    SplitLine(c);
    CompileStatement(c);
  }
  c.SourceLine(0) = first;
  c.CurrentLine = current;
  c.routineLabels.clear();
}

}  // namespace

void CompileIf(Compiler& c) {
  const std::optional<OneLineThen> then = EmitIf(c);
  if (!then) return;
  CompileStatementTokens(c, then->statement);
  EmitOneLineIfEnd(c, *then);
}

void CompileOnTimer(Compiler& c, std::optional<int64_t> milliseconds, std::vector<std::string> statement) {
  if (!EmitOnTimerHead(c, milliseconds)) return;
  CompileStatementTokens(c, std::move(statement));
  EmitOnTimerTail(c);
}

void CompileGlcdStatement(Compiler& c) {
  const GlcdBasicRoutine* routine =
      vb::LCase(OperandName(c, 0)) == "glcd" ? GlcdBasicRoutineOf(vb::UCase(OperandName(c, 1))) : nullptr;
  if (routine && FirstUseOf(c, routine->flag)) {
    // The routine's lines are read and checked as statements of their own:
    // the statement's operands are kept for its code.
    OperandValues operands = c.operands;
    routine->head(c);
    CompileRoutineLines(c, *routine);
    routine->tail(c);
    c.operands = std::move(operands);
  }
  EmitGlcdStatement(c);
}

}  // namespace veldrano::compiler
