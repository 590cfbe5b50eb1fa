#pragma once
// The message box of the core as a modal Qt message box.
#include "veldrano/base/message_box.h"

class QWidget;

namespace veldrano::ui {

class QtMessageBox final : public MessageBox {
 public:
  // `defaultTitle` is shown when a box has no title of its own.
  QtMessageBox(QWidget* parent, std::string defaultTitle) : parent_(parent), defaultTitle_(std::move(defaultTitle)) {}
  using MessageBox::Show;
  MessageAnswer Show(const std::string& text, const std::string& title, MessageIcon icon,
                     MessageButtons buttons) override;

 private:
  QWidget* parent_;
  std::string defaultTitle_;
};

}  // namespace veldrano::ui
