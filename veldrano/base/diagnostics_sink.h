#pragma once
// Where the compiler's diagnostics go: the output window's compiler list and
// the cells of the build summary grid.
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace veldrano {

class DiagnosticsSink {
 public:
  virtual ~DiagnosticsSink() = default;
  virtual void ClearCompilerList() = 0;
  virtual void AddCompilerLine(const std::string& text) = 0;
  // Writes a cell of the build summary grid (row, column as the grid numbers them).
  virtual void SetSummaryCell(int row, int column, const std::string& text) = 0;
};

class MemoryDiagnostics final : public DiagnosticsSink {
 public:
  void ClearCompilerList() override { lines.clear(); }
  void AddCompilerLine(const std::string& text) override { lines.push_back(text); }
  void SetSummaryCell(int row, int column, const std::string& text) override { cells[{row, column}] = text; }

  std::vector<std::string> lines;
  std::map<std::pair<int, int>, std::string> cells;
};

}  // namespace veldrano
