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

  image2_ = new ImageButton(this);
  image2_->setToolTip(tr("Close"));
  image2_->setGeometry(TwipsRect(0, 0, 240, 240));
  Show(image2_, FramePicture::CloseReleased);
  connect(image2_, &ImageButton::Pressed, this, [this] { Show(image2_, FramePicture::ClosePressed); });
  connect(image2_, &ImageButton::Released, this, [this] { Show(image2_, FramePicture::CloseReleased); });
  connect(image2_, &ImageButton::Clicked, this, [this] {
    if (QWidget* host = Host()) host->close();
  });

  if (variant_ == FrameVariant::Editor) {
    image1_ = new ImageButton(this);
    image1_->setPixmap(DrawFramePicture(FramePicture::Icon));
    image1_->setAttribute(Qt::WA_TransparentForMouseEvents);
    image3_ = new ImageButton(this);
    image3_->setToolTip(tr("Maximise / restore"));
    image4_ = new ImageButton(this);
    image4_->setToolTip(tr("Roll up / down"));
    for (ImageButton* image : {image1_, image3_, image4_}) image->setGeometry(TwipsRect(0, 0, 240, 240));
    Show(image3_, FramePicture::MaximiseReleased);
    Show(image4_, FramePicture::RollUpReleased);
    connect(image3_, &ImageButton::Pressed, this, [this] {
      Show(image3_, Maximised() ? FramePicture::RestorePressed : FramePicture::MaximisePressed);
    });
    connect(image3_, &ImageButton::Released, this, [this] {
      Show(image3_, Maximised() ? FramePicture::RestoreReleased : FramePicture::MaximiseReleased);
    });
    connect(image3_, &ImageButton::Clicked, this, &ToolWindowFrame::ToggleMaximise);
    connect(image4_, &ImageButton::Pressed, this, [this] {
      Show(image4_, rolledUp_ ? FramePicture::RestorePressed : FramePicture::RollUpPressed);
    });
    connect(image4_, &ImageButton::Released, this, [this] {
      Show(image4_, rolledUp_ ? FramePicture::RestoreReleased : FramePicture::RollUpReleased);
    });
    connect(image4_, &ImageButton::Clicked, this, &ToolWindowFrame::ToggleRollUp);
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
  if (image == image2_) picture2_ = picture;
  if (image == image3_) picture3_ = picture;
  if (image == image4_) picture4_ = picture;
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
  Show(image2_, FramePicture::CloseReleased);
  Show(image3_, Maximised() ? FramePicture::RestoreReleased : FramePicture::MaximiseReleased);
  Show(image4_, FramePicture::RollUpReleased);
  const double labelWidth = PixelsToTwips(label_->width());
  const double w = PixelsToTwips(image2_->width());
  image4_->setGeometry(TwipsRect(labelWidth - 20, 0, kImageTwips, kImageTwips));
  image3_->setGeometry(TwipsRect(labelWidth + w - 20, 0, kImageTwips, kImageTwips));
  image2_->setGeometry(TwipsRect(labelWidth + 2 * w - 20, 0, kImageTwips, kImageTwips));
  image1_->setGeometry(TwipsRect(10, 10, kImageTwips, kImageTwips));
  image2_->raise();
  image3_->raise();
  image4_->raise();
  PaintGradient();
}

void ToolWindowFrame::LayoutTopStrip(int closeRightTwips) {
  const double inner = PixelsToTwips(width());
  label_->setGeometry(TwipsRect(0, 0, inner, kLabelTwips));
  const double right = closeRightTwips >= 0 ? closeRightTwips : PixelsToTwips(label_->width());
  image2_->setGeometry(TwipsRect(right - PixelsToTwips(image2_->width()) - 20, 0, kImageTwips, kImageTwips));
  image2_->raise();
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
    Show(image4_, FramePicture::RollUpReleased);
  } else {
    ResizeHost(kRolledUpWidthTwips, static_cast<long>(RoundEven(PixelsToTwips(height()))) + kRolledUpExtraTwips);
    Show(image4_, FramePicture::RestoreReleased);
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
