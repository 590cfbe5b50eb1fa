#pragma once
// The assembler's error and warning boxes as modal Qt message boxes.
#include "halvoren/run/message_boxes.h"

namespace halvoren::gui {

class QtMessageBoxes : public MessageBoxes {
 public:
  void ShowErrorBox(const std::string& text) override;
  void ShowWarningBox(const std::string& text) override;
};

}  // namespace halvoren::gui
