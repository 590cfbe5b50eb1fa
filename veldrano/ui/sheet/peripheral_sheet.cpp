/*
 * Shows one page of peripheral settings as a two-column grid of names and values, and lets the
 * user edit a value in place. ShowPage builds the rows, fills the grid and lays the window out; a
 * click then opens the editor that the row's key names, as a child widget placed over the value
 * cell. Only one edit is open at a time: editorOpen_ and editedRow_ record it, and filling_ keeps
 * focus changes caused by the code itself from counting as the user leaving. Page code reaches
 * back through the host methods at the end, which pass requests on to optional services. Rows are
 * numbered from 1 here and in page_, but from 0 in Qt's tables.
 */
#include "veldrano/ui/sheet/peripheral_sheet.h"

#include <QApplication>
#include <algorithm>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "veldrano/base/runtime_text.h"
#include "veldrano/project/device/number_text.h"
#include "veldrano/sheet/editors/pin_toggle.h"
#include "veldrano/sheet/page_builder.h"
#include "veldrano/sheet/pages/adc_page.h"
#include "veldrano/sheet/pages/usart_page.h"
#include "veldrano/ui/editors/windows_1252.h"
#include "veldrano/ui/controls/caption_painter.h"
#include "veldrano/ui/controls/cut_text_tips.h"
#include "veldrano/ui/controls/mdi_placement.h"
#include "veldrano/ui/controls/ole_color.h"
#include "veldrano/ui/controls/twips.h"
#include "veldrano/ui/main/click_image.h"
#include "veldrano/ui/sheet/sheet_pictures.h"

namespace veldrano::ui {

namespace {

constexpr int kKeypadWindow = 5;     // ToolOpenFlags entries
constexpr int kSheetWindow = 30;
// Both roles sit on the name item of a row, beside its visible text.
constexpr int kEditorKeyRole = Qt::UserRole;       // column 0: the row's editor key
constexpr int kPageNumberRole = Qt::UserRole + 1;  // column 0: the row's page number
// Sizes are in twips: at 96 dpi a pixel is 15 twips, so 255 comes to 17 pixels.
constexpr double kCaptionHeight = 255;
constexpr double kSliderTextWidth = 1000;
// OLE colours keep red in the lowest byte: 0xC0FFFF is red FF, green FF, blue C0, a light yellow
// and not a light cyan.
constexpr controls::OleColor kGridLines = 0x808080;
constexpr controls::OleColor kDescriptionBack = 0x808080;
constexpr controls::OleColor kDescriptionText = 0xC0FFFF;
constexpr controls::OleColor kCaptionStart = 0x004040;
constexpr controls::OleColor kCaptionEnd = 0xE0E0E0;
constexpr controls::OleColor kConfigListBack = 0xE0E0E0;

// The current cell does not stand out: the grid shows no focus mark.
class PlainCellDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    // The base class fills in the state, so the focus flag can only be cleared after it has run.
    QStyledItemDelegate::initStyleOption(option, index);
    option->state &= ~QStyle::State_HasFocus;
  }
};

int Px(double twips) { return controls::TwipsToPixels(twips); }

// The sheet's strings are Windows-1252 bytes. Title() does the reverse, so a caption can go to the
// label and back.
QString Text(const std::string& text) { return editors::DecodeWindows1252(text); }

QColor Colour(sheet::OleColour colour) { return controls::ToQColor(colour); }

}  // namespace

// The context receives this object as its host while it is still being constructed.
PeripheralSheet::PeripheralSheet(ProjectModel& model, const sheet::PageCatalogue& pages,
                                 const std::filesystem::path& programFolder, SheetWindowServices services,
                                 QWidget* parent)
    : QWidget(parent), services_(std::move(services)), context_(model, *this, pages, programFolder) {
  BuildWidgets();
  editorOpen_ = false;
  // Stays set until closeEvent clears it.
  model.ToolOpenFlags[kSheetWindow] = true;
}

PeripheralSheet::~PeripheralSheet() = default;

// Creates the widgets once; pages only refill them. The main grid comes before the configuration
// grid, which copies its row height. The in-place editors belong to no layout, because their
// position follows the cell being edited.
void PeripheralSheet::BuildWidgets() {
  setFont(QFont("DejaVu Sans Mono", 9));

  captionStrip_ = new QWidget(this);
  captionStrip_->setFixedHeight(Px(kCaptionHeight));
  captionStrip_->setCursor(Qt::SizeAllCursor);
  title_ = new QLabel("Peripheral", captionStrip_);
  title_->setAlignment(Qt::AlignCenter);
  QFont titleFont("DejaVu Sans Mono", 9);
  titleFont.setBold(true);
  title_->setFont(titleFont);
  title_->setStyleSheet("color: white; background: transparent;");
  closeImage_ = new ClickImage(captionStrip_);
  closeImage_->setPixmap(SheetClosePicture(false));
  closeImage_->setToolTip("Close");
  closeImage_->setCursor(Qt::ArrowCursor);
  auto* stripLayout = new QHBoxLayout(captionStrip_);
  stripLayout->setContentsMargins(Px(20), 0, 2, 0);
  stripLayout->addWidget(title_, 1);
  stripLayout->addWidget(closeImage_);
  // The label covers most of the strip and receives the mouse events there, so both need the
  // filter for dragging to work everywhere but on the close image.
  captionStrip_->installEventFilter(this);
  title_->installEventFilter(this);
  connect(closeImage_, &ClickImage::Pressed, this, [this] { closeImage_->setPixmap(SheetClosePicture(true)); });
  connect(closeImage_, &ClickImage::Released, this, [this] { closeImage_->setPixmap(SheetClosePicture(false)); });
  // The sheet only asks to be closed; whoever listens to the signal does it.
  connect(closeImage_, &ClickImage::Clicked, this, &PeripheralSheet::CloseRequested);

  grid_ = new QTableWidget(0, 2, this);
  grid_->setHorizontalHeaderLabels({"Name", "Value"});
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->horizontalHeader()->setSectionsClickable(false);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::NoSelection);
  grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_->setWordWrap(false);
  // Without this the style's own minimum could make the rows higher than the font's height plus 4
  // set next.
  grid_->verticalHeader()->setMinimumSectionSize(1);
  grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 4);
  grid_->viewport()->setAttribute(Qt::WA_Hover, false);
  grid_->setItemDelegate(new PlainCellDelegate(grid_));
  grid_->setStyleSheet(QString("QTableWidget { gridline-color: %1; }").arg(Colour(kGridLines).name()));
  // In a Qt table the viewport gets the mouse events, not the table itself.
  grid_->viewport()->installEventFilter(this);
  controls::ShowCutTextsOnHover(*grid_);
  // Pressing comes before clicking, so the toggle is gone even if the button is released
  // elsewhere.
  connect(grid_, &QTableWidget::cellPressed, this, [this] { pinToggle_->hide(); });
  connect(grid_, &QTableWidget::cellClicked, this, [this](int r, int) { RowClicked(r + 1); });
  connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int r, int) { RowDoubleClicked(r + 1); });

  configGrid_ = new QTableWidget(0, 5, this);
  configGrid_->setHorizontalHeaderLabels({"Address", "Category", "Setting", "", ""});
  configGrid_->verticalHeader()->hide();
  configGrid_->horizontalHeader()->setSectionsClickable(false);
  configGrid_->setColumnHidden(3, true);
  configGrid_->setColumnHidden(4, true);
  configGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  configGrid_->setSelectionMode(QAbstractItemView::NoSelection);
  configGrid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  configGrid_->setWordWrap(false);
  configGrid_->verticalHeader()->setDefaultSectionSize(grid_->verticalHeader()->defaultSectionSize());
  configGrid_->setItemDelegate(new PlainCellDelegate(configGrid_));
  configGrid_->setStyleSheet(QString("QTableWidget { gridline-color: %1; }").arg(Colour(kGridLines).name()));
  configGrid_->hide();
  controls::ShowCutTextsOnHover(*configGrid_);
  connect(configGrid_, &QTableWidget::cellClicked, this, [this](int r, int) { ConfigRowClicked(r + 1); });
  // The list lies at a fixed place over the grid; after scrolling it would stand beside the wrong
  // row.
  connect(configGrid_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { CloseConfigList(); });

  auto* separator = new QFrame(this);  // the rule above the picture and the row's texts
  separator->setFrameShape(QFrame::HLine);
  separator->setFrameShadow(QFrame::Sunken);
  picture_ = new QLabel(this);
  rowName_ = new QLabel(".......", this);
  QFont nameFont("DejaVu Sans", 8);
  nameFont.setBold(true);
  rowName_->setFont(nameFont);
  rowName_->setFixedHeight(Px(200) + 2);
  rowDescription_ = new QLabel(this);
  rowDescription_->setFont(QFont("DejaVu Sans", 8));
  rowDescription_->setAlignment(Qt::AlignCenter);
  rowDescription_->setFrameShape(QFrame::Box);
  rowDescription_->setFixedHeight(Px(300));
  rowDescription_->setStyleSheet(QString("background: %1; color: %2;")
                                     .arg(Colour(kDescriptionBack).name(), Colour(kDescriptionText).name()));
  auto* labels = new QVBoxLayout;
  labels->setSpacing(2);
  labels->addStretch(1);
  labels->addWidget(rowName_);
  labels->addWidget(rowDescription_);
  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(2, 0, 2, 2);
  bottom->addWidget(picture_, 0, Qt::AlignBottom | Qt::AlignLeft);
  bottom->addSpacing(Px(200));
  bottom->addLayout(labels, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(captionStrip_);
  layout->addWidget(grid_);
  layout->addWidget(configGrid_);
  layout->addSpacing(2);
  layout->addWidget(separator);
  layout->addLayout(bottom);

  // The in-place editors lie over the grid, children of the window.
  textEditor_ = new QLineEdit(this);
  // A thin frame marks the value being edited from the first click.
  textEditor_->setStyleSheet("QLineEdit { border: 1px solid palette(highlight); padding: 0px; }");
  textEditor_->installEventFilter(this);
  // This signal also comes when code sets the text, which is why OpenTextEditor blocks it.
  connect(textEditor_, &QLineEdit::textChanged, this, [this] { TextEditorChanged(); });
  tuningSlider_ = new QScrollBar(Qt::Horizontal, this);
  tuningSlider_->setRange(0, 255);
  tuningSlider_->installEventFilter(this);
  // A position the slider comes to rest at is stored; while the thumb is
  // dragged, it is only shown.
  tuningSlider_->setTracking(false);
  // With tracking off, this arrives when the thumb is released or the value is set directly;
  // sliderMoved reports the positions in between.
  connect(tuningSlider_, &QScrollBar::valueChanged, this, [this](int value) { SliderChanged(value); });
  connect(tuningSlider_, &QScrollBar::sliderMoved, this, [this](int position) { SliderDragged(position); });
  choiceButton_ = new QToolButton(this);
  choiceButton_->setText("...");
  connect(choiceButton_, &QToolButton::clicked, this, [this] { OpenChoiceList(); });
  choiceList_ = new QTreeWidget(this);
  choiceList_->setColumnCount(2);
  choiceList_->setHeaderHidden(true);
  choiceList_->setRootIsDecorated(false);
  // Without tracking, move events come only while a button is held, and the tool tip would not
  // follow the pointer.
  choiceList_->setMouseTracking(true);
  // Keys and focus changes go to the list itself, mouse moves to its viewport, so both are
  // filtered.
  choiceList_->installEventFilter(this);
  choiceList_->viewport()->installEventFilter(this);
  connect(choiceList_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { ChoiceItemClicked(item); });
  connect(choiceList_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { ChoiceItemChanged(item); });
  pinToggle_ = new QPushButton(this);
  pinToggle_->setFont(QFont("DejaVu Sans Mono", 8));
  pinToggle_->installEventFilter(this);
  configList_ = new QListWidget(this);
  configList_->setFont(QFont("DejaVu Sans Mono", 8));
  configList_->setStyleSheet(QString("QListWidget { background: %1; }").arg(Colour(kConfigListBack).name()));
  configList_->setMouseTracking(true);
  configList_->installEventFilter(this);
  configList_->viewport()->installEventFilter(this);
  connect(configList_, &QListWidget::itemClicked, this, [this] { ConfigListClicked(); });
  // Child widgets made before their window is first shown would appear together with it unless
  // hidden here.
  for (QWidget* editor : std::initializer_list<QWidget*>{textEditor_, tuningSlider_, choiceButton_, choiceList_,
                                                         pinToggle_, configList_})
    editor->hide();
}

std::string PeripheralSheet::Title() const { return editors::EncodeWindows1252(title_->text()); }

// The order matters: the grids must be filled before their texts can be measured for the width,
// and the layout comes after widening because rows, overlays and keypad are placed by the final
// width. A page without a first row leaves both texts below empty.
void PeripheralSheet::ShowPage(const std::string& pageKey, const std::string& caption) {
  page_ = sheet::BuildPage(context_, pageKey, caption);
  title_->setText(Text(caption));
  FillGrid();
  if (context_.currentPageKey == sheet::kGeneralPageKey) FillConfigGrid();
  picture_->setPixmap(SheetPagePicture(page_.PictureNumber()));
  WidenForTexts();
  Relayout();
  const sheet::SheetRow* first = page_.FirstRow();
  rowName_->setText(first ? Text(first->name) : QString());
  rowDescription_->setText(first ? Text(first->description) : QString());
}

void PeripheralSheet::Reload() {
  // Done before the page is built again: filling_ is not set here, so if the editor had the focus,
  // the event filter runs CloseTextEditor, unless the focus moves on to the slider.
  textEditor_->hide();
  ShowPage(context_.currentPageKey, Title());
}

void PeripheralSheet::Activated() {
  if (context_.model.ToolOpenFlags[kKeypadWindow]) DockKeypad();
}

void PeripheralSheet::FillGrid() {
  // Going down to zero rows deletes the old items and cell buttons. Setting only the new count
  // would leave those of the reused rows in place, and old spans could cover ordinary rows.
  grid_->clearSpans();
  grid_->setRowCount(0);
  grid_->setRowCount(static_cast<int>(page_.rows.size()));
  for (int r = 0; r < grid_->rowCount(); ++r) {
    const sheet::SheetRow& row = page_.rows[static_cast<std::size_t>(r)];
    auto* name = new QTableWidgetItem(Text(row.name));
    auto* value = new QTableWidgetItem(Text(row.value));
    name->setData(kEditorKeyRole, Text(row.editorKey));
    name->setData(kPageNumberRole, Text(row.pageNumber));
    // The standard colour means none was chosen; the item then keeps the palette's colour.
    if (row.nameBack != sheet::kStandardColour) name->setBackground(Colour(row.nameBack));
    if (row.valueBack != sheet::kStandardColour) value->setBackground(Colour(row.valueBack));
    if (row.fore != sheet::kStandardColour) {
      name->setForeground(Colour(row.fore));
      value->setForeground(Colour(row.fore));
    }
    grid_->setItem(r, 0, name);
    grid_->setItem(r, 1, value);
  }
  PlaceButtonRows();
}

// Button rows get a button over their Value cell, section rows
// one grey button over both cells; any number of each.
void PeripheralSheet::PlaceButtonRows() {
  for (int r = 0; r < grid_->rowCount(); ++r) {
    const sheet::SheetRow& row = page_.rows[static_cast<std::size_t>(r)];
    if (row.editorKey == sheet::kButtonRow) {
      auto* button = new QPushButton(Text(row.value));
      button->setFont(QFont("DejaVu Sans Mono", 8));
      button->setStyleSheet(QString("QPushButton { background: %1; color: white; border: 1px outset #a0a0a0; }")
                                .arg(Colour(kGridLines).name()));
      // The captured row stays right because the button is deleted with its row when the grid is
      // next filled.
      connect(button, &QPushButton::clicked, this, [this, r] { OverlayButtonClicked(r + 1); });
      grid_->setCellWidget(r, 1, button);
    } else if (row.editorKey == sheet::kSectionRow) {
      auto* button = new QPushButton(Text(row.name));
      button->setFont(QFont("DejaVu Sans Mono", 8));
      button->setStyleSheet("QPushButton { background: #c0c0c0; color: #606060; border: 1px solid #a0a0a0; }");
      // The button spans both cells and takes the clicks; it is connected to nothing, so a section
      // row does not respond to them.
      grid_->setSpan(r, 0, 1, 2);
      grid_->setCellWidget(r, 0, button);
    }
  }
}

// All overlays close first, since their places were worked out from cells that are about to move.
// The keypad is docked after the height is settled, as its place depends on the frame. The painter
// is made on first use, and again if closeEvent has dropped it.
void PeripheralSheet::Relayout(bool keepHeight) {
  pinToggle_->hide();
  choiceButton_->hide();
  HideEditors();
  CloseConfigList();
  grid_->setColumnWidth(0, ShareOrText(*grid_, 0, 1.0 / 3, width()));
  PlaceConfigGrid();
  FitHeight(keepHeight);
  if (context_.model.ToolOpenFlags[kKeypadWindow]) DockKeypad();
  if (!captionPainter_) {
    captionPainter_ = std::make_unique<controls::cLogo>();
    captionPainter_->SetDrawingObject(captionStrip_);
  }
  captionPainter_->SetStartColor(kCaptionStart);
  captionPainter_->SetEndColor(kCaptionEnd);
  captionPainter_->Draw();
}

// The window's height follows the rows: the grid shows all of them, or, on a
// page taller than the work area, as many as fit, and scrolls. A window its
// user made shorter keeps its height, down to three rows, until the next page.
void PeripheralSheet::FitHeight(bool keepHeight) {
  // The grid first gets its full height, so that the size hint says what the whole window would
  // need. Say the grid is 562 high, the window 622, the frame adds nothing and the work area is
  // 500: then 122 is cut and the grid ends at 440, with a scroll bar.
  int rows = grid_->horizontalHeader()->sizeHint().height();
  for (int r = 0; r < grid_->rowCount(); ++r) rows += grid_->rowHeight(r);
  const int wholeGrid = rows + 2 * grid_->frameWidth();
  grid_->setFixedHeight(wholeGrid);
  layout()->activate();
  int needed = layout()->sizeHint().height();
  QWidget* frame = parentWidget();
  // Without a frame there is no work area to fit into, so all rows are shown.
  if (frame == nullptr) {
    if (height() != needed) resize(width(), needed);
    return;
  }
  // What the sub-window's border and title bar add to the sheet's own height.
  const int frameExtra = std::max(0, frame->height() - height());
  // The header and three rows; a grid with less than that is not cut at all.
  const int least = grid_->horizontalHeader()->sizeHint().height() + 3 * grid_->verticalHeader()->defaultSectionSize();
  const int mostCut = std::max(0, wholeGrid - least);
  leastGridHeight_ = wholeGrid - mostCut;
  int cut = 0;
  auto* sub = qobject_cast<QMdiSubWindow*>(frame);
  QMdiArea* area = sub ? sub->mdiArea() : nullptr;
  if (area && area->isVisible()) {
    cut = std::clamp(needed + frameExtra - area->viewport()->height(), 0, mostCut);
  }
  // The cut the work area demands is the lower bound. With 622 needed and a window 400 high, 222
  // is cut instead of 122; a window taller than needed still shrinks to fit its rows.
  if (keepHeight) cut = std::clamp(needed - height(), cut, mostCut);
  grid_->setFixedHeight(wholeGrid - cut);
  needed -= cut;
  // Resizing comes back through resizeEvent and Relayout to this method; the comparison ends that
  // loop once the height fits.
  if (height() != needed) frame->resize(frame->width(), needed + frameExtra);
  if (sub) controls::KeepInWorkArea(*sub);
}

// The fixed grid height would also be the window's minimum, and the user could not shorten it.
// With the grid at 440, its least height 74 and a hint of 500, the result is 134.
QSize PeripheralSheet::minimumSizeHint() const {
  // The bottom edge may take the grid down to its least height.
  QSize least = QWidget::minimumSizeHint();
  least.setHeight(least.height() - std::max(0, grid_->minimumHeight() - leastGridHeight_));
  return least;
}

// Only ever widens, and at most to the work area's width. Each text is scaled up by its column's
// share: names 120 wide and values 200 wide give max(3 * 120, 3 * 200 / 2) = 360, whose third
// holds the names and whose two thirds, 240, hold the values.
void PeripheralSheet::WidenForTexts() {
  auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
  QMdiArea* area = frame ? frame->mdiArea() : nullptr;
  if (area == nullptr || !area->isVisible()) return;
  auto widest = [](const QTableWidget* grid, int column) { return ColumnTextWidth(*grid, column); };
  // The columns' shares of the width: a third for the names, the rest for
  // the values; a third and a half for the configuration words' texts.
  int needed = std::max(3 * widest(grid_, 0), 3 * widest(grid_, 1) / 2);
  // On the general page the configuration grid counts even while it is still hidden.
  if (configGrid_->isVisibleTo(this) || context_.currentPageKey == sheet::kGeneralPageKey)
    needed = std::max({needed, 3 * widest(configGrid_, 1), 2 * widest(configGrid_, 2) + configGrid_->verticalScrollBar()->sizeHint().width()});
  const int frameExtra = std::max(0, frame->width() - width());
  const int target = std::min(needed + frameExtra, area->viewport()->width());
  if (target <= frame->width()) return;
  frame->resize(target, frame->height());
  controls::KeepInWorkArea(*frame);
}

// Names are measured in bold, or the name of the marked row would be cut when it turns bold. The 8
// pixels added at the end leave room for the cell's margins.
int PeripheralSheet::ColumnTextWidth(const QTableWidget& grid, int column) {
  QFont bold = grid.font();
  bold.setBold(true);  // the marked row's name
  const QFontMetrics metrics(column == 0 ? bold : grid.font());
  int most = 0;
  for (int r = 0; r < grid.rowCount(); ++r) {
    // A section's text is drawn by a button across both columns and must not widen the first one.
    if (grid.columnSpan(r, column) > 1) continue;
    if (const QTableWidgetItem* item = grid.item(r, column)) most = std::max(most, metrics.horizontalAdvance(item->text()));
  }
  return most + 8;
}

// The column gets its share, or more if its text needs it, but for the text at most half the
// width. At width 300 and a third: text of 80 gives 100, text of 130 gives 130, text of 400 gives
// 150.
int PeripheralSheet::ShareOrText(const QTableWidget& grid, int column, double share, int width) {
  const int shared = static_cast<int>(controls::RoundEven(width * share));
  return std::max(shared, std::min(ColumnTextWidth(grid, column), width / 2));
}

void PeripheralSheet::DockKeypad() {
  if (services_.keypad == nullptr) return;
  QWidget* frame = parentWidget() != nullptr ? parentWidget() : this;
  // Under the first button row, else under the sheet.
  int top = frame->height();
  // The first button row decides. The cell's place is known in the sheet, so the sheet's offset
  // within the frame is added, with a gap of 3 pixels.
  for (int r = 0; r < grid_->rowCount(); ++r) {
    if (page_.rows[static_cast<std::size_t>(r)].editorKey != sheet::kButtonRow) continue;
    top = ValueCellRect(r + 1).bottom() + 3 + mapTo(frame, QPoint(0, 0)).y();
    break;
  }
  // frame->pos() is relative to the frame's parent, so the keypad is placed in those coordinates
  // too.
  services_.keypad->DockAt(frame->pos() + QPoint(0, top), frame->width());
}

// Hiding a focused editor sends it a FocusOut, which the event filter would treat as the user
// leaving and close the edit in the usual way. filling_ prevents that while all three are hidden.
void PeripheralSheet::HideEditors() {
  filling_ = true;
  textEditor_->hide();
  choiceList_->hide();
  tuningSlider_->hide();
  filling_ = false;
  DropTyped();
  editorOpen_ = false;
}

// The result is in the sheet's coordinates, because the editors are its children and not the
// grid's. A row outside the grid gives an empty rectangle.
QRect PeripheralSheet::ValueCellRect(int row) const {
  if (row < 1 || row > grid_->rowCount()) return {};
  const QRect cell = grid_->visualRect(grid_->model()->index(row - 1, 1));
  return QRect(grid_->viewport()->mapTo(this, cell.topLeft()), cell.size());
}

// Qt reports -1 when no cell is current, which makes this 0, a number no row has.
int PeripheralSheet::CurrentRow() const { return grid_->currentRow() + 1; }

// Shows the last clicked row that carries a page number in bold; a click on a row without one
// leaves the mark where it is. The row must exist, as it is not checked here. An old mark without
// an item is passed over.
void PeripheralSheet::SetMarkedRow(int row) {
  const sheet::SheetRow& clicked = page_.rows[static_cast<std::size_t>(row - 1)];
  if (clicked.pageNumber.empty() || row == markedRow_) return;
  auto bold = [this](int r, bool on) {
    QTableWidgetItem* item = grid_->item(r - 1, 0);
    if (item == nullptr) return;
    QFont font = item->font();
    font.setBold(on);
    item->setFont(font);
  };
  bold(markedRow_, false);
  bold(row, true);
  markedRow_ = row;
}

// A click on a row: its name and description below, and the editor its
// key names (the text editor, the tuning slider or the choice button).
void PeripheralSheet::RowClicked(int row) {
  if (row < 1 || row > static_cast<int>(page_.rows.size())) return;
  // CurrentRow() reads this later, to tell whether a double or right click hits the same row.
  grid_->setCurrentCell(row - 1, 0);
  const sheet::SheetRow& clicked = page_.rows[static_cast<std::size_t>(row - 1)];
  rowName_->setText(Text(clicked.name));
  rowDescription_->setText(Text(clicked.description));
  if (context_.model.ToolOpenFlags[kKeypadWindow]) CloseKeypadWindow();
  // Undoes the read-only state that the slider row sets on the shared text editor.
  textEditor_->setReadOnly(false);
  const std::string key = vb::LCase(clicked.editorKey);
  const QRect cell = ValueCellRect(row);
  if (key.empty() || key == sheet::kSectionRow || key == sheet::kButtonRow) {
    choiceButton_->hide();
  } else if (key == sheet::kTextEditor) {
    choiceButton_->hide();
    // With an edit already open the click only closes it; it takes another click to open an editor
    // here.
    if (editorOpen_) {
      CloseTextEditor();
    } else {
      OpenTextEditor(row, Text(clicked.value), cell.adjusted(0, 0, -1, -1));
      // The editor needs the focus, since losing it is what closes the edit.
      textEditor_->setFocus(Qt::MouseFocusReason);
      textEditor_->end(false);
    }
  } else if (key == sheet::kSliderEditor) {
    choiceButton_->hide();
    if (editorOpen_) {
      CloseTextEditor();
    } else {
      // The text beside the slider only displays the value in binary; it is made read-only because
      // the slider is what changes it.
      OpenTextEditor(row, Text(ValueToBin8(context_.model.OscSettings.Tune)),
                     QRect(cell.x(), cell.y(), Px(kSliderTextWidth), cell.height() - 1));
      textEditor_->setReadOnly(true);
      const sheet::TuningSliderRange& range = context_.tuningSlider;
      {
        // A new range can push the old value inside its limits and emit valueChanged, which would
        // be taken for a choice by the user. The range goes first because setValue limits itself
        // to it.
        const QSignalBlocker quiet(tuningSlider_);
        tuningSlider_->setRange(0, range.maximum);
        tuningSlider_->setValue(std::min<int>(context_.model.OscSettings.Tune, range.maximum));
      }
      tuningSlider_->setEnabled(range.enabled);
      tuningSlider_->setGeometry(cell.x() + Px(kSliderTextWidth), cell.y(), cell.width() - Px(kSliderTextWidth) - 1,
                                 cell.height() - 1);
      tuningSlider_->show();
      tuningSlider_->raise();
      // The filters let the focus pass between slider and text without closing the edit.
      tuningSlider_->setFocus();
    }
  } else {
    // Any other key gets the choice button; the list itself opens only when that is pressed or the
    // row double-clicked.
    const int buttonWidth = Px(kChoiceButtonWidth);
    // QRect::right() is the last pixel inside: a cell at 100 that is 200 wide has right() 299, so
    // a button 20 wide starts at 300 - 20 = 280 and ends flush with the cell.
    choiceButton_->setGeometry(cell.right() + 1 - buttonWidth, cell.y(), buttonWidth, cell.height());
    choiceButton_->setEnabled(true);
    choiceButton_->show();
    choiceButton_->raise();
  }
  SetMarkedRow(row);
}

void PeripheralSheet::OpenTextEditor(int row, const QString& text, const QRect& geometry) {
  editorOpen_ = true;
  editedRow_ = row;
  {
    // Without the blocker, filling in the stored value would look like typing.
    const QSignalBlocker quiet(textEditor_);
    textEditor_->setText(text);
  }
  textEditor_->setGeometry(geometry);
  textEditor_->show();
  textEditor_->raise();
}

// A double click: a row with a choice button opens its list at once.
void PeripheralSheet::RowDoubleClicked(int row) {
  // The first click of the pair normally made the row current already. Running RowClicked again
  // would close the editor that click had opened.
  if (row != CurrentRow()) RowClicked(row);
  if (choiceButton_->isVisible()) OpenChoiceList();
}

// A right click on a row: a pin's value offers the direction toggle.
void PeripheralSheet::RowRightClicked(int row) {
  if (row < 1 || row > static_cast<int>(page_.rows.size())) return;
  if (row != CurrentRow()) choiceButton_->hide();  // it belongs to the row clicked before
  grid_->setCurrentCell(row - 1, 0);
  const std::string value = page_.rows[static_cast<std::size_t>(row - 1)].value;
  // The row has become the current one by now, but a value that is no pin offers no toggle.
  if (!sheet::IsPinValue(value)) return;
  // A second right click takes the toggle away again.
  if (editorOpen_) {
    editorOpen_ = false;
    pinToggle_->hide();
  } else {
    editorOpen_ = true;
    editedRow_ = row;
    const QRect cell = ValueCellRect(row);
    // Leaves the right end of the cell, where a choice button would sit, uncovered.
    pinToggle_->setGeometry(cell.x(), cell.y(), cell.width() - Px(kChoiceButtonWidth), cell.height());
    pinToggle_->show();
    pinToggle_->raise();
  }
  const sheet::PinToggleCaption caption = sheet::PinToggleCaptionFor(context_, value);
  pinToggle_->setText(Text(caption.text));
  pinToggle_->setStyleSheet(QString("QPushButton { color: %1; }").arg(Colour(caption.colour).name()));
}

void PeripheralSheet::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Passing true keeps a height the user has just dragged; otherwise the window would spring back
  // to showing all rows.
  Relayout(true);
}

// The keypad does not stay open without the sheet. The painter is dropped too; Relayout makes a
// new one when needed.
void PeripheralSheet::closeEvent(QCloseEvent* event) {
  context_.model.ToolOpenFlags[kSheetWindow] = false;
  if (context_.model.ToolOpenFlags[kKeypadWindow]) CloseKeypadWindow();
  captionPainter_.reset();
  QWidget::closeEvent(event);
}

// Returning true keeps an event from the watched widget, false lets it through. For keys, the
// handler's own result decides.
bool PeripheralSheet::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == grid_->viewport() && type == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton) {
      // Below the last row rowAt() gives -1, which becomes row 0 and is turned away. The press is
      // swallowed because the grid would otherwise emit cellPressed, which hides the toggle.
      RowRightClicked(grid_->rowAt(mouse->position().toPoint().y()) + 1);
      return true;
    }
  }
  if ((watched == captionStrip_ || watched == title_) &&
      (type == QEvent::MouseButtonPress || type == QEvent::MouseMove)) {
    DragCaption(static_cast<QMouseEvent*>(event));
    return true;
  }
  if (watched == textEditor_) {
    if (type == QEvent::KeyPress) return TextEditorKey(static_cast<QKeyEvent*>(event));
    // Moving to the slider is still the same edit, so only a focus change to somewhere else closes
    // it.
    if (type == QEvent::FocusOut && !filling_ && QApplication::focusWidget() != tuningSlider_) CloseTextEditor();
  }
  if (watched == tuningSlider_ && type == QEvent::FocusOut && !filling_ && QApplication::focusWidget() != textEditor_)
    CloseTextEditor();
  if (watched == choiceList_) {
    if (type == QEvent::KeyPress) return ChoiceListKey(static_cast<QKeyEvent*>(event));
    // While filling_ or refusing_ is set, losing the focus leaves the list open.
    if (type == QEvent::FocusOut && !filling_ && !refusing_) {
      CloseChoiceList();
      configListOpen_ = false;
    }
  }
  if (watched == configList_) {
    if (type == QEvent::KeyPress) return ConfigListKey(static_cast<QKeyEvent*>(event));
    if (type == QEvent::FocusOut) rowDescription_->clear();  // the list stays where it is
  }
  if (watched == configList_->viewport() && type == QEvent::MouseMove)
    ConfigListPointer(static_cast<QMouseEvent*>(event)->position().toPoint());
  if (watched == choiceList_->viewport() && type == QEvent::MouseMove) {
    // The pointer over the choice list: the tool tip names the selected item.
    if (QTreeWidgetItem* selected = choiceList_->currentItem()) choiceList_->setToolTip(selected->text(0));
  }
  // The press itself does the work and is swallowed, so the button never goes down or emits
  // clicked.
  if (watched == pinToggle_ && type == QEvent::MouseButtonPress) {
    PinTogglePressed();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// The caption strip moves the window as a title bar would.
void PeripheralSheet::DragCaption(QMouseEvent* event) {
  QWidget* frame = parentWidget();
  if (frame == nullptr || frame->parentWidget() == nullptr) return;
  // Positions are taken in the frame's parent, which stands still; coordinates within the strip
  // would shift with every move.
  const QPoint inParent = frame->parentWidget()->mapFromGlobal(event->globalPosition().toPoint());
  if (event->type() == QEvent::MouseButtonPress) {
    // Pressing at (150, 40) with the frame at (100, 30) stores (50, 10); moving the pointer to
    // (200, 60) then puts the frame at (150, 50).
    dragOffset_ = inParent - frame->pos();
  } else if (event->buttons() & Qt::LeftButton) {
    frame->move(inParent - dragOffset_);
  }
}

// SheetHost

void PeripheralSheet::SetValueCell(int row, const std::string& text) {
  // The stored row and the grid item change together, because later clicks read the value from the
  // row and not from the grid. A row that does not exist is ignored.
  if (row < 1 || row > static_cast<int>(page_.rows.size())) return;
  page_.rows[static_cast<std::size_t>(row - 1)].value = text;
  if (QTableWidgetItem* item = grid_->item(row - 1, 1)) item->setText(Text(text));
}

// Unlike Reload, this does not hide the text editor first; Relayout hides it with filling_ set, so
// no focus handler runs then.
void PeripheralSheet::RebuildPage() { ShowPage(context_.currentPageKey, Title()); }

void PeripheralSheet::RefreshBuildSummary() {
  // The callbacks in services_ may be unset; the request then does nothing.
  if (services_.refreshBuildSummary) services_.refreshBuildSummary();
}

void PeripheralSheet::RefreshProjectWindows() {
  if (services_.refreshProjectWindows) services_.refreshProjectWindows();
}

// The BASIC editor marks itself filled when it loads and nothing clears the
// mark: there is nothing to do here.
void PeripheralSheet::MarkBasicEditorFilled() {}

void PeripheralSheet::RefreshPinWindow() {
  if (services_.refreshPinWindow) services_.refreshPinWindow();
}

// The USART page shows the error of the baud rate; the page build that follows
// a choice writes that row again.
double PeripheralSheet::BaudErrorPercent(long baud) { return sheet::BaudErrorPercent(context_.model, baud); }

void PeripheralSheet::WriteBackAnalogPins(const std::string& rowName) {
  // Uses the row whose editor or pin toggle was opened last, which need not be the current row.
  sheet::WriteBackAnalogPins(context_, editedRow_, rowName);
}

void PeripheralSheet::SelectProcessor(const std::string& designation) {
  if (services_.selectProcessor) services_.selectProcessor(designation);
}

void PeripheralSheet::ShowNotice(int textNumber) {
  if (services_.showNotice) services_.showNotice(textNumber);
}

void PeripheralSheet::CloseKeypadWindow() {
  // The open flag in the model does not prove that this sheet was given a keypad, so the pointer
  // is tested as well.
  if (services_.keypad != nullptr) services_.keypad->Close();
}

}  // namespace veldrano::ui
