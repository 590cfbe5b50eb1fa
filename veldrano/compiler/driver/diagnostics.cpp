/*
 * Posts the caller's prepared MessageText to the diagnostics and counts it; an error also
 * refreshes the summary cell and flags the current statement as failed.
 */
#include "veldrano/compiler/driver/diagnostics.h"

#include "veldrano/compiler/driver/compiler_state.h"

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
