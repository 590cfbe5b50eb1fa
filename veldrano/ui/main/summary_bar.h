#pragma once
// The bar at the bottom of the main window with the build summary grid. The
// grid's rows and columns are in place; filling them belongs to the build
// summary. Column 8 holds the status cell (row 1) and the activity cell (row 2).
#include <QWidget>
#include <array>
#include <string>

class QTableWidget;

namespace veldrano::ui {

inline constexpr int kSummaryRows = 3;
inline constexpr int kSummaryColumns = 9;
inline constexpr int kStatusColumn = 8;
inline constexpr int kStatusRow = 1;
inline constexpr int kActivityRow = 2;

// The bar with its grid.
class SummaryBar : public QWidget {
  Q_OBJECT
 public:
  explicit SummaryBar(QWidget* parent = nullptr);

  void SetCell(int row, int column, const std::string& text);
  std::string Cell(int row, int column) const;
  // The fixed texts of the header row and the first column.
  void WriteFixedTexts();

  QTableWidget* summaryGrid = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FitColumns();

  // Widths the columns before the status column want (their sample texts
  // or their widest texts), and the widths of their widest texts, pixels.
  std::array<int, kStatusColumn> wanted_{};
  std::array<int, kStatusColumn> texts_{};
};

}  // namespace veldrano::ui
