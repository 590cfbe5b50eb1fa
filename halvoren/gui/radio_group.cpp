/*
 * Builds a column of radio buttons whose ids in the button group are their positions in the item
 * list, so a choice is set and read back by item number.
 */
#include "radio_group.h"

#include <QRadioButton>
#include <QVBoxLayout>

namespace halvoren::gui {

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), buttons_(new QButtonGroup(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 2, 6, 2);
  layout->setSpacing(0);
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i], this);
    buttons_->addButton(button, i);
    layout->addWidget(button);
  }
  // Item 0 starts checked; with an empty list no button has that id and nothing is checked.
  SetItemIndex(0);
}

void RadioGroup::SetItemIndex(int item) {
  if (QAbstractButton* button = buttons_->button(item)) button->setChecked(true);
}

}  // namespace halvoren::gui
