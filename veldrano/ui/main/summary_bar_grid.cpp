/*
 * Passes the build summary's texts and looks on to the summary bar's grid; it keeps only a
 * reference, so the bar must outlive it.
 */
#include "veldrano/ui/main/summary_bar_grid.h"

#include <QTableWidget>

#include "veldrano/ui/controls/ole_color.h"
#include "veldrano/ui/main/summary_bar.h"

namespace veldrano::ui {

void SummaryBarGrid::ClearCells() {
  for (int r = 0; r < kSummaryRows; ++r) {
    // Empties the text only: a cell's colour and bold stay, as do the widest texts that size the
    // bar's columns.
    for (int c = 0; c < kSummaryColumns; ++c) bar_.SetCell(r, c, "");
  }
}

void SummaryBarGrid::SetCell(int row, int column, const std::string& text) { bar_.SetCell(row, column, text); }

std::string SummaryBarGrid::Cell(int row, int column) const { return bar_.Cell(row, column); }

void SummaryBarGrid::SetCellLook(int row, int column, uint32_t color, bool bold) {
  QTableWidgetItem* item = bar_.summaryGrid->item(row, column);
  if (!item) return;
  item->setBackground(controls::ToQColor(color));
  // The grid's font, bold or not: the columns are measured in it.
  QFont font = bar_.summaryGrid->font();
  font.setBold(bold);
  // The cell now has its own font, which no longer follows the grid's; the bar's UseFont resizes
  // it when the columns are refitted.
  item->setFont(font);
}

}  // namespace veldrano::ui
