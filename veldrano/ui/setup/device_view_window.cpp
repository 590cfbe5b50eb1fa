/*
 * Shows the peripheral connections, the mapped registers and the non-mapped registers on three
 * tabs, each filled anew from the model when it is selected or asked for. The Fill methods set the
 * caption and select their own tab with signals blocked, while a tab chosen by the user arrives
 * through TabClicked and leads to the same methods. Mouse presses on the two register grids pass
 * through eventFilter to GridPressed, which has ShowRegisterBits build and size one shared popup
 * and then places it. Load and closeEvent set and clear the model's open flag.
 */
#include "veldrano/ui/setup/device_view_window.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <vector>

#include "veldrano/project/model/device_project_load.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/ui/controls/cut_text_tips.h"
#include "veldrano/ui/controls/font_substitutes.h"
#include "veldrano/ui/controls/ole_color.h"
#include "veldrano/ui/controls/twips.h"
#include "veldrano/ui/editors/tool_window_frame.h"
#include "veldrano/ui/editors/windows_1252.h"
#include "veldrano/ui/setup/device_connections.h"
#include "veldrano/ui/setup/register_map_rows.h"

namespace veldrano::setup {

using controls::PixelsToTwips;
using controls::TwipsRect;
using controls::TwipsToPixels;

namespace {

constexpr double kDesignWidth = 7755;
constexpr double kDesignHeight = 3720;
constexpr double kStripHeight = 255;
constexpr int kConnectionsTab = 0;
constexpr int kRegistersTab = 1;
constexpr int kNonMappedTab = 2;

QString Text(const std::string& text) { return editors::DecodeWindows1252(text); }

// The small picture of a peripheral block: a tile in the block's colour with
// the first letter of its name.
QIcon BlockIcon(int number, const std::string& name) {
  QPixmap picture(16, 16);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  // Steps of 47 degrees keep the colours of nearby numbers apart: 4 gives hue 188, 18 gives 846 %
  // 360 = 126.
  const QColor fill = QColor::fromHsv((number * 47) % 360, 150, 170);
  p.setBrush(fill);
  p.setPen(fill.darker(150));
  p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
  QFont font = p.font();
  font.setPixelSize(10);
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromStdString(name.substr(0, 1)));
  // The painter must let go of the pixmap before the icon takes it.
  p.end();
  return QIcon(picture);
}

QTableWidget* MakeGrid(QWidget* parent) {
  auto* grid = new QTableWidget(parent);
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setWordWrap(false);
  grid->verticalHeader()->setDefaultSectionSize(TwipsToPixels(240));
  return grid;
}

// Row 0 holds the headers, drawn as the grid's fixed row.
void SetCell(QTableWidget* grid, int row, int column, const std::string& text, Qt::Alignment align) {
  auto* item = new QTableWidgetItem(Text(text));
  item->setTextAlignment(align | Qt::AlignVCenter);
  if (row == 0) item->setBackground(controls::ToQColor(0xC0C0C0));
  // The grid takes ownership of the item and deletes one already in that cell.
  grid->setItem(row, column, item);
}

}  // namespace

DeviceViewWindow::DeviceViewWindow(ProjectModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setObjectName("Form20");
  // A hidden widget gets its resize event only when it is shown, so Layout does not run here
  // before frame_ and tabs exist.
  resize(TwipsToPixels(kDesignWidth), TwipsToPixels(kDesignHeight));
  setFont(controls::MakeFont("MS Sans Serif", 8.25));

  frame_ = new editors::ToolWindowFrame(editors::FrameVariant::Top, this, this);
  frame_->SetCaption("");
  tabs = new QTabWidget(this);
  tabs->setObjectName("SSTab1");
  connectionList = new QTreeWidget;
  connectionList->setRootIsDecorated(false);
  connectionList->setIconSize(QSize(16, 16));
  connectionList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  controls::ShowCutTextsOnHover(*connectionList);
  // Made without a parent; addTab below hands them to the tab control.
  registerGrids[0] = MakeGrid(nullptr);
  registerGrids[1] = MakeGrid(nullptr);
  tabs->addTab(connectionList, "Peripheral connections");
  tabs->addTab(registerGrids[0], "File Registers");
  tabs->addTab(registerGrids[1], "Nonmemory-Mapped Registers");

  // A child of the window rather than of a grid, so one popup serves both grids and is not clipped
  // at their edges. It needs no scroll bars, as ShowRegisterBits sizes it to its contents.
  bitPopup = new QTableWidget(this);
  bitPopup->setObjectName("box1");
  bitPopup->verticalHeader()->hide();
  bitPopup->setEditTriggers(QAbstractItemView::NoEditTriggers);
  bitPopup->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  bitPopup->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  bitPopup->setFrameStyle(QFrame::Box | QFrame::Plain);
  bitPopup->hide();

  // Connected after the tabs are added: the first addTab makes its page current and emits
  // currentChanged, which would otherwise fill the list during construction.
  connect(tabs, &QTabWidget::currentChanged, this, &DeviceViewWindow::TabClicked);
  for (QTableWidget* grid : registerGrids) {
    // Presses inside a table go to its viewport, not to the table itself.
    grid->viewport()->installEventFilter(this);
    // Scrolling moves the cells from under the popup, so it is hidden.
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, bitPopup, &QWidget::hide);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, bitPopup, &QWidget::hide);
  }
}

DeviceViewWindow::~DeviceViewWindow() {
  // The tab control goes after this object: its last events must not reach it.
  disconnect(tabs, nullptr, this, nullptr);
  for (QTableWidget* grid : registerGrids) grid->viewport()->removeEventFilter(this);
}

void DeviceViewWindow::Load() {
  model_.ToolOpenFlags[kDeviceViewWindow] = true;
  Layout();
}

void DeviceViewWindow::SelectTab(int tab) {
  // Without the blocker, changing the index would call TabClicked, and the Fill method that called
  // this would run a second time.
  const QSignalBlocker block(tabs);
  tabs->setCurrentIndex(tab);
}

void DeviceViewWindow::TabClicked(int tab) {
  bitPopup->hide();
  if (tab == kConnectionsTab) FillConnectionList();
  if (tab == kRegistersTab) FillRegisterMap();
  if (tab == kNonMappedTab) FillNonMappedRegisters();
}

void DeviceViewWindow::FillConnectionList() {
  frame_->SetCaption("Peripheral connections");
  SelectTab(kConnectionsTab);
  filledFlag_ = true;
  connectionList->clear();
  QStringList headers;
  for (const std::string& header : ConnectionHeaders()) headers << Text(header);
  connectionList->setColumnCount(static_cast<int>(headers.size()));
  connectionList->setHeaderLabels(headers);
  std::string block;
  for (const ConnectionRow& row : BuildConnectionRows(model_)) {
    auto* item = new QTreeWidgetItem(connectionList);
    if (!row.item.empty()) block = row.item;
    item->setText(0, Text(row.item));
    if (row.icon != 0) item->setIcon(0, BlockIcon(row.icon, block));
    item->setText(1, Text(row.function));
    item->setText(2, Text(row.port));
    item->setText(3, Text(row.direction));
    item->setText(4, Text(row.check));
  }
  // The columns fit their texts, the headers counted.
  for (int c = 0; c < connectionList->columnCount(); ++c) connectionList->resizeColumnToContents(c);
}

void DeviceViewWindow::FillRegisterMap() {
  bitPopup->hide();
  const DeviceRecords& device = model_.device;
  // A negative BankCount leaves the caption and the grid as they were.
  if (device.BankCount < 0) return;
  frame_->SetCaption("SFR & GPRS");
  SelectTab(kRegistersTab);
  const TextGrid rows = BuildRegisterGrid(device);
  QTableWidget* grid = registerGrids[0];
  // Held back until the end so that the grid is not repainted for single cells.
  grid->setUpdatesEnabled(false);
  grid->clear();
  grid->setRowCount(static_cast<int>(rows.size()));
  // The first row fixes the number of columns, so no later row may be longer.
  grid->setColumnCount(rows.empty() ? 0 : static_cast<int>(rows[0].size()));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      // Columns go in pairs: even ones are centred, odd ones aligned left.
      const Qt::Alignment align = c % 2 == 0 ? Qt::AlignHCenter : Qt::AlignLeft;
      SetCell(grid, static_cast<int>(r), static_cast<int>(c), rows[r][c], align);
    }
  }
  grid->resizeColumnsToContents();
  grid->setUpdatesEnabled(true);
  grid->raise();
  grid->show();
}

void DeviceViewWindow::FillNonMappedRegisters() {
  const DeviceRecords& device = model_.device;
  if (device.BankCount < 0) return;
  frame_->SetCaption("Nonmemory-Mapped Registers");
  SelectTab(kNonMappedTab);
  const std::vector<std::string> names = NonMemoryMappedNames(device);
  QTableWidget* grid = registerGrids[1];
  grid->clear();
  // The header, the names, and one empty row after them.
  grid->setRowCount(static_cast<int>(names.size()) + 2);
  grid->setColumnCount(1);
  SetCell(grid, 0, 0, "Name", Qt::AlignLeft);
  for (std::size_t k = 0; k < names.size(); ++k) SetCell(grid, static_cast<int>(k) + 1, 0, names[k], Qt::AlignLeft);
  grid->resizeColumnsToContents();
  grid->raise();
  grid->show();
}

// Fills and sizes the popup for the register named in a cell and returns its width in pixels, or 0
// with the popup hidden when RegisterBits finds nothing. It neither places nor shows the popup;
// GridPressed does that with the width.
int DeviceViewWindow::ShowRegisterBits(const QString& registerText, bool nonMemoryMapped) {
  bitPopup->clear();
  bitPopup->setRowCount(0);
  bitPopup->setColumnCount(0);
  SymbolLookupContext lookup = MakeLookupContext(model_);
  const std::optional<BitPopup> popup = RegisterBits(lookup, editors::EncodeWindows1252(registerText), nonMemoryMapped);
  if (!popup) {
    bitPopup->hide();
    return 0;
  }
  bitPopup->setColumnCount(static_cast<int>(popup->header.size()));
  for (std::size_t c = 0; c < popup->header.size(); ++c) {
    auto* header = new QTableWidgetItem(Text(popup->header[c]));
    header->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    bitPopup->setHorizontalHeaderItem(static_cast<int>(c), header);
  }
  bitPopup->setRowCount(static_cast<int>(popup->rows.size()));
  for (std::size_t r = 0; r < popup->rows.size(); ++r) {
    for (std::size_t c = 0; c < popup->rows[r].size(); ++c) {
      auto* item = new QTableWidgetItem(Text(popup->rows[r][c]));
      if (c > 0) item->setTextAlignment(Qt::AlignCenter);
      bitPopup->setItem(static_cast<int>(r), static_cast<int>(c), item);
    }
  }
  // Each column as wide as its widest text, the header counted.
  bitPopup->resizeColumnsToContents();
  bitPopup->resizeRowsToContents();
  // With a frame of 1 pixel, a first column of 60 and eight of 20, the width is 2 + 60 + 160 =
  // 222.
  int width = 2 * bitPopup->frameWidth();
  for (int c = 0; c < bitPopup->columnCount(); ++c) width += bitPopup->columnWidth(c);
  // The first row's height stands for the header, which Qt may draw taller.
  const int headerHeight = std::max(bitPopup->rowHeight(0), bitPopup->horizontalHeader()->sizeHint().height());
  int height = headerHeight + TwipsToPixels(100) + 2 * bitPopup->frameWidth();
  for (int r = 0; r < bitPopup->rowCount(); ++r) height += bitPopup->rowHeight(r);
  bitPopup->resize(width, height);
  return width;
}

// A right press only closes the popup. Any other press on a cell with text treats that text as a
// register name; a text without a match gives width 0 and the popup stays hidden.
void DeviceViewWindow::GridPressed(int index, Qt::MouseButton button, QPoint position) {
  QTableWidget* grid = registerGrids[static_cast<std::size_t>(index)];
  if (button == Qt::RightButton) {
    bitPopup->hide();
    return;
  }
  const QModelIndex cell = grid->indexAt(position);
  // A press beside the cells, or on an empty one, leaves an open popup as it is.
  if (!cell.isValid()) return;
  // Cells that were never filled have no item.
  const QTableWidgetItem* item = grid->item(cell.row(), cell.column());
  const QString text = item ? item->text() : QString();
  if (text.isEmpty()) return;
  bitPopup->hide();
  const int width = ShowRegisterBits(text, index != 0);
  if (width <= 0) return;
  // visualRect counts from the viewport; the shift turns that into the grid's coordinates.
  const QRect rect = grid->visualRect(cell).translated(grid->viewport()->pos());
  std::vector<int> widths;
  for (int c = 0; c < grid->columnCount(); ++c) widths.push_back(grid->columnWidth(c));
  const int left = PopupLeft(width, widths, cell.column(), rect.left());
  const int gridTop = grid->mapTo(tabs, QPoint(0, 0)).y();
  bitPopup->move(left, gridTop + rect.top());
  bitPopup->raise();
  bitPopup->show();
}

bool DeviceViewWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    for (int k = 0; k < 2; ++k) {
      if (watched != registerGrids[static_cast<std::size_t>(k)]->viewport()) continue;
      const auto* mouse = static_cast<QMouseEvent*>(event);
      GridPressed(k, mouse->button(), mouse->position().toPoint());
    }
  }
  // The base returns false, so the grid still handles the press and selects the cell.
  return QWidget::eventFilter(watched, event);
}

void DeviceViewWindow::closeEvent(QCloseEvent* event) {
  // A second close must not clear the flag again, since a new view may have set it in the
  // meantime.
  if (!unloaded_) {
    model_.ToolOpenFlags[kDeviceViewWindow] = false;
    unloaded_ = true;
  }
  QWidget::closeEvent(event);
}

void DeviceViewWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

void DeviceViewWindow::Layout() {
  const double width = PixelsToTwips(this->width());
  const double height = PixelsToTwips(this->height());
  frame_->setGeometry(0, 0, this->width(), TwipsToPixels(kStripHeight));
  frame_->LayoutTopStrip();
  // In a window lower than the strip the tabs get height 0: 200 twips would otherwise give -55.
  tabs->setGeometry(TwipsRect(0, kStripHeight, width, std::max(0.0, height - kStripHeight)));
}

}  // namespace veldrano::setup
