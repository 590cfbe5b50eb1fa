#pragma once
// The toolbar strip of the editor windows: the caption strip, five
// buttons and the list box beside them, laid out in twips.
#include <QComboBox>
#include <QWidget>
#include <array>

#include "veldrano/ui/controls/x_frame.h"
#include "veldrano/ui/editors/tool_window_frame.h"

namespace veldrano::editors {

inline constexpr int kToolbarButtonCount = 5;
// Height of a toolbar button: the collapsed height of an xFrameMod.
inline constexpr int kToolbarButtonTwips = 350;

class EditorToolbar : public QWidget {
  Q_OBJECT
 public:
  // `lastCaption` is button 4's ("Interrupt" or "Basic"); `body` the window.
  EditorToolbar(const QString& lastCaption, bool copyAllColorsToLast, QWidget* body, QWidget* parent);

  ToolWindowFrame* frame = nullptr;
  std::array<controls::xFrameMod*, kToolbarButtonCount> buttons{};
  QComboBox* handlerList = nullptr;

  // (button 0 height + 50) x 2, in twips.
  static int StripHeightTwips() { return (kToolbarButtonTwips + 50) * 2; }
  // The toolbar strip layout; the window places its editor itself.
  void Layout();
  void SetBackColor(const QColor& color);

 signals:
  void ButtonClicked(int index);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool copyAllColors_;
};

}  // namespace veldrano::editors
