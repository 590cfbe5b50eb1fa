#pragma once
// A framed group of radio buttons chosen by item number.
#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

namespace halvoren::gui {

class RadioGroup : public QGroupBox {
 public:
  RadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);

  int ItemIndex() const { return buttons_->checkedId(); }
  // An item number outside the list leaves the choice unchanged.
  void SetItemIndex(int item);
  int Count() const { return static_cast<int>(buttons_->buttons().size()); }
  QAbstractButton* Item(int item) const { return buttons_->button(item); }

 private:
  QButtonGroup* buttons_;
};

}  // namespace halvoren::gui
