#pragma once
// ColorPicker: a button showing a colour; a click offers the colour dialog
// and a colour chosen there is reported by ColorChosen.
#include <QPushButton>
#include <cstdint>

namespace veldrano::editors {

class ColorPicker : public QPushButton {
  Q_OBJECT
 public:
  explicit ColorPicker(QWidget* parent = nullptr);

  // Red + 256 green + 65536 blue.
  int32_t Value() const { return value_; }
  // Shows a colour; reports nothing.
  void SetValue(int32_t value);
  // The user's choice: shows it and reports it.
  void Choose(int32_t value);

 signals:
  void ColorChosen(int32_t value);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void AskForColor();
  int32_t value_ = 0;
};

}  // namespace veldrano::editors
