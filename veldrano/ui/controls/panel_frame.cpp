#include "veldrano/ui/controls/panel_frame.h"

#include <QMouseEvent>

#include "veldrano/ui/controls/font_substitutes.h"
#include "veldrano/ui/controls/panel_header.h"
#include "veldrano/ui/controls/twips.h"

namespace veldrano::controls {

namespace {
constexpr int kPinZoneLeft = 450;   // the pin zone runs from W - 450 ...
constexpr int kPinZoneRight = 300;  // ... to W - 300 twips, both included
}  // namespace

PanelFrame::PanelFrame(PanelKind kind, const QString& name, QWidget* parent)
    : QWidget(parent),
      kind_(kind),
      backColor_(kind == PanelKind::Frame ? kButtonFace : 0xC0C0C0),
      Caption_(name) {
  setObjectName(name);
  setMouseTracking(true);
  headerFont_ = MakeFont("MS Sans Serif", 8);
  CreateChildren();
  heightTwips_ = PixelsToTwips(height());
}

PanelFrame::~PanelFrame() = default;

int PanelFrame::CollapsedHeight() const { return kind_ == PanelKind::Frame ? 315 : 350; }
int PanelFrame::HeaderHeight() const { return kind_ == PanelKind::Frame ? 300 : 350; }
QWidget* PanelFrame::HeaderStrip() const { return header_; }

void PanelFrame::CreateChildren() {
  if (ChildrenCreated_) return;
  ChildrenCreated_ = true;
  header_ = new PanelHeader(this);
  header_->show();
}

// ---- size ----

void PanelFrame::ApplyHeight(double twips) {
  heightTwips_ = twips;
  resize(width(), TwipsToPixels(twips));
  ResizeHandling();
}

void PanelFrame::SetHeight(double twips) { ApplyHeight(twips); }

void PanelFrame::SetWidth(double twips) {
  resize(TwipsToPixels(twips), height());
  ResizeHandling();
}

void PanelFrame::Move(double left, double top, double width, double height) {
  heightTwips_ = height;
  move(TwipsToPixels(left), TwipsToPixels(top));
  resize(TwipsToPixels(width), TwipsToPixels(height));
  ResizeHandling();
}

void PanelFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A size set in pixels from outside replaces the height kept in twips.
  if (height() != TwipsToPixels(heightTwips_)) heightTwips_ = PixelsToTwips(height());
  if (size() != handledSize_) ResizeHandling();
}

void PanelFrame::ResizeHandling() {
  handledSize_ = size();
  CreateChildren();
  header_->setGeometry(1, 1, std::max(0, width() - 2), TwipsToPixels(HeaderHeight()));
  header_->raise();
  HeaderValid_ = false;
  HeaderPainting();
  if (EnableGradient_) BodyGradientValid_ = false;
  if (heightTwips_ != CollapsedHeight()) FullHeight_ = static_cast<int>(RoundEven(heightTwips_));
}

// ---- properties ----

void PanelFrame::SetBackColor(OleColor value) {
  backColor_ = value;
  emit PropertyChanged("BackColor");
  BodyPainting();
}

void PanelFrame::SetBorderColor(OleColor value) {
  BorderColor_ = value;
  emit PropertyChanged("BorderColor");
  BodyPainting();
}

void PanelFrame::SetButton(bool value) {
  Button_ = value;
  emit PropertyChanged("Button");
  BodyPainting();
}

void PanelFrame::SetButtonColor(OleColor value) {
  ButtonColor_ = value;
  emit PropertyChanged("ButtonColor");
  BodyPainting();
}

void PanelFrame::SetButtonHighlightColor(OleColor value) {
  ButtonHighlightColor_ = value;
  emit PropertyChanged("ButtonHighlightColor");
  BodyPainting();
}

void PanelFrame::SetButtonPin(bool value) {
  ButtonPin_ = value;
  emit PropertyChanged("ButtonPin");
  BodyPainting();
}

void PanelFrame::SetCaption(const QString& value) {
  Caption_ = value;
  emit PropertyChanged("Caption");
  BodyPainting();
}

void PanelFrame::SetColorScheme(int value) {
  ColorScheme_ = value;
  ApplyColorScheme();
  if (EnableGradient_) DropBodyGradient();
  BodyPainting();
}

void PanelFrame::SetDisplayPicture(bool value) {
  DisplayPicture_ = value;
  emit PropertyChanged("DisplayPicture");
  ResizeHandling();
}

void PanelFrame::SetEnabled(bool value) {
  setEnabled(value);
  emit PropertyChanged("Enabled");
  for (QObject* child : children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget && widget != header_) widget->setEnabled(value);
  }
  ApplyColorScheme();
  if (EnableGradient_) DropBodyGradient();
  BodyPainting();
}

void PanelFrame::SetEnableGradient(bool value) {
  EnableGradient_ = value;
  emit PropertyChanged("EnableGradient");
  if (!value) DropBodyGradient();
  ApplyColorScheme();
  BodyPainting();
}

void PanelFrame::SetExpanded(bool value) {
  Expanded_ = value;
  emit PropertyChanged("Expanded");
  if (!FramePinned_) ApplyHeight(value ? FullHeight_ : CollapsedHeight());
  HeaderValid_ = false;
  HeaderPainting();
}

QFont PanelFrame::Font() const { return headerFont_; }

void PanelFrame::SetFont(const QFont& value) {
  headerFont_ = value;
  headerFont_.setFamily(SubstituteFace(value.family()));
  FontBold_ = value.bold();
  FontItalic_ = value.italic();
  FontSize_ = value.pointSizeF();
  FontStrikethru_ = value.strikeOut();
  FontUnderline_ = value.underline();
  ResizeHandling();
  emit PropertyChanged("Font");
}

void PanelFrame::SetForeColor(OleColor value) {
  textColor_ = value;
  emit PropertyChanged("ForeColor");
}

void PanelFrame::SetFramePinned(bool value) {
  FramePinned_ = value;
  emit PropertyChanged("FramePinned");
  BodyPainting();
}

void PanelFrame::SetGradientBottom(OleColor value) {
  GradientBottom_ = value;
  emit PropertyChanged("GradientBottom");
  if (EnableGradient_) DropBodyGradient();
  BodyPainting();
}

void PanelFrame::SetGradientTop(OleColor value) {
  GradientTop_ = value;
  emit PropertyChanged("GradientTop");
  if (EnableGradient_) DropBodyGradient();
  BodyPainting();
}

void PanelFrame::SetHeaderGradientBottom(OleColor value) {
  HeaderGradientBottom_ = value;
  emit PropertyChanged("HeaderGradientBottom");
  HeaderValid_ = false;
  HeaderPainting();
}

void PanelFrame::SetHeaderGradientTop(OleColor value) {
  HeaderGradientTop_ = value;
  emit PropertyChanged("HeaderGradientTop");
  HeaderValid_ = false;
  HeaderPainting();
}

void PanelFrame::SetPicture(const QPixmap& value) {
  picture_ = value;
  emit PropertyChanged("Picture");
  DisplayPicture_ = true;
  ResizeHandling();
  HeaderValid_ = false;
  HeaderPainting();
}

void PanelFrame::DropBodyGradient() {
  BodyGradientValid_ = false;
  bodyGradient_ = QImage();
}

void PanelFrame::ApplyColorScheme() {
  if (const auto colors = SchemeColors(kind_, ColorScheme_, Enabled())) {
    ButtonColor_ = colors->ButtonColor;
    ButtonHighlightColor_ = colors->ButtonHighlightColor;
    BorderColor_ = colors->BorderColor;
    textColor_ = colors->ForeColor;
    GradientBottom_ = colors->GradientBottom;
    GradientTop_ = colors->GradientTop;
    HeaderGradientBottom_ = colors->HeaderGradientBottom;
    HeaderGradientTop_ = colors->HeaderGradientTop;
  }
  CurrentButtonColor_ = ButtonColor_;
}

// ---- header mouse ----

void PanelFrame::HeaderMouseMove(const QMouseEvent* event) {
  pointerOverHeader_ = header_->rect().contains(event->position().toPoint());
  if (pointerOverHeader_) {
    const double x = PixelsToTwips(event->position().x());
    const double w = PixelsToTwips(header_->width());
    const bool inPin = x >= w - kPinZoneLeft && x <= w - kPinZoneRight;
    if (!(HotExpand_ && !inPin)) {
      HotPin_ = !Button_ || inPin;
      HotExpand_ = !HotPin_;
      hoverTimerOn_ = true;
      HeaderValid_ = false;
      HeaderPainting();
    }
  }
  HoverTick();
}

void PanelFrame::HeaderMouseDown(const QMouseEvent* event) {
  // A press is always preceded by the pointer arriving where it is pressed.
  HeaderMouseMove(event);
  headerPressInside_ = true;
  if (kind_ == PanelKind::FrameMod) {
    HeaderPressed_ = true;
    emit MouseDown(ArgsOf(event));
  }
  HoverTick();
}

void PanelFrame::HeaderMouseUp(const QMouseEvent* event) {
  const bool click = headerPressInside_ && header_->rect().contains(event->position().toPoint());
  headerPressInside_ = false;
  if (kind_ == PanelKind::FrameMod) {
    HeaderPressed_ = false;
    emit MouseUp(ArgsOf(event));
  }
  if (click) HeaderClick();
  HoverTick();
}

void PanelFrame::HeaderClick() {
  if (HotExpand_ && Button_) {
    if (!FramePinned_) {
      if (heightTwips_ == FullHeight_) {
        ApplyHeight(CollapsedHeight());
        Expanded_ = false;
      } else {
        ApplyHeight(FullHeight_);
        Expanded_ = true;
      }
    }
    HeaderValid_ = false;
    HeaderPainting();
  } else if (HotPin_ && ButtonPin_) {
    FramePinned_ = !FramePinned_;
  }
  emit PropertyChanged("Expanded");
  emit Click();
}

void PanelFrame::HeaderHover(bool over) {
  pointerOverHeader_ = over;
  HoverTick();
}

void PanelFrame::HoverTick() {
  if (!hoverTimerOn_) return;
  if (kind_ == PanelKind::Frame) {
    const OleColor wanted = pointerOverHeader_ ? ButtonHighlightColor_ : ButtonColor_;
    if (CurrentButtonColor_ != wanted) {
      CurrentButtonColor_ = wanted;
      HeaderValid_ = false;
      HeaderPainting();
    }
    return;
  }
  const int wanted = HeaderPressed_ ? 6 : (pointerOverHeader_ ? 5 : 0);
  if (ColorScheme_ != wanted) SetScheme(wanted);
}

void PanelFrame::SetScheme(int scheme) {
  HeaderValid_ = false;
  ColorScheme_ = scheme;
  ApplyColorScheme();
  HeaderPainting();
}

// ---- body mouse ----

void PanelFrame::mousePressEvent(QMouseEvent* event) { emit MouseDown(ArgsOf(event)); }

void PanelFrame::mouseMoveEvent(QMouseEvent* event) { emit MouseMove(ArgsOf(event)); }

void PanelFrame::mouseReleaseEvent(QMouseEvent* event) {
  emit MouseUp(ArgsOf(event));
  if (rect().contains(event->position().toPoint())) emit Click();
}

void PanelFrame::mouseDoubleClickEvent(QMouseEvent*) { emit DblClick(); }

// ---- strip ----

PanelHeader::PanelHeader(PanelFrame* owner) : QWidget(owner), owner_(owner) {
  setMouseTracking(true);
}

void PanelHeader::mouseMoveEvent(QMouseEvent* event) { owner_->HeaderMouseMove(event); }
void PanelHeader::mousePressEvent(QMouseEvent* event) { owner_->HeaderMouseDown(event); }
void PanelHeader::mouseReleaseEvent(QMouseEvent* event) { owner_->HeaderMouseUp(event); }
void PanelHeader::enterEvent(QEnterEvent*) { owner_->HeaderHover(true); }
void PanelHeader::leaveEvent(QEvent*) { owner_->HeaderHover(false); }

}  // namespace veldrano::controls
