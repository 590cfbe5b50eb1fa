/*
 * Shows the built interrupt list as two checkable columns and feeds clicks back into the project.
 * FillLists builds the items, stores them in the model and adds one row per item to both lists, so
 * row k, item k and record k belong together. A click goes through CheckInterrupt or CheckPriority
 * to the records, and ShowChecks then redraws the checks from them, with signals blocked so that
 * redrawing does not count as a click. Deactivate passes a pending change on to the handler list,
 * and closing the window runs it too.
 */
#include "veldrano/ui/setup/interrupt_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

#include "veldrano/project/device/symbol_lookup.h"
#include "veldrano/project/model/device_project_load.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/ui/controls/font_substitutes.h"
#include "veldrano/ui/controls/ole_color.h"
#include "veldrano/ui/controls/twips.h"
#include "veldrano/ui/editors/tool_window_frame.h"
#include "veldrano/ui/editors/windows_1252.h"
#include "veldrano/ui/setup/interrupt_selection.h"

namespace veldrano::setup {

using controls::PixelsToTwips;
using controls::ToQColor;
using controls::TwipsRect;
using controls::TwipsToPixels;

namespace {

constexpr double kDesignWidth = 8910;
constexpr double kDesignHeight = 4425;
constexpr double kStripHeight = 255;
constexpr double kPriorityWidth = 1335;
// In twips, like the other sizes here. Layout places the lists at kStripHeight but takes
// kHeaderHeight off their height, so the two values have to change together.
constexpr double kHeaderHeight = 255;
constexpr controls::OleColor kBackColor = 0xE0E0E0;
constexpr controls::OleColor kListColor = 0xC0C0C0;
constexpr controls::OleColor kHintBack = 0x808080;
// OLE colours hold red in the lowest byte: 0x80FFFF is red FF, green FF, blue 80.
constexpr controls::OleColor kHintText = 0x80FFFF;

void Colour(QWidget* widget, QPalette::ColorRole role, controls::OleColor color) {
  QPalette pal = widget->palette();
  pal.setColor(role, ToQColor(color));
  widget->setPalette(pal);
}

QListWidget* MakeList(QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setFont(controls::MakeFont("Courier New", 8.25));
  Colour(list, QPalette::Base, kListColor);
  Colour(list, QPalette::Text, 0x000000);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return list;
}

QLabel* MakeHeader(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(controls::MakeFont("MS Sans Serif", 8.25));
  Colour(label, QPalette::WindowText, 0xFFFFFF);
  label->setAutoFillBackground(false);
  // A press reaches the caption label under it, which moves the window.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

// A checkable row; its check is set by ShowChecks.
void AddRow(QListWidget* list, const std::string& text) {
  // The constructor inserts the row into `list`, which then owns it. Setting the flags and the
  // check can each raise itemChanged, so callers must block the list's signals, or the unchecked
  // state would be written into the records.
  auto* row = new QListWidgetItem(editors::DecodeWindows1252(text), list);
  row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  row->setCheckState(Qt::Unchecked);
}

}  // namespace

InterruptWindow::InterruptWindow(ProjectModel& model, InterruptWindowServices services, QWidget* parent)
    : QWidget(parent), model_(model), services_(std::move(services)) {
  setObjectName("Form4");
  // The window is not shown yet, so Qt holds the resize event back until it is; Layout would
  // otherwise run while cornerPicture and the headers are still null.
  resize(TwipsToPixels(kDesignWidth), TwipsToPixels(kDesignHeight));
  setAutoFillBackground(true);
  Colour(this, QPalette::Window, kBackColor);
  setFont(controls::MakeFont("Courier New", 8.25));

  frame_ = new editors::ToolWindowFrame(editors::FrameVariant::Top, this, this);
  frame_->SetCaption("");
  priorityList = MakeList(this);
  interruptList = MakeList(this);
  headers[0] = MakeHeader(" Low Priority", frame_);
  headers[1] = MakeHeader(" Interrupt", frame_);
  headers[2] = new QLabel(this);
  headers[2]->setAutoFillBackground(true);
  Colour(headers[2], QPalette::Window, kHintBack);
  Colour(headers[2], QPalette::WindowText, kHintText);
  headers[2]->setFrameStyle(QFrame::Box | QFrame::Plain);
  headers[2]->setAlignment(Qt::AlignCenter);
  frame_->AddDragHandle(headers[2]);
  cornerPicture = new QLabel(this);
  cornerPicture->setPixmap(services_.picture);
  cornerPicture->resize(services_.picture.isNull() ? QSize(32, 32) : services_.picture.size());

  connect(interruptList, &QListWidget::itemChanged, this, &InterruptWindow::InterruptChecked);
  connect(priorityList, &QListWidget::itemChanged, this, &InterruptWindow::PriorityChecked);
  // The two lists scroll together while they hold the same number of entries.
  connect(interruptList->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    // setValue with the current value emits nothing, so the two scroll handlers do not call each
    // other endlessly.
    if (interruptList->count() == priorityList->count()) priorityList->verticalScrollBar()->setValue(value);
  });
  connect(priorityList->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    if (interruptList->count() == priorityList->count()) interruptList->verticalScrollBar()->setValue(value);
  });
  // Moves without a pressed button arrive only with tracking on, and they go to the viewport, so
  // the filter sits there and not on the list.
  interruptList->viewport()->setMouseTracking(true);
  interruptList->viewport()->installEventFilter(this);
}

InterruptWindow::~InterruptWindow() {
  // The lists go after this object: their last events must not reach it.
  interruptList->viewport()->removeEventFilter(this);
  disconnect(interruptList, nullptr, this, nullptr);
  disconnect(priorityList, nullptr, this, nullptr);
  // The scroll lambdas were connected with this object as context, so naming it as receiver
  // removes them too.
  disconnect(interruptList->verticalScrollBar(), nullptr, this, nullptr);
  disconnect(priorityList->verticalScrollBar(), nullptr, this, nullptr);
}

void InterruptWindow::Load() {
  model_.ToolOpenFlags[kInterruptWindow] = true;
  FillLists();
  Layout();
  // FillLists may have set a hint for an item under the mouse; the window starts with none.
  headers[2]->clear();
}

void InterruptWindow::FillLists() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // InterruptListDevice lives in the model and can outlast a window, so filledFlag_ is needed as
  // well: a new window for the same processor still has empty lists.
  if (model_.DeviceName == model_.InterruptListDevice && filledFlag_) {
    // The same processor: the lists stay; their checks follow the records,
    // which the processor choice may have cleared.
    ShowChecks();
    QApplication::restoreOverrideCursor();
    return;
  }
  filledFlag_ = true;
  model_.InterruptListDevice = model_.DeviceName;
  {
    const QSignalBlocker block1(interruptList);
    const QSignalBlocker block2(priorityList);
    interruptList->clear();
    priorityList->clear();
  }
  repaint();
  SymbolLookupContext lookup = MakeLookupContext(model_);
  // The test holds `lookup` by reference, which is enough because BuildInterruptList uses it only
  // during the call.
  items_ = BuildInterruptList([&lookup](std::string_view name) { return FindBitSymbol(lookup, name, ""); });
  StoreInterruptList(model_, items_);
  {
    const QSignalBlocker block1(interruptList);
    const QSignalBlocker block2(priorityList);
    for (const InterruptItem& item : items_) {
      AddRow(interruptList, item.text);
      // An item without a priority bit gets an empty row, which keeps both lists the same length
      // for the shared scrolling and row numbers.
      AddRow(priorityList, item.priority);
    }
  }
  ShowChecks();
  Layout();  // the priority column shows only for a device with priority bits
  // The hint names an item of the lists just built, or none.
  QWidget* items = interruptList->viewport();
  ShowHintAt(items->underMouse() ? items->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1));
  QApplication::restoreOverrideCursor();
}

bool InterruptWindow::HasPriorities() const {
  return std::any_of(items_.begin(), items_.end(), [](const InterruptItem& item) { return !item.priority.empty(); });
}

void InterruptWindow::ShowChecks() {
  // Without the blockers setCheckState would raise itemChanged and re-enter the click handlers.
  // The kInterruptItemLimit bound keeps the index inside the record arrays.
  const QSignalBlocker block1(interruptList);
  const QSignalBlocker block2(priorityList);
  for (int k = 0; k < interruptList->count() && k < kInterruptItemLimit; ++k) {
    const auto at = static_cast<std::size_t>(k);
    interruptList->item(k)->setCheckState(model_.InterruptEnabled[at] != 0 ? Qt::Checked : Qt::Unchecked);
    if (k < priorityList->count()) {
      priorityList->item(k)->setCheckState(model_.InterruptLowPriority[at] != 0 ? Qt::Checked : Qt::Unchecked);
    }
  }
}

void InterruptWindow::InterruptChecked(QListWidgetItem* item) {
  const bool notice = CheckInterrupt(model_, items_, interruptList->row(item), item->checkState() == Qt::Checked);
  // Both lists are redrawn, since the click may have unchecked a neighbour or cleared a priority.
  // The notice comes after that, when lists and records agree.
  ShowChecks();
  if (notice && services_.showNotice) services_.showNotice(524);
}

void InterruptWindow::PriorityChecked(QListWidgetItem* item) {
  CheckPriority(model_, items_, priorityList->row(item), item->checkState() == Qt::Checked);
  ShowChecks();
}

void InterruptWindow::ShowHintAt(QPoint position) {
  const QModelIndex index = interruptList->indexAt(position);
  const std::optional<int> row = HintItem(index.isValid() ? index.row() : -1, interruptList->count());
  headers[2]->setText(row ? interruptList->item(*row)->text() : QString());
}

bool InterruptWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == interruptList->viewport() && event->type() == QEvent::MouseMove) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->buttons() == Qt::NoButton) ShowHintAt(mouse->position().toPoint());
  }
  // The base result is returned, so the list still handles the move itself.
  return QWidget::eventFilter(watched, event);
}

void InterruptWindow::Activate() {
  if (!filledFlag_) FillLists();
}

void InterruptWindow::Deactivate() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (model_.ToolOpenFlags[1] && model_.InterruptListChanged && services_.refillHandlerList) {
    services_.refillHandlerList();
  }
  // Cleared even when no refill ran, so the same change is not reported at a later deactivation.
  model_.InterruptListChanged = false;
  QApplication::restoreOverrideCursor();
}

void InterruptWindow::closeEvent(QCloseEvent* event) {
  // unloaded_ makes this teardown run once, even if further close events come.
  if (!unloaded_) {
    filledFlag_ = false;
    Deactivate();
    model_.ToolOpenFlags[kInterruptWindow] = false;
    unloaded_ = true;
  }
  QWidget::closeEvent(event);
}

void InterruptWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

void InterruptWindow::Layout() {
  const double width = PixelsToTwips(this->width());
  const double height = PixelsToTwips(this->height());
  const double imageWidth = PixelsToTwips(cornerPicture->width());
  const double imageHeight = PixelsToTwips(cornerPicture->height());
  cornerPicture->move(0, TwipsToPixels(height - imageHeight));
  const double hintHeight = imageHeight / 2;
  headers[2]->setGeometry(
      TwipsRect(imageWidth + 200, height - hintHeight, width - imageWidth - 200, hintHeight));
  // With a height of 4425 and a picture 480 high this is 4425 - 255 - 480 - 100 = 3590. The lists
  // then run from 255 to 3845, leaving 100 above the picture, which begins at 3945.
  const double listHeight = height - kHeaderHeight - imageHeight - 100;
  // Without priority bits (outside the 18-series) the interrupt list takes
  // the priority column's place.
  const bool priorities = HasPriorities();
  priorityList->setVisible(priorities);
  headers[0]->setVisible(priorities);
  const double priorityWidth = priorities ? kPriorityWidth : 0;
  priorityList->setGeometry(TwipsRect(0, kStripHeight, kPriorityWidth, listHeight));
  // At width 8910 the list starts at 1335 and is 7575 wide with priorities; without them it starts
  // at 0 and takes all 8910.
  interruptList->setGeometry(TwipsRect(priorityWidth, kStripHeight, width - priorityWidth, listHeight));
  frame_->setGeometry(0, 0, this->width(), TwipsToPixels(kStripHeight));
  headers[0]->setGeometry(TwipsRect(0, 0, kPriorityWidth, kHeaderHeight));
  headers[1]->setGeometry(TwipsRect(priorities ? kPriorityWidth - 10 : 0, 0, width - priorityWidth, kHeaderHeight));
  frame_->LayoutTopStrip(static_cast<int>(width));
  headers[0]->raise();
  headers[1]->raise();
  // Raised last, since headers[1] reaches almost to the right edge and would cover it.
  frame_->CloseImage()->raise();
}

}  // namespace veldrano::setup
