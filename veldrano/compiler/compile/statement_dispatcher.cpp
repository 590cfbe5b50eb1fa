#include "veldrano/compiler/compile/statement_dispatcher.h"

#include <exception>
#include <string>
#include <unordered_map>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/driver/statement_checks.h"
#include "veldrano/compiler/expr/assignment.h"
#include "veldrano/compiler/statements/statement_emitters.h"
#include "veldrano/project/text_table.h"

namespace veldrano::compiler {
namespace {

// Keywords are unique over the table, so the first matching row is the only one.
const StatementRow* FindRow(const std::string& keyword) {
  static const std::unordered_map<std::string_view, const StatementRow*> index = [] {
    std::unordered_map<std::string_view, const StatementRow*> map;
    for (const StatementRow& row : StatementTable())
      for (std::string_view k : row.keywords) map.emplace(k, &row);
    return map;
  }();
  auto it = index.find(keyword);
  return it == index.end() ? nullptr : it->second;
}

void RunRow(Compiler& c, const StatementRow& row) {
  if (row.subCases.empty()) {
    if (row.handler) row.handler(c);
    return;
  }
  const std::string t1 = row.token1Case == Token1Case::Upper ? vb::UCase(c.Token(1)) : vb::LCase(c.Token(1));
  for (const StatementSubCase& sub : row.subCases) {
    if (sub.token1.empty() || sub.token1 == t1) {
      if (sub.handler) sub.handler(c);
      return;
    }
  }
}

// Labels and assignments: the tests after the keyword table.
void FallBack(Compiler& c) {
  const std::string& t0 = c.Token(0);
  if (!t0.empty() && t0.back() == ':') EmitLabel(c);
  if (c.Token(1) == "=") CompileAssignment(c);
}

void Dispatch(Compiler& c) {
  CheckStatement(c);
  if (c.StatementErrorFlag == -1) return;
  const StatementRow* row = FindRow(vb::LCase(c.Token(0)));
  if (row) {
    RunRow(c, *row);
    if (!row->thenFallBack) return;
  }
  FallBack(c);
}

}  // namespace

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
    c.MessageText = std::to_string(c.CurrentLine) + " - " + LoadText(41);
    AddError(c);
  }
}

}  // namespace veldrano::compiler
