#pragma once
// The number converter, a fixed-size tool window whose hexadecimal,
// binary, character and decimal boxes show one value and follow each other
// as the user types.
#include <QWidget>
#include <array>
#include <string>

#include "veldrano/base/message_box.h"
#include "veldrano/ui/tools/number_converter.h"

class QLabel;
class QLineEdit;
class QMdiArea;

namespace veldrano::editors {
class ToolWindowFrame;
}

namespace veldrano::tools {

class ConverterWindow : public QWidget, private ConverterBoxes {
  Q_OBJECT
 public:
  explicit ConverterWindow(MessageBox& messages, QWidget* parent = nullptr);
  ~ConverterWindow() override;

  // The box limits and the fixed size, once the window has its host.
  void Load();

  editors::ToolWindowFrame* Frame() const { return frame_; }
  QLineEdit* Box(ConverterBox box) const { return boxes_[Index(box)]; }
  QLabel* BoxLabel(ConverterBox box) const { return labels_[Index(box)]; }
  const NumberConverter& Converter() const { return converter_; }
  // The window is closing and waits for its deletion.
  bool Unloaded() const { return unloaded_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static std::size_t Index(ConverterBox box) { return static_cast<std::size_t>(box); }
  int BoxIndex(QObject* widget) const;
  // ConverterBoxes
  std::string Text(ConverterBox box) const override;
  void Write(ConverterBox box, const std::string& text) override;

  NumberConverter converter_;
  editors::ToolWindowFrame* frame_ = nullptr;
  std::array<QLineEdit*, kConverterBoxCount> boxes_{};
  std::array<QLabel*, kConverterBoxCount> labels_{};
  bool unloaded_ = false;
  bool clickEntered_ = false;  // the focus came with a click not yet released
};

// The left panel's "Converter" link: loads the area's converter when it has
// none, sets the link's size (which the window's fixed size replaces), shows
// it and brings it to the front.
ConverterWindow* ShowNumberConverter(QMdiArea& area, MessageBox& messages);

}  // namespace veldrano::tools
