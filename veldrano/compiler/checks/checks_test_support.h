#pragma once
// A compiler on a real device with a few variables, for table tests of the
// statement checks: statement text in, diagnostic lines out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/core/compile_device.h"
#include "veldrano/compiler/core/editor_lines.h"
#include "veldrano/compiler/core/line_key_test_support.h"
#include "veldrano/compiler/compile/statement_dispatcher.h"
#include "veldrano/compiler/checks/statement_checkers.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/statements/block_stacks.h"
#include "veldrano/compiler/statements/dim_statement.h"

namespace veldrano::compiler::testing {

inline const bool kEnglishCheckTexts = setenv("VELDRANO_LANG", "en", 1) == 0;

using Lines = std::vector<std::string>;

// The line number every checked statement carries.
inline constexpr long kCheckLine = 3;

struct CheckFixture {
  // `source`: the program's lines as the compile reads them before its checks
  // (the labels a GOTO reaches).
  explicit CheckFixture(const std::string& device = "16F877A", std::vector<std::string> source = {})
      : f(std::move(source), -1, device) {
    c().editorLines = ReadEditorLines(f.document);
    ResetDeviceAndCompilerState(m(), f.observer);
    loaded = LoadCompileDevice(c());
    for (const char* line : {"DIM x AS BYTE", "DIM y AS BYTE", "DIM a AS BYTE", "DIM b AS BYTE", "DIM c AS BYTE",
                             "DIM d AS BYTE", "DIM i AS BYTE", "DIM w AS WORD", "DIM wv AS WORD", "DIM l AS LONG",
                             "DIM flag AS BIT"})
      Dim(line);
    f.diagnostics.lines.clear();
  }

  Compiler& c() { return *f.compiler; }
  ProjectModel& m() { return *f.model; }

  void Tokens(const std::string& line) {
    std::vector<std::string> words(kLineTokenCount);
    TokenizeStatementLine(line, words);
    c().SetLineTokens(std::move(words));
  }

  void Dim(const std::string& line) {
    Tokens(line);
    StatementCheck k(c(), LineKeyForTests::Key());
    c().checked.dim = ReadDimLine(k);
    CompileDim(c());
  }

  // The lines that the check of `line` posts, as the first line of its causes.
  Lines Check(const std::string& line) {
    f.diagnostics.lines.clear();
    c().causesPosted.clear();
    c().CurrentLine = kCheckLine;
    Tokens(line);
    NestAsCounted();
    CheckStatement(c());
    return f.diagnostics.lines;
  }

  // The blocks a compile would have open where the test set the counters of
  // a kind above 0: one of each, the one the line closes or goes on in innermost.
  void NestAsCounted() {
    BlockStacks& b = m().compiler.BlockStacks;
    const std::string w0 = vb::UCase(c().Token(0, LineKeyForTests::Key()));
    const std::string w1 = vb::UCase(c().Token(1, LineKeyForTests::Key()));
    std::optional<BlockKind> line = BlockOfWords(w0, w1);
    if (w0 == "CASE") line = BlockKind::Select;
    if (w0 == "EXIT") line = w1 == "DO" ? BlockKind::Do : BlockKind::For;
    const std::pair<BlockKind, bool> counted[] = {{BlockKind::If, b.IfDepth > 0},
                                                  {BlockKind::For, b.ForOpenCount > 0},
                                                  {BlockKind::Do, b.DoOpenCount > 0},
                                                  {BlockKind::Select, m().compiler.SelectOpenCount > 0}};
    b.Nesting = {};
    for (const auto& [kind, open] : counted)
      if (open && kind != line) b.Nesting.open.push_back({kind});
    for (const auto& [kind, open] : counted)
      if (open && kind == line) b.Nesting.open.push_back({kind});
  }

  CompileFixture f;
  bool loaded = false;
};

// "3 - " & rest.
inline std::string At(const std::string& rest) { return std::to_string(kCheckLine) + " - " + rest; }

struct CheckCase {
  const char* line;
  Lines expected;
};

inline void ExpectChecks(CheckFixture& k, std::initializer_list<CheckCase> cases) {
  for (const CheckCase& c : cases) EXPECT_EQ(k.Check(c.line), c.expected) << c.line;
}

}  // namespace veldrano::compiler::testing
