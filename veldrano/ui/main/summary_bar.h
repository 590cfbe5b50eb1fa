#pragma once
// The bar at the bottom of the main window with the build summary grid. The
// grid's rows and columns are in place; filling them belongs to the build
// summary. Column 8 holds the status cell (row 1) and the activity cell (row 2).
#include <QFont>
#include <QString>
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
  // Widths, in pixels, in a font of the grid: what the columns before the
  // status column want (their sample texts or their widest texts), their
  // widest texts, and the widest status text.
  struct Widths {
    std::array<int, kStatusColumn> wanted{};
    std::array<int, kStatusColumn> texts{};
    int status = 0;
  };
  Widths Measure(const QFont& font) const;
  void FitColumns();
  void UseFont(const QFont& font);

  QFont designFont_;
  // Each column's widest text so far, in the bold look of a counted cell.
  std::array<QString, kStatusColumn> widest_{};
};

}  // namespace veldrano::ui
