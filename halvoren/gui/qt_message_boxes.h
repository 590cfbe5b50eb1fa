#pragma once
// The assembler's error and warning boxes as modal Qt message boxes.
#include <QWidget>

#include "message_boxes.h"

namespace halvoren::gui {

class QtMessageBoxes : public MessageBoxes {
 public:
  void ShowErrorBox(const std::string& text) override;
  void ShowWarningBox(const std::string& text) override;
  // The window the boxes stand over (none: centred on the screen).
  void SetOwner(QWidget* owner) { owner_ = owner; }

 private:
  QWidget* owner_ = nullptr;
};

}  // namespace halvoren::gui
