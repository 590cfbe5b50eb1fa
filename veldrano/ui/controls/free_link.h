#pragma once
// FreeLink: one line of text shown as a link. While the pointer is over it the
// text takes an active font, colour and background; a click raises Click and
// then hands HyperLink (when set) to the desktop to open.
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "veldrano/ui/controls/mouse_args.h"
#include "veldrano/ui/controls/ole_color.h"

class QLabel;
class QTimer;

namespace veldrano::controls {

class FreeLink : public QWidget {
  Q_OBJECT

 public:
  explicit FreeLink(const QString& name, QWidget* parent = nullptr);

  OleColor BackColor() const { return BackColor_; }
  void SetBackColor(OleColor value);
  OleColor ForeColor() const { return ForeColor_; }
  void SetForeColor(OleColor value);
  bool Enabled() const;
  void SetEnabled(bool value);
  QFont Font() const { return Font_; }
  void SetFont(const QFont& value);
  int16_t BorderStyle() const { return BorderStyle_; }
  void SetBorderStyle(int32_t value);
  void Refresh();
  bool AutoSize() const { return AutoSize_; }
  void SetAutoSize(bool value);
  bool WordWrap() const;
  void SetWordWrap(bool value);
  QString Caption() const { return Caption_; }
  void SetCaption(const QString& value);
  QString HyperLink() const { return HyperLink_; }
  void SetHyperLink(const QString& value);
  QPixmap MouseIcon() const { return MouseIcon_; }
  void SetMouseIcon(const QPixmap& value);
  int16_t MousePointer() const { return MousePointer_; }
  void SetMousePointer(int32_t value);
  bool UseMnemonic() const { return UseMnemonic_; }
  void SetUseMnemonic(bool value);
  QFont FontActive() const { return FontActive_; }
  void SetFontActive(const QFont& value);
  OleColor ForeColorActive() const { return ForeColorActive_; }
  void SetForeColorActive(OleColor value);
  int16_t Appearance() const { return Appearance_; }
  void SetAppearance(int32_t value);
  int16_t Alignment() const { return Alignment_; }
  void SetAlignment(int32_t value);
  // Hands HyperLink to the desktop; nothing when it is empty.
  void OpenURL();
  OleColor BackColorActive() const { return BackColorActive_; }
  void SetBackColorActive(OleColor value);

  // The published description of a member or event ("" for an unknown name).
  static QString Description(const QString& member);

  // Whether the active look is shown.
  bool Active() const { return active_; }
  QLabel* Label() const { return captionLabel_; }
  // Replaces the desktop's opener (tests, hosts that open links themselves).
  void SetUrlOpener(std::function<void(const QString&)> opener) { opener_ = std::move(opener); }

 signals:
  void Click();
  void DblClick();
  void MouseDown(veldrano::controls::MouseArgs args);
  void MouseMove(veldrano::controls::MouseArgs args);
  void MouseUp(veldrano::controls::MouseArgs args);
  void PropertyChanged(const QString& name);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Activate();
  void Deactivate();
  // The cursor over the control, edges included (the hover timer's leave test).
  bool CursorInside() const;
  void FitToLabel();
  void ShowBackground(OleColor color);
  void ShowTextColor(OleColor color);
  void ShowCaption();
  void ShowLabelFont(const QFont& font);

  QLabel* captionLabel_;
  OleColor BackColor_ = kButtonFace;
  OleColor ForeColor_ = kWindowText;
  QFont Font_;
  QString HyperLink_;
  QFont FontActive_;
  OleColor ForeColorActive_ = 255;
  OleColor BackColorActive_ = kButtonFace;
  bool Fitting_ = false;

  int16_t BorderStyle_ = 0;
  bool AutoSize_ = false;
  QString Caption_;
  QPixmap MouseIcon_;
  int16_t MousePointer_ = 0;
  bool UseMnemonic_ = true;
  int16_t Appearance_ = 1;
  int16_t Alignment_ = 0;

  bool active_ = false;
  QTimer* hoverTimer_ = nullptr;  // runs while the active look shows
  bool pressed_ = false;
  std::function<void(const QString&)> opener_;
};

}  // namespace veldrano::controls
