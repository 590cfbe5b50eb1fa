// The configuration words under the general page, their option list and the
// overlay buttons of button rows.
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>

#include "veldrano/base/runtime_text.h"
#include "veldrano/sheet/page_builder.h"
#include "veldrano/sheet/pages/config_words.h"
#include "veldrano/ui/controls/twips.h"
#include "veldrano/ui/editors/windows_1252.h"
#include "veldrano/ui/sheet/peripheral_sheet.h"

#include <algorithm>
#include <limits>

namespace veldrano::ui {

namespace {

constexpr int kWordColumn = 3;   // the word and field indexes, beyond the visible columns
constexpr int kFieldColumn = 4;
constexpr int kKeyEnter = 13;    // key codes as LastListKey keeps them
constexpr int kKeyEscape = 27;
constexpr int kKeyUp = 38;
constexpr int kKeyDown = 40;

QString Text(const std::string& text) { return editors::DecodeWindows1252(text); }
std::string Bytes(const QString& text) { return editors::EncodeWindows1252(text); }

int KeyCode(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return kKeyEnter;
    case Qt::Key_Escape: return kKeyEscape;
    case Qt::Key_Up: return kKeyUp;
    case Qt::Key_Down: return kKeyDown;
    default: return event.key();
  }
}

int Cell(const QTableWidget& grid, int row, int column) {
  const QTableWidgetItem* item = grid.item(row, column);
  return item == nullptr ? -1 : item->text().toInt();
}

// The 0-based position of the selected option; -1 for none.
int SelectedOption(const QListWidget& list) {
  const QList<QListWidgetItem*> selected = list.selectedItems();
  return selected.isEmpty() ? -1 : list.row(selected.front());
}

}  // namespace

void PeripheralSheet::FillConfigGrid() {
  CloseConfigList();
  const std::vector<sheet::ConfigGridRow> rows = sheet::ConfigGridRows(context_.model.device.ConfigBitTable);
  configGrid_->clearContents();
  configGrid_->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < configGrid_->rowCount(); ++r) {
    const sheet::ConfigGridRow& row = rows[static_cast<std::size_t>(r)];
    const QString texts[] = {Text(row.address), Text(row.category), Text(row.setting),
                             row.word < 0 ? QString() : QString::number(row.word),
                             row.field < 0 ? QString() : QString::number(row.field)};
    for (int c = 0; c < 5; ++c) {
      auto* item = new QTableWidgetItem(texts[c]);
      if (c == 1 || c == 2) item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      configGrid_->setItem(r, c, item);
    }
  }
  // All rows show up to the height of a long list, which scrolls.
  const double rowHeight = controls::PixelsToTwips(configGrid_->verticalHeader()->defaultSectionSize());
  const int longList = controls::TwipsToPixels(sheet::ConfigGridHeight(std::numeric_limits<int>::max(), rowHeight));
  int whole = configGrid_->horizontalHeader()->sizeHint().height() + 2 * configGrid_->frameWidth();
  for (int r = 0; r < configGrid_->rowCount(); ++r) whole += configGrid_->rowHeight(r);
  configGrid_->setFixedHeight(std::min(whole, longList));
}

// The columns take a sixth, a third and a half of the width.
void PeripheralSheet::PlaceConfigGrid() {
  const bool general = context_.currentPageKey == sheet::kGeneralPageKey;
  configGrid_->setVisible(general);
  if (!general) return;
  const double w = width();
  // What the categories take beyond their third comes off the settings' half.
  const int third = static_cast<int>(controls::RoundEven(w / 3));
  const int categories = ShareOrText(*configGrid_, 1, 1.0 / 3, width());
  configGrid_->setColumnWidth(0, static_cast<int>(controls::RoundEven(w / 6)));
  configGrid_->setColumnWidth(1, categories);
  configGrid_->setColumnWidth(2, static_cast<int>(controls::RoundEven(w / 2)) - (categories - third));
}

void PeripheralSheet::ConfigRowClicked(int row) {
  if (row < 1 || row > configGrid_->rowCount()) return;
  const int r = row - 1;
  configGrid_->setCurrentCell(r, 0);
  const QTableWidgetItem* category = configGrid_->item(r, 1);
  const QTableWidgetItem* setting = configGrid_->item(r, 2);
  rowName_->setText(category ? category->text() : QString());
  rowDescription_->setText(setting ? setting->text() : QString());
  if (category == nullptr || category->text().isEmpty()) return;
  if (configListOpen_) {
    CloseConfigList();
    return;
  }
  configListOpen_ = true;
  const QRect cell = configGrid_->visualRect(configGrid_->model()->index(r, 0));
  const QPoint top = configGrid_->viewport()->mapTo(this, QPoint(0, cell.top()));
  const int left = configGrid_->mapTo(this, QPoint(0, 0)).x() + configGrid_->frameWidth() +
                   configGrid_->columnWidth(0) + configGrid_->columnWidth(1);
  configList_->setGeometry(left, top.y(), configGrid_->columnWidth(2),
                           (height() - rowDescription_->height()) / 5);
  filling_ = true;
  configList_->clear();
  for (const std::string& text :
       sheet::ConfigSettingTexts(context_.model.device.ConfigBitTable, Cell(*configGrid_, r, kWordColumn),
                                 Cell(*configGrid_, r, kFieldColumn)))
    configList_->addItem(Text(text));
  configList_->setCurrentRow(-1);
  filling_ = false;
  configList_->show();
  configList_->raise();
  configList_->setFocus();
}

bool PeripheralSheet::ConfigListKey(QKeyEvent* event) {
  if (configKeyInList_) return false;
  lastListKey_ = KeyCode(*event);
  if (lastListKey_ == kKeyEnter) {
    CommitConfigChoice();
    return true;
  }
  if (lastListKey_ == kKeyEscape) {
    CloseConfigList();
    return true;
  }
  // The list handles the key; a selection that the key moved is the list's click.
  const int before = SelectedOption(*configList_);
  configKeyInList_ = true;
  QApplication::sendEvent(configList_, event);
  configKeyInList_ = false;
  if (SelectedOption(*configList_) != before) ConfigListClicked();
  return true;
}

// A click in the option list commits the option, but not while the Up and
// Down keys move the selection.
void PeripheralSheet::ConfigListClicked() {
  if (configList_->isHidden() || !sheet::ConfigListClickCommits(lastListKey_)) return;
  CommitConfigChoice();
}

// The selected option goes into the field's choice and its Setting cell. No
// selected option stores nothing.
void PeripheralSheet::CommitConfigChoice() {
  const int r = configGrid_->currentRow();
  const int position = SelectedOption(*configList_);
  if (r >= 0 && position >= 0) {
    const QString text = configList_->item(position)->text();
    sheet::ChooseConfigSetting(context_.model.device.ConfigBitTable, Cell(*configGrid_, r, kWordColumn),
                               Cell(*configGrid_, r, kFieldColumn), position, Bytes(text));
    if (QTableWidgetItem* setting = configGrid_->item(r, 2)) setting->setText(text);
  }
  CloseConfigList();
}

void PeripheralSheet::CloseConfigList() {
  filling_ = true;
  configList_->hide();
  filling_ = false;
  configListOpen_ = false;
}

// The pointer over the option list: the option under it, whole, in the
// description line.
void PeripheralSheet::ConfigListPointer(const QPoint& position) {
  if (QApplication::mouseButtons() != Qt::NoButton) return;
  const QListWidgetItem* item = configList_->itemAt(position);
  rowDescription_->setText(item ? item->text() : QString());
}

void PeripheralSheet::OverlayButtonClicked(int row) {
  if (row < 1 || row > grid_->rowCount()) return;
  const std::string& key = context_.currentPageKey;
  if (key == "keypad") {
    if (services_.showKeypadWindow) services_.showKeypadWindow();
    Activated();  // docks the window that was just shown
  } else if (key == "comparator" || key == "adc") {
    if (services_.showPeripheralPicture) services_.showPeripheralPicture(vb::LCase(vb::Trim(Title())));
  }
  emit ButtonRowPressed(row);
}

}  // namespace veldrano::ui
