#pragma once
// cFlatControl: gives one existing combo box or text box a flat look. It
// watches the control's events and, after the control has painted itself,
// draws thin frames and a flat drop-down button over its border; the frame
// and button take the highlight colour while the pointer is over the
// control, while it has the focus and while its list is open.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "veldrano/ui/controls/pixel_draw.h"
#include "veldrano/ui/controls/ole_color.h"

class QComboBox;

namespace veldrano::controls {

// The failure of Attach for an object that is no control.
struct FlatControlError : std::runtime_error {
  FlatControlError(int32_t number, std::string source, const std::string& description)
      : std::runtime_error(description), Number(number), Source(std::move(source)) {}
  int32_t Number;
  std::string Source;
};

// Drawing states: 1 normal, 2 lit (hot or focused, list closed), 4 list dropped down.
struct FrameLook {
  int state;
  OleColor colour1;  // left and top edges
  OleColor colour2;  // right and bottom edges
  bool operator==(const FrameLook&) const = default;
};
FrameLook PaintStateLook(bool lit, bool pressed, int flatStyle);

OleColor MixColors(OleColor a, OleColor b, int weight);
OleColor HotButtonColor();
OleColor PressedButtonColor();

class cFlatControl : public QObject {
  Q_OBJECT

 public:
  explicit cFlatControl(QObject* parent = nullptr);
  ~cFlatControl() override;

  int32_t FlatStyle() const { return FlatStyle_; }
  void SetFlatStyle(int32_t eStyle) { FlatStyle_ = eStyle; }
  // Attaches to a combo box (QComboBox) or a text box (QLineEdit); any other
  // widget is taken as a text-box-like control. Throws FlatControlError for none.
  void Attach(QWidget* objthis);
  bool DroppedDown() const;

  static QString Description(const QString& member);

  bool Hovering() const { return hovering_; }
  QWidget* AttachedWindow() const { return attached_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void HookControl(QWidget* window);
  void UnhookControl();
  bool FocusOnControl() const;
  void Repaint();
  void DrawFrame(QPainter& dc, const FrameLook& look);
  void DrawEditFrame(QPainter& dc, const FrameLook& look);
  void DrawComboFrame(QPainter& dc, const FrameLook& look);
  bool HasLeftButton() const;
  int ButtonWidth() const;

  QPointer<QWidget> attached_;
  QPointer<QWidget> edit_;
  QPointer<QWidget> notification_;  // the combo's list window
  QPointer<QWidget> container_;     // where a text box's frame is painted
  bool hooked_ = false;
  bool hovering_ = false;
  bool isCombo_ = false;
  bool isTextBox_ = false;
  int32_t FlatStyle_ = 1;
};

}  // namespace veldrano::controls
