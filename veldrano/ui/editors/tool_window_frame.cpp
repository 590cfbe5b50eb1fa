#include "veldrano/ui/editors/tool_window_frame.h"

#include <algorithm>

#include <QMdiSubWindow>
#include <QMouseEvent>

#include "veldrano/ui/controls/caption_painter.h"
#include "veldrano/ui/controls/twips.h"

namespace veldrano::editors {

using controls::PixelsToTwips;
using controls::RoundEven;
using controls::TwipsRect;
using controls::TwipsToPixels;

namespace {

constexpr int kImageTwips = 255;
constexpr int kLabelTwips = 255;
constexpr int kImagesRoomTwips = 765;
constexpr int kRolledUpWidthTwips = 2000;
constexpr int kRolledUpExtraTwips = 200;
constexpr controls::OleColor kGradientStart = 16448;     // &H004040
constexpr controls::OleColor kGradientEnd = 14737632;    // &HE0E0E0

}  // namespace

ToolWindowFrame::ToolWindowFrame(FrameVariant variant, QWidget* body, QWidget* parent)
    : QWidget(parent), variant_(variant), body_(body) {
  label_ = new QLabel(this);
  label_->setAttribute(Qt::WA_TranslucentBackground);
  label_->setAlignment(Qt::AlignCenter);
  QFont font("DejaVu Sans Mono", 9);
  font.setBold(true);
  label_->setFont(font);
  QPalette pal = label_->palette();
  pal.setColor(QPalette::WindowText, Qt::white);
  label_->setPalette(pal);
  label_->installEventFilter(this);
  label_->setGeometry(TwipsRect(0, 0, 1000, kLabelTwips));

  closeImage_ = new ImageButton(this);
  closeImage_->setToolTip(tr("Close"));
  closeImage_->setGeometry(TwipsRect(0, 0, 240, 240));
  Show(closeImage_, FramePicture::CloseReleased);
  connect(closeImage_, &ImageButton::Pressed, this, [this] { Show(closeImage_, FramePicture::ClosePressed); });
  connect(closeImage_, &ImageButton::Released, this, [this] { Show(closeImage_, FramePicture::CloseReleased); });
  connect(closeImage_, &ImageButton::Clicked, this, [this] {
    if (QWidget* host = Host()) host->close();
  });

  if (variant_ == FrameVariant::Editor) {
    iconImage_ = new ImageButton(this);
    iconImage_->setPixmap(DrawFramePicture(FramePicture::Icon));
    iconImage_->setAttribute(Qt::WA_TransparentForMouseEvents);
    maximiseImage_ = new ImageButton(this);
    maximiseImage_->setToolTip(tr("Maximise / restore"));
    rollUpImage_ = new ImageButton(this);
    rollUpImage_->setToolTip(tr("Roll up / down"));
    for (ImageButton* image : {iconImage_, maximiseImage_, rollUpImage_}) image->setGeometry(TwipsRect(0, 0, 240, 240));
    Show(maximiseImage_, FramePicture::MaximiseReleased);
    Show(rollUpImage_, FramePicture::RollUpReleased);
    connect(maximiseImage_, &ImageButton::Pressed, this, [this] {
      Show(maximiseImage_, Maximised() ? FramePicture::RestorePressed : FramePicture::MaximisePressed);
    });
    connect(maximiseImage_, &ImageButton::Released, this, [this] {
      Show(maximiseImage_, Maximised() ? FramePicture::RestoreReleased : FramePicture::MaximiseReleased);
    });
    connect(maximiseImage_, &ImageButton::Clicked, this, &ToolWindowFrame::ToggleMaximise);
    connect(rollUpImage_, &ImageButton::Pressed, this, [this] {
      Show(rollUpImage_, rolledUp_ ? FramePicture::RestorePressed : FramePicture::RollUpPressed);
    });
    connect(rollUpImage_, &ImageButton::Released, this, [this] {
      Show(rollUpImage_, rolledUp_ ? FramePicture::RestoreReleased : FramePicture::RollUpReleased);
    });
    connect(rollUpImage_, &ImageButton::Clicked, this, &ToolWindowFrame::ToggleRollUp);
  }
}

ToolWindowFrame::~ToolWindowFrame() = default;

QWidget* ToolWindowFrame::Host() const {
  if (!body_) return nullptr;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(body_->parentWidget())) return sub;
  return body_->window();
}

bool ToolWindowFrame::Maximised() const {
  const QWidget* host = Host();
  return host && host->isMaximized();
}

void ToolWindowFrame::Show(ImageButton* image, FramePicture picture) {
  if (!image) return;
  if (image == closeImage_) closePicture_ = picture;
  if (image == maximiseImage_) maximisePicture_ = picture;
  if (image == rollUpImage_) rollUpPicture_ = picture;
  image->setPixmap(DrawFramePicture(picture));
}

void ToolWindowFrame::PaintGradient() {
  if (!logo_) logo_ = std::make_unique<controls::cLogo>();
  logo_->SetStartColor(kGradientStart);
  logo_->SetEndColor(kGradientEnd);
  logo_->SetDrawingObject(this);
  logo_->SetCaption(QString());
  logo_->Draw();
}

void ToolWindowFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (variant_ == FrameVariant::Editor) LayoutEditorStrip();
}

void ToolWindowFrame::LayoutEditorStrip() {
  const double inner = PixelsToTwips(width());
  if (inner > kImagesRoomTwips) label_->setGeometry(TwipsRect(0, 0, inner - kImagesRoomTwips, kLabelTwips));
  Show(closeImage_, FramePicture::CloseReleased);
  Show(maximiseImage_, Maximised() ? FramePicture::RestoreReleased : FramePicture::MaximiseReleased);
  Show(rollUpImage_, FramePicture::RollUpReleased);
  const double labelWidth = PixelsToTwips(label_->width());
  const double w = PixelsToTwips(closeImage_->width());
  rollUpImage_->setGeometry(TwipsRect(labelWidth - 20, 0, kImageTwips, kImageTwips));
  maximiseImage_->setGeometry(TwipsRect(labelWidth + w - 20, 0, kImageTwips, kImageTwips));
  closeImage_->setGeometry(TwipsRect(labelWidth + 2 * w - 20, 0, kImageTwips, kImageTwips));
  iconImage_->setGeometry(TwipsRect(10, 10, kImageTwips, kImageTwips));
  closeImage_->raise();
  maximiseImage_->raise();
  rollUpImage_->raise();
  PaintGradient();
}

void ToolWindowFrame::LayoutTopStrip(int closeRightTwips) {
  const double inner = PixelsToTwips(width());
  label_->setGeometry(TwipsRect(0, 0, inner, kLabelTwips));
  const double right = closeRightTwips >= 0 ? closeRightTwips : PixelsToTwips(label_->width());
  closeImage_->setGeometry(TwipsRect(right - PixelsToTwips(closeImage_->width()) - 20, 0, kImageTwips, kImageTwips));
  closeImage_->raise();
  PaintGradient();
}

void ToolWindowFrame::FixHostSize(long widthTwips, long heightTwips) {
  QWidget* host = Host();
  if (!host) return;
  const QSize fixed(TwipsToPixels(widthTwips), TwipsToPixels(heightTwips));
  if (host->minimumSize() != fixed || host->maximumSize() != fixed) host->setFixedSize(fixed);
}

void ToolWindowFrame::KeepRestoreSize() {
  QWidget* host = Host();
  if (!host || host->isMaximized() || rolledUp_) return;
  const double heightTwips = PixelsToTwips(host->height());
  const double widthTwips = PixelsToTwips(host->width());
  if (heightTwips > PixelsToTwips(height()) + kRolledUpExtraTwips && widthTwips > kRolledUpWidthTwips) {
    savedHeight_ = RoundEven(heightTwips);
    savedWidth_ = RoundEven(widthTwips);
  }
}

void ToolWindowFrame::ResizeHost(long widthTwips, long heightTwips) {
  if (QWidget* host = Host()) host->resize(TwipsToPixels(widthTwips), TwipsToPixels(heightTwips));
}

void ToolWindowFrame::ToggleMaximise() {
  QWidget* host = Host();
  if (!host) return;
  if (host->isMaximized()) {
    host->showNormal();
    if (savedWidth_ > 0 && savedHeight_ > 0) ResizeHost(savedWidth_, savedHeight_);
  } else {
    host->showMaximized();
  }
  rolledUp_ = false;
}

void ToolWindowFrame::Maximise() {
  if (QWidget* host = Host()) host->showMaximized();
}

void ToolWindowFrame::ToggleRollUp() {
  QWidget* host = Host();
  if (!host) return;
  const bool wasRolledUp = rolledUp_;
  rolledUp_ = !rolledUp_;
  if (host->isMaximized()) host->showNormal();
  const QPoint place = host->pos();
  if (wasRolledUp) {
    if (savedWidth_ > 0 && savedHeight_ > 0) ResizeHost(savedWidth_, savedHeight_);
    Show(rollUpImage_, FramePicture::RollUpReleased);
  } else {
    ResizeHost(kRolledUpWidthTwips, static_cast<long>(RoundEven(PixelsToTwips(height()))) + kRolledUpExtraTwips);
    Show(rollUpImage_, FramePicture::RestoreReleased);
  }
  host->move(place);
  // Rolling down ends in the normal state: the restored size is kept again.
  if (wasRolledUp) KeepRestoreSize();
}

void ToolWindowFrame::AddDragHandle(QWidget* handle) {
  handles_.emplace_back(handle);
  handle->installEventFilter(this);
}

bool ToolWindowFrame::eventFilter(QObject* watched, QEvent* event) {
  const bool handle = watched == label_ || std::any_of(handles_.begin(), handles_.end(),
                                                             [watched](const auto& h) { return h.data() == watched; });
  if (!handle) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      QWidget* host = Host();
      if (!host) break;
      const auto* mouse = static_cast<QMouseEvent*>(event);
      dragging_ = true;
      dragStart_ = mouse->globalPosition().toPoint();
      hostStart_ = host->pos();
      return true;
    }
    case QEvent::MouseMove:
      if (dragging_) {
        if (QWidget* host = Host(); host && !host->isMaximized()) {
          const auto* mouse = static_cast<QMouseEvent*>(event);
          host->move(hostStart_ + (mouse->globalPosition().toPoint() - dragStart_));
        }
        return true;
      }
      break;
    case QEvent::MouseButtonRelease:
      dragging_ = false;
      return true;
    case QEvent::MouseButtonDblClick:
      dragging_ = false;
      if (variant_ == FrameVariant::Editor) Maximise();
      return true;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace veldrano::editors
