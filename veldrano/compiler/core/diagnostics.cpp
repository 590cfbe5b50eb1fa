#include "veldrano/compiler/core/diagnostics.h"

#include "veldrano/compiler/core/compiler_state.h"

namespace veldrano::compiler {

void AddError(Compiler& c) {
  c.io.diagnostics.AddCompilerLine(c.MessageText);
  ++c.records.ErrorCount;
  c.io.diagnostics.SetSummaryCell(kSummaryCompilerRow, kSummaryErrorsColumn, std::to_string(c.records.ErrorCount));
  c.StatementErrorFlag = -1;
}

void AddMessage(Compiler& c) {
  c.io.diagnostics.AddCompilerLine(c.MessageText);
  ++c.records.MessageCount;
}

}  // namespace veldrano::compiler
