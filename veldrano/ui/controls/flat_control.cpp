#include "veldrano/ui/controls/flat_control.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPaintEvent>
#include <QStyle>
#include <QStyleOptionComboBox>

#include "veldrano/ui/controls/twips.h"

namespace veldrano::controls {

namespace {

constexpr int32_t kIncorrectControlType = static_cast<int32_t>(0x80040419);
constexpr int kStateNormal = 1, kStateLit = 2, kStateDropped = 4;
constexpr int kFrameRoom = 2;  // pixels a text box gives up for its frame

QColor Q(OleColor c) { return ToQColor(c); }

// The one-pixel outline: colour 1 on the left and top, colour 2 on the right
// and bottom; a rectangle without width gives one line in colour 1.
void DrawRectEdges(QPainter& dc, const Rect& r, OleColor c1, OleColor c2) {
  DrawLineTo(dc, r.left, r.bottom - 1, r.left, r.top, Q(c1));
  DrawLineTo(dc, r.left, r.top, r.right - 1, r.top, Q(c1));
  if (r.left == r.right) return;
  DrawLineTo(dc, r.right - 1, r.top, r.right - 1, r.bottom - 1, Q(c2));
  DrawLineTo(dc, r.right - 1, r.bottom - 1, r.left, r.bottom - 1, Q(c2));
}

Rect Deflate(const Rect& r, int by) { return {r.left + by, r.top + by, r.right - by, r.bottom - by}; }

void DrawDropArrow(QPainter& dc, const Rect& b, OleColor colour) {
  const int x = b.left + (b.right - b.left) / 2;
  const int y = b.top + (b.bottom - b.top) / 2;
  DrawLineTo(dc, x - 2, y - 1, x + 3, y - 1, Q(colour));
  DrawLineTo(dc, x - 1, y, x + 2, y, Q(colour));
  DrawLineTo(dc, x, y - 1, x, y + 2, Q(colour));
}

}  // namespace

FrameLook PaintStateLook(bool lit, bool pressed, int flatStyle) {
  if (lit) {
    const int state = pressed ? kStateDropped : kStateLit;
    if (flatStyle == 0) return {state, kButtonShadow, kButtonHighlight};
    return {state, kHighlight, kHighlight};
  }
  if (flatStyle == 0) return {kStateNormal, kButtonFace, kButtonFace};
  return {kStateNormal, kWindow, kWindow};
}

OleColor MixColors(OleColor a, OleColor b, int weight) {
  const Rgb x = SplitColor(TranslateColor(a)), y = SplitColor(TranslateColor(b));
  const auto mix = [weight](int p, int q) {
    return static_cast<int>(RoundEven(p * weight / 255.0 + q * (255 - weight) / 255.0));
  };
  return RgbColor(mix(x.red, y.red), mix(x.green, y.green), mix(x.blue, y.blue));
}

OleColor HotButtonColor() { return MixColors(kHighlight, kWindow, 70); }
OleColor PressedButtonColor() { return MixColors(kHighlight, 0xFFC0C0, 70); }

QString cFlatControl::Description(const QString& member) {
  if (member == QLatin1String("FlatStyle")) return QStringLiteral("Gets/sets the style used to render the combo box.");
  if (member == QLatin1String("DroppedDown"))
    return QStringLiteral("If attached to a combo box, gets whether the combo portion is dropped down or not.");
  return {};
}

cFlatControl::cFlatControl(QObject* parent) : QObject(parent) {}

cFlatControl::~cFlatControl() { UnhookControl(); }

void cFlatControl::Attach(QWidget* objthis) {
  UnhookControl();
  if (!objthis) {
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    throw FlatControlError(kIncorrectControlType, program.toStdString() + ".cFlatControl",
                           "Incorrect control type passed to 'Attach' parameter - must be a control "
                           "with a hWnd property.");
  }
  isCombo_ = false;
  isTextBox_ = false;
  if (auto* combo = qobject_cast<QComboBox*>(objthis)) {
    isCombo_ = true;
    notification_ = combo->view() ? combo->view()->window() : nullptr;
  } else {
    isTextBox_ = qobject_cast<QLineEdit*>(objthis) != nullptr;
    const QRect g = objthis->geometry();
    objthis->setGeometry(g.adjusted(kFrameRoom, kFrameRoom, -kFrameRoom, -kFrameRoom));
  }
  HookControl(objthis);
}

void cFlatControl::HookControl(QWidget* window) {
  attached_ = window;
  if (!window) return;
  if (auto* combo = qobject_cast<QComboBox*>(window)) edit_ = combo->lineEdit();
  window->installEventFilter(this);
  window->setMouseTracking(true);
  if (edit_) edit_->installEventFilter(this);
  if (isCombo_) {
    if (notification_) notification_->installEventFilter(this);
  } else {
    container_ = window->parentWidget();
    if (container_) container_->installEventFilter(this);
  }
  hooked_ = true;
  Repaint();
}

void cFlatControl::UnhookControl() {
  if (hooked_) {
    if (attached_) attached_->removeEventFilter(this);
    if (edit_) edit_->removeEventFilter(this);
    if (notification_) notification_->removeEventFilter(this);
    if (container_) container_->removeEventFilter(this);
    hooked_ = false;
  }
  attached_ = nullptr;
  edit_ = nullptr;
  notification_ = nullptr;
  container_ = nullptr;
  hovering_ = false;
}

bool cFlatControl::DroppedDown() const {
  if (!isCombo_ || !attached_) return false;
  auto* combo = qobject_cast<QComboBox*>(attached_.data());
  return combo && combo->view() && combo->view()->isVisible();
}

bool cFlatControl::FocusOnControl() const {
  QWidget* focus = QApplication::focusWidget();
  return focus && (focus == attached_ || (edit_ && focus == edit_));
}

void cFlatControl::Repaint() {
  if (!attached_) return;
  attached_->update();
  if (container_) container_->update(attached_->geometry().adjusted(-kFrameRoom, -kFrameRoom, kFrameRoom, kFrameRoom));
}

bool cFlatControl::eventFilter(QObject* watched, QEvent* event) {
  if (!attached_) return false;
  const auto type = event->type();
  // The control (or the container of a text box) paints itself first; the frame goes over it.
  const bool ownPaint = type == QEvent::Paint && watched == attached_ && isCombo_;
  const bool containerPaint = type == QEvent::Paint && watched == container_ && !isCombo_;
  if (ownPaint || containerPaint) {
    watched->event(event);  // the control's own painting, past this filter
    const bool dropped = DroppedDown();
    const bool focused = FocusOnControl();
    if (focused || dropped) hovering_ = false;
    const bool lit = focused || dropped || hovering_;
    QPainter dc(static_cast<QWidget*>(watched));
    DrawFrame(dc, PaintStateLook(lit, dropped, FlatStyle_));
    return true;
  }
  if (watched == notification_) {
    if (type == QEvent::Hide) {
      hovering_ = false;  // the list closed: lit only with the focus
      Repaint();
    } else if (type == QEvent::Show) {
      Repaint();
    }
    return false;
  }
  if (watched != attached_ && watched != edit_) return false;
  switch (type) {
    case QEvent::FocusIn:
      hovering_ = false;
      Repaint();
      break;
    case QEvent::FocusOut:
      Repaint();
      break;
    case QEvent::Enter:
    case QEvent::MouseMove:
      if (!hovering_ && !FocusOnControl() && !DroppedDown()) {
        hovering_ = true;
        Repaint();
      }
      break;
    case QEvent::Leave:
      if (watched == attached_ && hovering_) {
        hovering_ = false;
        Repaint();
      }
      break;
    default:
      break;
  }
  return false;
}

void cFlatControl::DrawFrame(QPainter& dc, const FrameLook& look) {
  if (!attached_) return;
  if (isCombo_) DrawComboFrame(dc, look);
  else DrawEditFrame(dc, look);
}

void cFlatControl::DrawEditFrame(QPainter& dc, const FrameLook& look) {
  const QRect g = attached_->geometry();
  const Rect outer{g.left() - kFrameRoom, g.top() - kFrameRoom, g.left() + g.width() + kFrameRoom,
                   g.top() + g.height() + kFrameRoom};
  const OleColor plain = isTextBox_ ? kWindow : kButtonFace;
  if (look.colour1 == kHighlight || FlatStyle_ == 0) DrawRectEdges(dc, outer, look.colour1, look.colour2);
  else DrawRectEdges(dc, outer, plain, plain);
  const Rect inner = Deflate(outer, 1);
  const bool enabled = attached_->isEnabled();
  OleColor innerColour;
  if (enabled) innerColour = FlatStyle_ == 0 ? kButtonFace : plain;
  else innerColour = FlatStyle_ == 0 ? kButtonHighlight : kButtonFace;
  DrawRectEdges(dc, inner, innerColour, innerColour);
  if (!enabled && FlatStyle_ > 0) DrawRectEdges(dc, outer, kButtonShadow, kButtonShadow);
}

bool cFlatControl::HasLeftButton() const { return attached_->layoutDirection() == Qt::RightToLeft; }

int cFlatControl::ButtonWidth() const {
  auto* combo = qobject_cast<QComboBox*>(attached_.data());
  if (!combo) return 16;
  QStyleOptionComboBox option;
  option.initFrom(combo);
  option.editable = combo->isEditable();
  const QRect arrow = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                     QStyle::SC_ComboBoxArrow, combo);
  return arrow.width() > 0 ? arrow.width() + 1 : 16;
}

void cFlatControl::DrawComboFrame(QPainter& dc, const FrameLook& look) {
  const Rect r0{0, 0, attached_->width(), attached_->height()};
  const int w = ButtonWidth();
  const bool left = HasLeftButton();
  const auto place = [&](Rect b) {
    if (left) b.right = w;
    else b.left = b.right - w;
    return b;
  };
  const bool enabled = attached_->isEnabled();
  const bool standard = FlatStyle_ == 0;
  Rect r1 = Deflate(r0, 1);
  if (enabled) {
    DrawRectEdges(dc, r0, look.colour1, look.colour2);
    const OleColor c = standard ? kButtonFace : kWindow;
    DrawRectEdges(dc, r1, c, c);
  } else {
    const OleColor outer = standard ? kButtonFace : kButtonShadow;
    const OleColor inner = standard ? kButtonHighlight : kButtonFace;
    DrawRectEdges(dc, r0, outer, outer);
    DrawRectEdges(dc, r1, inner, inner);
  }
  if (standard) {
    Rect b = place(Deflate(r1, 1));
    DrawRectEdges(dc, b, kButtonFace, kButtonFace);
    b = Deflate(b, 1);
    DrawRectEdges(dc, b, kButtonFace, kButtonFace);
    if (!enabled) return;
    if (look.state == kStateNormal) {
      b.top -= 1;
      b.bottom += 1;
      DrawRectEdges(dc, b, kButtonHighlight, kButtonHighlight);
      b.left -= 1;
      b.right = b.left;
      DrawRectEdges(dc, b, kWindow, kWindow);
    } else if (look.state == kStateLit) {
      b.top -= 1;
      b.bottom += 1;
      b.right += 1;
      DrawRectEdges(dc, b, kButtonHighlight, kButtonShadow);
    } else {
      b.left -= 1;
      b.top -= 2;
      b = {b.left + 1, b.top + 1, b.right + 1, b.bottom + 1};
      DrawRectEdges(dc, b, kButtonShadow, kButtonHighlight);
    }
    return;
  }
  if (!enabled) {
    const Rect b = place(Deflate(r1, 1));
    FillRectColor(dc, b, Q(kButtonFace));
    DrawDropArrow(dc, b, kButtonShadow);
    return;
  }
  const Rect b = place(r1);
  const bool plain = look.colour1 != kHighlight && look.state == kStateNormal;
  const OleColor fill = plain ? kButtonFace
                        : look.state == kStateDropped ? PressedButtonColor()
                                                      : HotButtonColor();
  FillRectColor(dc, b, Q(fill));
  const int x = left ? b.right : b.left;
  DrawLineTo(dc, x, b.top, x, b.bottom - 1, Q(plain ? kWindow : kHighlight));
  const int x2 = left ? x + 1 : x - 1;
  DrawLineTo(dc, x2, b.top, x2, b.bottom - 1, Q(kWindow));
  DrawDropArrow(dc, b, kWindowText);
}

}  // namespace veldrano::controls
