#include "veldrano/compiler/core/compiler_state.h"

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/project/model/device_project_load.h"

namespace veldrano::compiler {

std::string& Compiler::SourceLine(long i) {
  if (i < 0) throw StatementFailure("source line index below 0");
  auto [at, taken] = records.SourceLines.try_emplace(i);
  if (taken) at->second = EditorLine(i);
  return at->second;
}

SymbolLookupContext Compiler::Lookup() {
  SymbolLookupContext context = MakeLookupContext(model, lineTokens_.empty() ? std::string() : lineTokens_[0]);
  context.currentLine = CurrentLine;
  context.judgedElements = &judgedElements;
  // The look-up writes the line number into the text; the diagnostic keeps it as a number too.
  // An element the check passed is no error of a generator's look-up.
  context.addError = [this](const std::string& text) {
    if (stage == StatementStage::Generate) throw GeneratorDefect(text);
    AddError(*this, CompilerDiagnostic{CurrentLine, text});
  };
  return context;
}

bool Compiler::SourceDefinesLabel(const std::string& name) {
  if (!sourceLabels_) {
    sourceLabels_.emplace();
    // A FUNCTION's lines are not compiled: its labels are not the program's.
    bool inFunction = false;
    for (long i = 0; i < EditorLineCount(); ++i) {
      LineTokenList tokens(kLineTokenCount);
      TokenizeStatementLine(vb::Trim(EditorLine(i)), tokens);
      const std::string& first = tokens[0];
      if (first.empty() || first[0] == '\'') continue;
      const std::string upper = vb::UCase(first);
      if (upper == "FUNCTION") inFunction = true;
      if (inFunction) {
        // Its end as written or misspelled: END FUNCTIONN, ENDFUNCTION.
        inFunction = !((upper == "END" && vb::UCase(tokens[1]).starts_with("FUNCTION")) ||
                       upper.starts_with("ENDFUNCTION"));
        continue;
      }
      if (first.back() == ':') sourceLabels_->insert(first.substr(0, first.size() - 1));
      else if (upper == "SUB" && !tokens[1].empty()) sourceLabels_->insert(tokens[1]);
    }
  }
  return sourceLabels_->contains(name);
}

bool Compiler::AbortRequested() {
  if (io.progress.Aborted()) records.BuildCancelled = true;
  return records.BuildCancelled;
}

const TokenLiteral& Compiler::Literal(int i, LineKey key) {
  const std::string& token = Token(i, key);
  if (lineLiterals_.size() != lineTokens_.size()) lineLiterals_.resize(lineTokens_.size());
  TokenLiteral& literal = lineLiterals_[static_cast<std::size_t>(i)];
  if (literal.token != token) literal = ReadLiteral(token);
  return literal;
}

void Compiler::SetLineTokens(std::vector<std::string> tokens) {
  tokens.resize(kLineTokenCount);
  lineTokens_ = std::move(tokens);
  ReadLineLiterals(lineTokens_, lineLiterals_);
}

void SplitLine(Compiler& c) {
  c.lineTokens_.assign(kLineTokenCount, std::string());
  SplitLine(c.SourceLine(c.CurrentLine), c.lineTokens_);
  ReadLineLiterals(c.lineTokens_, c.lineLiterals_);
}

void SplitLineOperators(Compiler& c) {
  c.lineTokens_.assign(kLineTokenCount, std::string());
  SplitLineOperators(c.SourceLine(c.CurrentLine), c.lineTokens_, c.AsmOperatorList);
  ReadLineLiterals(c.lineTokens_, c.lineLiterals_);
}

}  // namespace veldrano::compiler
