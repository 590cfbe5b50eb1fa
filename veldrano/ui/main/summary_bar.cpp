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
// The grid's font: its design size, and the smallest it takes on a narrow
// bar so that every figure can still be read whole.
constexpr double kDesignPoints = 8.25;
constexpr double kSmallestPoints = 6.0;
constexpr double kPointStep = 0.25;

QFont Bold(QFont font) {
  font.setBold(true);
  return font;
}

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
  designFont_ = controls::MakeFont("Arial", kDesignPoints);
  summaryGrid->setFont(designFont_);
  const QFontMetrics metrics(designFont_);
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
    const QFontMetrics bold(Bold(designFont_));
    QString& widest = widest_[static_cast<std::size_t>(column)];
    if (bold.horizontalAdvance(item->text()) > bold.horizontalAdvance(widest)) widest = item->text();
  }
  FitColumns();
}

SummaryBar::Widths SummaryBar::Measure(const QFont& font) const {
  Widths w;
  const QFontMetrics metrics(font);
  const QFontMetrics bold(Bold(font));
  for (std::size_t c = 0; c < w.texts.size(); ++c) {
    w.texts[c] = bold.horizontalAdvance(widest_[c]) + kCellPadding;
    w.wanted[c] = std::max(metrics.horizontalAdvance(kWidthSamples[c]), w.texts[c]);
  }
  for (int r = 0; r < kSummaryRows; ++r) {
    if (const QTableWidgetItem* item = summaryGrid->item(r, kStatusColumn)) {
      w.status = std::max(w.status, metrics.horizontalAdvance(item->text()) + kCellPadding);
    }
  }
  return w;
}

// The grid and the cells that carry a font of their own (a counted cell's
// bold) take the font's size.
void SummaryBar::UseFont(const QFont& font) {
  if (summaryGrid->font() == font) return;
  summaryGrid->setFont(font);
  for (int r = 0; r < kSummaryRows; ++r) {
    for (int c = 0; c < kSummaryColumns; ++c) {
      QTableWidgetItem* item = summaryGrid->item(r, c);
      if (!item || !item->data(Qt::FontRole).isValid()) continue;
      QFont own = item->font();
      own.setPointSizeF(font.pointSizeF());
      item->setFont(own);
    }
  }
}

// The status column takes what the others leave, and keeps room for its
// texts up to half the bar. For it the other columns give up the room beyond
// their widest texts first (a sample width is room to spare); only a bar too
// narrow for every text cuts them, in proportion.
// A bar too narrow for every text at the design size takes a smaller font,
// step by step, until the texts fit or the font is at its smallest.
void SummaryBar::FitColumns() {
  const int available = summaryGrid->width() - 2 * summaryGrid->frameWidth();
  QFont font = designFont_;
  Widths w = Measure(font);
  const auto fits = [available](const Widths& m) {
    int texts = 0;
    for (int t : m.texts) texts += t;
    return texts + std::min(m.status, available / 2) <= available;
  };
  for (double points = kDesignPoints - kPointStep; !fits(w) && points >= kSmallestPoints; points -= kPointStep) {
    font.setPointSizeF(points);
    w = Measure(font);
  }
  UseFont(font);
  const int status = w.status;
  std::array<int, kStatusColumn> widths = w.wanted;
  int others = 0;
  int spare = 0;
  for (std::size_t c = 0; c < widths.size(); ++c) {
    others += w.wanted[c];
    spare += w.wanted[c] - w.texts[c];
  }
  const int room = std::max(available - std::min(status, available / 2), 0);
  if (others > room && spare > 0) {
    const double given = std::min(others - room, spare);
    others = 0;
    for (std::size_t c = 0; c < widths.size(); ++c) {
      widths[c] -= static_cast<int>(given * (w.wanted[c] - w.texts[c]) / spare);
      others += widths[c];
    }
  }
  const double scale = others > room && others > 0 ? static_cast<double>(room) / others : 1.0;
  for (int c = 0; c < kStatusColumn; ++c) {
    summaryGrid->setColumnWidth(c, static_cast<int>(widths[static_cast<std::size_t>(c)] * scale));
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
