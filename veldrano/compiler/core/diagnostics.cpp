#include "veldrano/compiler/core/diagnostics.h"

#include "veldrano/compiler/core/compiler_state.h"

namespace veldrano::compiler {
namespace {

CompilerDiagnostic OfLine(long line, const std::string& text) { return {line, std::to_string(line) + " - " + text}; }

// Posts the diagnostic as an error and shows `shown` in the Errors cell.
void PostError(Compiler& c, const CompilerDiagnostic& d, int64_t shown) {
  c.io.diagnostics.AddCompilerDiagnostic(d);
  if (c.stage == StatementStage::Generate) c.generatorPosts.push_back(d);
  ++c.records.ErrorCount;
  c.io.diagnostics.SetSummaryCell(kSummaryCompilerRow, kSummaryErrorsColumn, std::to_string(shown));
  c.StatementErrorFlag = true;
}

}  // namespace

// A line's check refuses it once: its first error names the cause, and what
// the check finds after it adds nothing.
void AddError(Compiler& c, const CompilerDiagnostic& d) {
  if (c.stage == StatementStage::Check && c.StatementErrorFlag) return;
  PostError(c, d, c.records.ErrorCount + 1);
}
namespace {

void ThrowInGenerator(const Compiler& c, const std::string& text) {
  if (c.stage == StatementStage::Generate) throw GeneratorDefect(text);
}

}  // namespace

void AddErrorOrDefect(Compiler& c, const CompilerDiagnostic& d) {
  ThrowInGenerator(c, d.text);
  AddError(c, d);
}
void AddErrorOrDefect(Compiler& c, const std::string& text) {
  ThrowInGenerator(c, text);
  AddError(c, c.CurrentLine, text);
}

void AddError(Compiler& c, const std::string& text) { AddError(c, CompilerDiagnostic{std::nullopt, text}); }
void AddError(Compiler& c, long line, const std::string& text) { AddError(c, OfLine(line, text)); }

void AddErrorTotal(Compiler& c, const std::string& text) {
  PostError(c, CompilerDiagnostic{std::nullopt, text}, c.records.ErrorCount);
}

void AddMessage(Compiler& c, const CompilerDiagnostic& d) {
  c.io.diagnostics.AddCompilerDiagnostic(d);
  ++c.records.MessageCount;
}
void AddMessage(Compiler& c, const std::string& text) { AddMessage(c, CompilerDiagnostic{std::nullopt, text}); }
void AddMessage(Compiler& c, long line, const std::string& text) { AddMessage(c, OfLine(line, text)); }

}  // namespace veldrano::compiler
