#include "veldrano/ui/main/summary_bar.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "veldrano/ui/controls/cut_text_tips.h"
#include "veldrano/ui/controls/font_substitutes.h"
#include "veldrano/ui/main/cp1252.h"

namespace veldrano::ui {

namespace {

constexpr std::array<const char*, kSummaryColumns> kHeaders = {
    "Memory", "Free", "Used", "%", "Compiler", "Errors", "Messages", "Warnings", "Status"};
// Sample texts whose widths give the columns; column 8 takes the rest.
constexpr std::array<const char*, kSummaryColumns - 1> kWidthSamples = {
    "program memory words#####", "Free####", "Free####", "Free####", "Compiler#########",
    "Messages###", "Messages###", "Messages###"};
// Room around a cell's text, pixels.
constexpr int kCellPadding = 10;

}  // namespace

SummaryBar::SummaryBar(QWidget* parent) : QWidget(parent) {
  setObjectName("CoolBar2");
  summaryGrid = new QTableWidget(kSummaryRows, kSummaryColumns, this);
  summaryGrid->setObjectName("Grid1");
  summaryGrid->horizontalHeader()->hide();
  summaryGrid->verticalHeader()->hide();
  summaryGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  summaryGrid->setSelectionMode(QAbstractItemView::NoSelection);
  summaryGrid->setFocusPolicy(Qt::NoFocus);
  summaryGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  summaryGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  summaryGrid->setFont(controls::MakeFont("Arial", 8.25));
  const QFontMetrics metrics(summaryGrid->font());
  for (int c = 0; c < kSummaryColumns - 1; ++c) {
    wanted_[static_cast<std::size_t>(c)] = metrics.horizontalAdvance(kWidthSamples[static_cast<std::size_t>(c)]);
  }
  summaryGrid->horizontalHeader()->setStretchLastSection(true);
  controls::ShowCutTextsOnHover(*summaryGrid);
  const int rowHeight = metrics.height() + 4;
  for (int r = 0; r < kSummaryRows; ++r) {
    summaryGrid->setRowHeight(r, rowHeight);
    for (int c = 0; c < kSummaryColumns; ++c) {
      auto* item = new QTableWidgetItem;
      item->setTextAlignment(c == 0 || c == 4 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
      summaryGrid->setItem(r, c, item);
    }
  }
  const int gridHeight = rowHeight * kSummaryRows + 2 * summaryGrid->frameWidth();
  summaryGrid->setFixedHeight(gridHeight);
  setFixedHeight(gridHeight + 7);  // the grid's height + 100 twips
  FitColumns();
}

void SummaryBar::SetCell(int row, int column, const std::string& text) {
  QTableWidgetItem* item = summaryGrid->item(row, column);
  if (!item) return;
  item->setText(FromCp1252(text));
  // A column grows to its widest text, in the bold look of a counted cell.
  if (column < kStatusColumn) {
    QFont bold = summaryGrid->font();
    bold.setBold(true);
    int& wanted = wanted_[static_cast<std::size_t>(column)];
    wanted = std::max(wanted, QFontMetrics(bold).horizontalAdvance(item->text()) + kCellPadding);
  }
  FitColumns();
}

// The status column takes what the others leave, and keeps room for its
// texts: on a narrow bar the other columns give up width in proportion.
void SummaryBar::FitColumns() {
  const int available = summaryGrid->width() - 2 * summaryGrid->frameWidth();
  const QFontMetrics metrics(summaryGrid->font());
  int status = 0;
  for (int r = 0; r < kSummaryRows; ++r) {
    if (const QTableWidgetItem* item = summaryGrid->item(r, kStatusColumn)) {
      status = std::max(status, metrics.horizontalAdvance(item->text()) + kCellPadding);
    }
  }
  int others = 0;
  for (const int wanted : wanted_) others += wanted;
  // The status column never takes more than half the bar.
  const int room = std::max(available - std::min(status, available / 2), 0);
  const double scale = others > room && others > 0 ? static_cast<double>(room) / others : 1.0;
  for (int c = 0; c < kStatusColumn; ++c) {
    summaryGrid->setColumnWidth(c, static_cast<int>(wanted_[static_cast<std::size_t>(c)] * scale));
  }
}

std::string SummaryBar::Cell(int row, int column) const {
  const QTableWidgetItem* item = summaryGrid->item(row, column);
  return item ? ToCp1252(item->text()) : std::string();
}

void SummaryBar::WriteFixedTexts() {
  for (int c = 0; c < kSummaryColumns; ++c) SetCell(0, c, kHeaders[static_cast<std::size_t>(c)]);
  SetCell(1, 0, "Data Memory    Byte");
  SetCell(2, 0, "Program Memory Byte");
  SetCell(1, 4, "Zelko");
  SetCell(2, 4, "Veldrano");
}

void SummaryBar::resizeEvent(QResizeEvent*) {
  summaryGrid->setGeometry(0, 7, width(), summaryGrid->height());
  FitColumns();
}

}  // namespace veldrano::ui
