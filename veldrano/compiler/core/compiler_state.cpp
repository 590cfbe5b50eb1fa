#include "veldrano/compiler/core/compiler_state.h"

#include <algorithm>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/statement_keywords.h"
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

namespace {

// END FUNCTION as written or misspelled: END FUNCTIONN, ENDFUNCTION; END SUB
// so too. A longer word (endsubtotal) and an assignment name a variable.
bool EndsBlock(const std::string& upper0, const std::string& upper1, std::string_view block) {
  if (upper1.starts_with("=")) return false;
  const auto meant = [block](std::string_view word) { return word == block || IsDoubledWord(word, block); };
  return (upper0 == "END" && meant(upper1)) || (upper0.starts_with("END") && meant(std::string_view(upper0).substr(3)));
}

}  // namespace

const Compiler::SourceLabelScan& Compiler::SourceLabels() {
  if (sourceLabels_) return *sourceLabels_;
  SourceLabelScan& scan = sourceLabels_.emplace();
  // A FUNCTION's lines are not compiled: its labels are not the program's.
  // One inside a SUB ends at that SUB's END SUB. The labels of a FUNCTION
  // that no END closes are taken as the program's: its error is the
  // compile's one, and the jumps to them add none.
  int subDepth = 0;
  std::optional<bool> functionInSub;
  std::set<std::string> functionLabels;
  bool owedEnd = false;
  for (long i = 0; i < EditorLineCount(); ++i) {
    LineTokenList tokens(kLineTokenCount);
    TokenizeStatementLine(vb::Trim(EditorLine(i)), tokens);
    const std::string& first = tokens[0];
    if (first.empty() || first[0] == '\'') continue;
    const std::string upper0 = vb::UCase(first);
    const std::string upper1 = vb::UCase(tokens[1]);
    const bool endSub = EndsBlock(upper0, upper1, "SUB");
    if (!functionInSub && upper0 == "FUNCTION") functionInSub = subDepth > 0;
    if (functionInSub) {
      scan.functionLines.insert(i);
      if (first.back() == ':') functionLabels.insert(first.substr(0, first.size() - 1));
      const bool closedBySub = *functionInSub && endSub;
      if (closedBySub) --subDepth;
      if (closedBySub || EndsBlock(upper0, upper1, "FUNCTION")) {
        functionInSub.reset();
        functionLabels.clear();
      }
      owedEnd = closedBySub;
      continue;
    }
    // The END FUNCTION that a FUNCTION ended by END SUB still owes.
    if (owedEnd && upper0 == "END" && upper1 == "FUNCTION") scan.owedFunctionEnds.insert(i);
    owedEnd = owedEnd && upper0 != "FUNCTION" && !(upper0 == "END" && upper1 == "FUNCTION");
    if (upper0 == "SUB") ++subDepth;
    if (endSub && subDepth > 0) --subDepth;
    if (first.back() == ':') scan.labels.insert(first.substr(0, first.size() - 1));
    else if (upper0 == "SUB" && !tokens[1].empty()) scan.labels.insert(tokens[1]);
    // A label after THEN is refused at its line; the jumps to it add none.
    const auto then = std::find_if(tokens.begin(), tokens.end(), [](const std::string& t) { return vb::UCase(t) == "THEN"; });
    if (upper0 == "IF" && then != tokens.end() && then + 1 != tokens.end())
      if (const std::string_view label = LabelOfFirstWord(*(then + 1)); !label.empty())
        scan.labels.emplace(label.substr(0, label.size() - 1));
    // So is one as ON TIMER's statement.
    if (upper0 == "ON" && upper1 == "TIMER")
      if (const std::string_view label = LabelOfFirstWord(tokens[3]); !label.empty())
        scan.labels.emplace(label.substr(0, label.size() - 1));
  }
  scan.labels.insert(functionLabels.begin(), functionLabels.end());
  return scan;
}

bool Compiler::SourceDefinesLabel(const std::string& name) { return SourceLabels().labels.contains(name); }

bool Compiler::SourceLineInFunction(long line) { return SourceLabels().functionLines.contains(line); }

bool Compiler::SourceLineEndsSubsFunction(long line) { return SourceLabels().owedFunctionEnds.contains(line); }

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
