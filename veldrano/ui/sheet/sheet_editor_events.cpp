// The in-place editors' events of the peripheral sheet: the text editor, the
// tuning slider, the choice list and the pin toggle. Their effects on the
// project are the sheet core's.
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "veldrano/sheet/editors/choice_editor.h"
#include "veldrano/sheet/editors/pin_toggle.h"
#include "veldrano/sheet/editors/text_editor.h"
#include "veldrano/sheet/lists/choice_dispatch.h"
#include "veldrano/sheet/typed_value.h"
#include "veldrano/ui/controls/twips.h"
#include "veldrano/ui/editors/windows_1252.h"
#include "veldrano/ui/sheet/peripheral_sheet.h"

namespace veldrano::ui {

namespace {


QString Text(const std::string& text) { return editors::DecodeWindows1252(text); }
std::string Bytes(const QString& text) { return editors::EncodeWindows1252(text); }

// A column width of the list (twips, or relative to the list's width) in pixels.
int ColumnPixels(int width, int listPixels) {
  const double listTwips = controls::PixelsToTwips(listPixels);
  return controls::TwipsToPixels(sheet::ResolveColumnWidth(width, static_cast<int>(listTwips)));
}

// The 1-based position of the selected item; 0 when none is selected.
int SelectedPosition(QTreeWidget* list) {
  QTreeWidgetItem* item = list->currentItem();
  return item == nullptr || !item->isSelected() ? 0 : list->indexOfTopLevelItem(item) + 1;
}

}  // namespace

// A key in the row's text editor: Enter commits, Esc closes without
// storing, a refused character is taken out.
bool PeripheralSheet::TextEditorKey(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    const std::string text = Bytes(textEditor_->text());
    sheet::TextEditorEnter(context_, {page_, editedRow_}, text);
    CloseTextEditor();
    return true;
  }
  if (event->key() == Qt::Key_Escape) {
    CloseTextEditor();
    return true;
  }
  const QString typed = event->text();
  if (typed.size() != 1 || typed[0].unicode() < 32 || typed[0].unicode() == 127) return false;
  const std::string row = editedRow_ >= 1 && editedRow_ <= static_cast<int>(page_.rows.size())
                              ? page_.rows[static_cast<std::size_t>(editedRow_ - 1)].name
                              : std::string();
  const char character = Bytes(typed).front();
  return !sheet::TypedCharacterAccepted(context_.currentPageKey, row, character);
}

// The editor's text changed: the oscillator row stores what is typed at once.
void PeripheralSheet::TextEditorChanged() {
  if (filling_ || !textEditor_->isVisible() || textEditor_->isReadOnly()) return;
  const std::optional<std::string> shown =
      sheet::TextEditorChanged(context_, {page_, editedRow_}, Bytes(textEditor_->text()));
  if (!shown) return;
  const QSignalBlocker quiet(textEditor_);
  textEditor_->setText(Text(*shown));
}

// The editor closes (it lost the focus, or a key closed it): nothing is
// stored; what the oscillator row stored while typing stays.
void PeripheralSheet::CloseTextEditor() {
  editorOpen_ = false;
  filling_ = true;
  textEditor_->hide();
  tuningSlider_->hide();
  filling_ = false;
}

// The tuning slider came to rest: its value is stored and shown.
void PeripheralSheet::SliderChanged(int value) {
  const QSignalBlocker quiet(textEditor_);
  textEditor_->setText(Text(sheet::TuningSliderChanged(context_, value)));
}

// The thumb is dragged: the editor shows the value, nothing is stored.
void PeripheralSheet::SliderDragged(int position) {
  const QSignalBlocker quiet(textEditor_);
  textEditor_->setText(Text(sheet::TuningSliderText(position)));
}

// The row's choice button: opens the row's list over its value cell.
void PeripheralSheet::OpenChoiceList() {
  pinToggle_->hide();
  const int row = CurrentRow();
  if (row < 1 || row > static_cast<int>(page_.rows.size())) return;
  std::optional<sheet::ChoiceList> list =
      sheet::OpenChoiceList(context_, page_.rows[static_cast<std::size_t>(row - 1)].editorKey);
  if (!list) return;
  list_ = std::move(*list);
  editedRow_ = row;
  const QRect cell = ValueCellRect(row);
  choiceList_->setGeometry(cell.x(), cell.y(), cell.width() - controls::TwipsToPixels(kChoiceButtonWidth),
                           controls::TwipsToPixels(kListHeight));
  ShowChoiceList();
}

void PeripheralSheet::ShowChoiceList() {
  filling_ = true;
  choiceList_->clear();
  const int listPixels = choiceList_->viewport()->width();
  choiceList_->setColumnWidth(0, ColumnPixels(list_.column1Width, listPixels));
  choiceList_->setColumnWidth(1, ColumnPixels(list_.column2Width, listPixels));
  choiceList_->setColumnHidden(1, list_.column2Width == 0);
  choiceList_->setStyleSheet(list_.gridLines ? "QTreeWidget::item { border-bottom: 1px solid #d0d0d0; }" : "");
  for (const sheet::ChoiceItem& entry : list_.items) {
    auto* item = new QTreeWidgetItem({Text(entry.text), Text(entry.subItem)});
    if (list_.checkBoxes) {
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(0, entry.checked ? Qt::Checked : Qt::Unchecked);
    }
    choiceList_->addTopLevelItem(item);
  }
  choiceList_->setCurrentItem(nullptr);
  typed_.clear();
  choiceList_->show();
  choiceList_->raise();
  choiceList_->setFocus();
  filling_ = false;
}

// A click on an item of the choice list.
void PeripheralSheet::ChoiceItemClicked(QTreeWidgetItem* item) {
  if (filling_ || item == nullptr) return;
  const int position = choiceList_->indexOfTopLevelItem(item) + 1;
  if (sheet::ChoiceListClicked(context_, {page_, editedRow_}, list_, position) == sheet::ListAfter::Closes)
    CloseChoiceList();
}

// An item's check box was ticked or unticked.
void PeripheralSheet::ChoiceItemChanged(QTreeWidgetItem* item) {
  if (filling_ || item == nullptr || !list_.checkBoxes) return;
  const int position = choiceList_->indexOfTopLevelItem(item) + 1;
  if (position < 1 || position > static_cast<int>(list_.items.size())) return;
  const bool ticked = item->checkState(0) == Qt::Checked;
  if (list_.items[static_cast<std::size_t>(position - 1)].checked == ticked) return;
  sheet::ChoiceItemChecked(context_, list_, position, ticked);
  filling_ = true;
  item->setText(1, Text(list_.items[static_cast<std::size_t>(position - 1)].subItem));
  filling_ = false;
}

// Esc, Delete and Enter in the choice list; characters typed into a pin
// list; other keys move its selection.
bool PeripheralSheet::ChoiceListKey(QKeyEvent* event) {
  const bool pins = sheet::IsPinChoice({page_, editedRow_}, list_);
  sheet::ListKey key = sheet::ListKey::Other;
  switch (event->key()) {
    case Qt::Key_Escape: key = sheet::ListKey::Escape; break;
    case Qt::Key_Delete: key = sheet::ListKey::Delete; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: key = sheet::ListKey::Enter; break;
    case Qt::Key_Backspace:
      if (!pins) return false;
      if (typed_.isEmpty()) return true;
      typed_.chop(1);
      ShowTyped();
      return true;
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
      // Shift for a capital (and the other modifiers) moves nothing: the
      // text typed so far stays.
      return false;
    default: {
      const QString text = event->text();
      const bool printable = text.size() == 1 && text[0].unicode() >= 32 && text[0].unicode() != 127;
      if (printable && pins && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        typed_ += text;
        ShowTyped();
        return true;
      }
      // A key that moves the selection: the item it selects is what Enter takes.
      if (!typed_.isEmpty()) {
        typed_.clear();
        ShowTyped();
      }
      return false;
    }
  }
  if (key == sheet::ListKey::Enter && !typed_.isEmpty()) {
    // A refusal's message takes the focus for a moment: the list stays open.
    refusing_ = true;
    const sheet::ListAfter after = sheet::ChoiceListTypedEnter(context_, {page_, editedRow_}, list_, Bytes(typed_));
    refusing_ = false;
    if (after == sheet::ListAfter::Closes) {
      CloseChoiceList();
    } else if (choiceList_->isVisible()) {
      choiceList_->setFocus();
    }
    return true;
  }
  const int selected = SelectedPosition(choiceList_);
  if (sheet::ChoiceListKey(context_, {page_, editedRow_}, Title(), list_, selected, key) == sheet::ListAfter::Closes)
    CloseChoiceList();
  return true;
}

// The text typed so far heads the list, over its items, and the first item
// it begins is selected; with nothing typed the list has no head.
void PeripheralSheet::ShowTyped() {
  choiceList_->setHeaderLabels({typed_, QString()});
  choiceList_->setHeaderHidden(typed_.isEmpty());
  if (typed_.isEmpty()) return;
  const int begun = sheet::FindTypedChoice(list_, Bytes(typed_)).begun;
  filling_ = true;
  if (begun > 0) {
    QTreeWidgetItem* item = choiceList_->topLevelItem(begun - 1);
    choiceList_->setCurrentItem(item);
    choiceList_->scrollToItem(item);
  } else {
    choiceList_->clearSelection();
    choiceList_->setCurrentItem(nullptr);
  }
  filling_ = false;
}

void PeripheralSheet::CloseChoiceList() {
  filling_ = true;
  choiceList_->hide();
  filling_ = false;
  DropTyped();
}

void PeripheralSheet::DropTyped() {
  if (typed_.isEmpty()) return;
  typed_.clear();
  ShowTyped();
}

// A press on the pin toggle: the pin changes direction and the toggle shows it.
void PeripheralSheet::PinTogglePressed() {
  sheet::PressPinToggle(context_, Bytes(pinToggle_->text()));
  editorOpen_ = false;
  RowRightClicked(editedRow_);
}

}  // namespace veldrano::ui
