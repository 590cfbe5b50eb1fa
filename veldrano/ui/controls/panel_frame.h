#pragma once
// The collapsible panel family: a painted header strip (caption, picture,
// expand and pin buttons) above a body that holds the host's controls.
// xFrame and xFrameMod (x_frame.h) are its two members.
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include "veldrano/ui/controls/mouse_args.h"
#include "veldrano/ui/controls/ole_color.h"
#include "veldrano/ui/controls/panel_palette.h"

namespace veldrano::controls {

class PanelHeader;

class PanelFrame : public QWidget {
  Q_OBJECT

 public:
  ~PanelFrame() override;

  PanelKind Kind() const { return kind_; }

  // Properties (colours as OLE colours, sizes in twips).
  OleColor BackColor() const { return backColor_; }
  void SetBackColor(OleColor value);
  OleColor BorderColor() const { return BorderColor_; }
  void SetBorderColor(OleColor value);
  bool Button() const { return Button_; }
  void SetButton(bool value);
  OleColor ButtonColor() const { return ButtonColor_; }
  void SetButtonColor(OleColor value);
  OleColor ButtonHighlightColor() const { return ButtonHighlightColor_; }
  void SetButtonHighlightColor(OleColor value);
  bool ButtonPin() const { return ButtonPin_; }
  void SetButtonPin(bool value);
  QString Caption() const { return Caption_; }
  void SetCaption(const QString& value);
  int ColorScheme() const { return ColorScheme_; }
  void SetColorScheme(int value);
  bool DisplayPicture() const { return DisplayPicture_; }
  void SetDisplayPicture(bool value);
  bool Enabled() const { return !testAttribute(Qt::WA_ForceDisabled); }
  void SetEnabled(bool value);
  bool EnableGradient() const { return EnableGradient_; }
  void SetEnableGradient(bool value);
  bool Expanded() const { return Expanded_; }
  void SetExpanded(bool value);
  QFont Font() const;
  void SetFont(const QFont& value);
  OleColor ForeColor() const { return textColor_; }
  void SetForeColor(OleColor value);
  bool FramePinned() const { return FramePinned_; }
  void SetFramePinned(bool value);
  OleColor GradientBottom() const { return GradientBottom_; }
  void SetGradientBottom(OleColor value);
  OleColor GradientTop() const { return GradientTop_; }
  void SetGradientTop(OleColor value);
  OleColor HeaderGradientBottom() const { return HeaderGradientBottom_; }
  void SetHeaderGradientBottom(OleColor value);
  OleColor HeaderGradientTop() const { return HeaderGradientTop_; }
  void SetHeaderGradientTop(OleColor value);
  QPixmap Picture() const { return picture_; }
  void SetPicture(const QPixmap& value);

  // The host's size and position, in twips.
  double Height() const { return heightTwips_; }
  void SetHeight(double twips);
  double Width() const { return PixelsToTwips(width()); }
  void SetWidth(double twips);
  void Move(double left, double top, double width, double height);

  // State that painting and the hosts read.
  int FullHeight() const { return FullHeight_; }
  OleColor CurrentButtonColor() const { return CurrentButtonColor_; }
  bool HotExpand() const { return HotExpand_; }
  bool HotPin() const { return HotPin_; }
  bool HeaderPressed() const { return HeaderPressed_; }
  bool HeaderValid() const { return HeaderValid_; }
  // The collapsed height and the header strip's height, in twips.
  int CollapsedHeight() const;
  int HeaderHeight() const;
  // The strip as a widget (tests and hosts that need its geometry).
  QWidget* HeaderStrip() const;
  // The strip's drawing as header painting made it.
  const QImage& HeaderImage() const { return headerImage_; }

  // Sets the eight scheme colours from ColorScheme (or the disabled palette).
  void ApplyColorScheme();

 signals:
  void Click();
  void DblClick();
  void MouseDown(veldrano::controls::MouseArgs args);
  void MouseMove(veldrano::controls::MouseArgs args);
  void MouseUp(veldrano::controls::MouseArgs args);
  // The host's stored copy of the named property is out of date.
  void PropertyChanged(const QString& name);

 protected:
  PanelFrame(PanelKind kind, const QString& name, QWidget* parent);

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  friend class PanelHeader;

  void CreateChildren();
  void ResizeHandling();
  void BodyPainting();
  void HeaderPainting();
  void RenderHeader();
  void DropBodyGradient();
  void ApplyHeight(double twips);
  void SetScheme(int scheme);

  // Calls from the header strip.
  void HeaderMouseMove(const QMouseEvent* event);
  void HeaderMouseDown(const QMouseEvent* event);
  void HeaderMouseUp(const QMouseEvent* event);
  void HeaderClick();
  void HeaderHover(bool over);
  void HoverTick();

  PanelKind kind_;
  PanelHeader* header_ = nullptr;
  bool ChildrenCreated_ = false;

  OleColor backColor_;
  OleColor BorderColor_ = 0xCF9365;
  bool Button_ = false;
  OleColor ButtonColor_ = 0xBB6132;
  OleColor ButtonHighlightColor_ = 0xFFFFFF;
  bool ButtonPin_ = false;
  QString Caption_;
  int ColorScheme_ = 1;
  bool DisplayPicture_ = false;
  bool EnableGradient_ = false;
  bool Expanded_ = true;
  OleColor textColor_ = 0xFFFFFF;
  bool FramePinned_ = false;
  OleColor GradientBottom_ = 0xEBC2A5;
  OleColor GradientTop_ = 0xFFFFFF;
  OleColor HeaderGradientBottom_ = 0xC06E40;
  OleColor HeaderGradientTop_ = 0xF8E9DE;
  QPixmap picture_;

  QFont headerFont_;
  bool FontBold_ = false;
  bool FontItalic_ = false;
  bool FontStrikethru_ = false;
  bool FontUnderline_ = false;
  double FontSize_ = 8;

  bool HeaderValid_ = false;
  bool HotExpand_ = false;
  bool HotPin_ = false;
  OleColor CurrentButtonColor_ = 0xBB6132;
  bool BodyGradientValid_ = false;
  QImage bodyGradient_;
  int FullHeight_ = 0;
  bool HeaderPressed_ = false;
  bool hoverTimerOn_ = false;   // starts with the first move over the header
  bool pointerOverHeader_ = false;
  bool headerPressInside_ = false;

  double heightTwips_ = 0;
  QSize handledSize_;
  QImage headerImage_;
};

}  // namespace veldrano::controls
