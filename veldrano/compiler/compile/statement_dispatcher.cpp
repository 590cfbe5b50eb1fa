#include "veldrano/compiler/compile/statement_dispatcher.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/compile/statement_table.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/expr/assignment.h"
#include "veldrano/compiler/statements/statement_emitters.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

bool EndsWithColon(const std::string& token) { return !token.empty() && token.back() == ':'; }

void RunCheck(StatementCheck& k) {
  if (EndsWithColon(k.Tok(0))) CheckLabel(k);
  if (k.Tok(1) == "=") {
    CheckAssignment(k);
    return;
  }
  if (const StatementRow* row = FindStatementRow(k.Lower(0))) {
    const StatementCase& sub = FindStatementCase(*row, k.Tok(1));
    if (sub.check) sub.check(k);
    ReadOperands(k, sub.operands);
    RefuseTokensFrom(k, sub.reads.Of(k), 8);
    return;
  }
  if (EndsWithColon(k.Tok(0))) return;
  k.TextOnly(41);
}

// Labels and assignments: the tests after the statement table.
void FallBack(Compiler& c) {
  if (EndsWithColon(c.Token(0))) EmitLabel(c);
  if (c.Token(1) == "=") CompileAssignment(c);
}

void Dispatch(Compiler& c) {
  CheckStatement(c);
  if (c.StatementErrorFlag) return;
  const StatementRow* row = FindStatementRow(vb::LCase(c.Token(0)));
  if (row) {
    const StatementCase& sub = FindStatementCase(*row, c.Token(1));
    if (sub.emit) sub.emit(c);
    if (!row->thenFallBack) return;
  }
  FallBack(c);
}

}  // namespace

void CheckStatement(Compiler& c) {
  c.StatementErrorFlag = false;
  auto& tokens = c.LineTokens();
  if (tokens.size() != static_cast<std::size_t>(kLineTokenCount)) tokens.resize(kLineTokenCount);
  const std::string& t0 = tokens[0];
  if (vb::UCase(vb::Left(t0, 3)) == "ASM" || (!t0.empty() && t0[0] == '\'')) return;
  StatementCheck k(c);
  try {
    RunCheck(k);
  } catch (const std::exception&) {
    // Any failure ends the check with the generic line; earlier lines stay.
    k.TextOnly(41);
  }
}

void CompileStatementTokens(Compiler& c, std::vector<std::string> tokens) {
  tokens.resize(kLineTokenCount);
  c.records.LineTokens = std::move(tokens);
  CompileStatement(c);
}

void CompileStatement(Compiler& c) {
  if (c.records.LineTokens.size() != kLineTokenCount) c.records.LineTokens.resize(kLineTokenCount);
  c.io.progress.ProcessEvents();
  if (c.CurrentLine <= c.EditorLineCount() - 1) c.io.windows.SetHighlightedLine(c.CurrentLine);
  c.io.progress.ProcessEvents();
  // A failure inside the checks, a conversion or an emitter ends the
  // statement with the generic failure line, counted as an error.
  try {
    Dispatch(c);
  } catch (const std::exception&) {
    AddError(c, c.CurrentLine, LoadText(41));
  }
}

}  // namespace veldrano::compiler
