#include "veldrano/compiler/core/compiler_state.h"

#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/project/model/device_project_load.h"

namespace veldrano::compiler {

std::string& Compiler::SourceLine(long i) {
  if (i < 0) throw StatementFailure("source line index below 0");
  auto& lines = records.SourceLines;
  if (static_cast<std::size_t>(i) >= lines.size()) lines.resize(static_cast<std::size_t>(i) + 1);
  return lines[static_cast<std::size_t>(i)];
}

SymbolLookupContext Compiler::Lookup() {
  SymbolLookupContext context = MakeLookupContext(model);
  context.currentLine = CurrentLine;
  // The look-up writes the line number into the text; the diagnostic keeps it as a number too.
  context.addError = [this](const std::string& text) { AddError(*this, CompilerDiagnostic{CurrentLine, text}); };
  return context;
}

bool Compiler::AbortRequested() {
  if (io.progress.Aborted()) records.BuildCancelled = true;
  return records.BuildCancelled;
}

const TokenLiteral& Compiler::Literal(int i) {
  const std::string& token = Token(i);
  if (lineLiterals.size() != records.LineTokens.size()) lineLiterals.resize(records.LineTokens.size());
  TokenLiteral& literal = lineLiterals[static_cast<std::size_t>(i)];
  if (literal.token != token) literal = ReadLiteral(token);
  return literal;
}

void SplitLine(Compiler& c) {
  if (c.records.LineTokens.size() != kLineTokenCount) c.records.LineTokens.resize(kLineTokenCount);
  SplitLine(c.SourceLine(c.CurrentLine), c.records.LineTokens);
  ReadLineLiterals(c.records.LineTokens, c.lineLiterals);
}

void SplitLineOperators(Compiler& c) {
  if (c.records.LineTokens.size() != kLineTokenCount) c.records.LineTokens.resize(kLineTokenCount);
  SplitLineOperators(c.SourceLine(c.CurrentLine), c.records.LineTokens, c.AsmOperatorList);
}

}  // namespace veldrano::compiler
