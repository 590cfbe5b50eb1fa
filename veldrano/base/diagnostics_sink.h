#pragma once
// Where the compiler's diagnostics go: the output window's compiler list and
// the cells of the build summary grid.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veldrano {

// One line of the compiler list: the source line it concerns, as a number
// (none for lines about the whole project), and the text shown.
struct CompilerDiagnostic {
  std::optional<long> line;
  std::string text;
};

class DiagnosticsSink {
 public:
  virtual ~DiagnosticsSink() = default;
  virtual void ClearCompilerList() = 0;
  virtual void AddCompilerLine(const std::string& text) = 0;
  // A line with its source-line number; a list that jumps to lines keeps the number.
  virtual void AddCompilerDiagnostic(const CompilerDiagnostic& d) { AddCompilerLine(d.text); }
  // Writes a cell of the build summary grid (row, column as the grid numbers them).
  virtual void SetSummaryCell(int row, int column, const std::string& text) = 0;
};

class MemoryDiagnostics final : public DiagnosticsSink {
 public:
  void ClearCompilerList() override {
    lines.clear();
    lineNumbers.clear();
  }
  void AddCompilerLine(const std::string& text) override {
    lines.push_back(text);
    lineNumbers.push_back(std::nullopt);
  }
  void AddCompilerDiagnostic(const CompilerDiagnostic& d) override {
    lines.push_back(d.text);
    lineNumbers.push_back(d.line);
  }
  void SetSummaryCell(int row, int column, const std::string& text) override { cells[{row, column}] = text; }

  std::vector<std::string> lines;
  std::vector<std::optional<long>> lineNumbers;  // beside `lines`
  std::map<std::pair<int, int>, std::string> cells;
};

}  // namespace veldrano
