#include "veldrano/ui/controls/free_link.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <array>
#include <stdexcept>
#include <utility>

#include "veldrano/ui/controls/font_substitutes.h"
#include "veldrano/ui/controls/twips.h"

namespace veldrano::controls {

namespace {

// Design sizes in twips: the control and its label.
constexpr int kControlWidth = 1845, kControlHeight = 810;
// While the active look shows, the cursor is looked for this often.
constexpr int kMousePollMs = 20;
// The text of a disabled link.
const QColor kDisabledText(0x80, 0x80, 0x80);
constexpr int kLabelWidth = 1095, kLabelHeight = 495;

int16_t Narrow16(int32_t value) {
  if (value < -32768 || value > 32767) throw std::overflow_error("Overflow");
  return static_cast<int16_t>(value);
}

// Pointer numbers 0 to 15 and 99 (custom, the MouseIcon picture).
const std::array<std::pair<int, Qt::CursorShape>, 15> kPointers{{
    {1, Qt::ArrowCursor},     {2, Qt::CrossCursor},     {3, Qt::IBeamCursor},
    {4, Qt::ArrowCursor},     {5, Qt::SizeAllCursor},   {6, Qt::SizeBDiagCursor},
    {7, Qt::SizeVerCursor},   {8, Qt::SizeFDiagCursor}, {9, Qt::SizeHorCursor},
    {10, Qt::UpArrowCursor},  {11, Qt::WaitCursor},     {12, Qt::ForbiddenCursor},
    {13, Qt::BusyCursor},     {14, Qt::WhatsThisCursor}, {15, Qt::SizeAllCursor},
}};

// Display text of a caption: with mnemonics on, "&" marks an access key and "&&" shows "&".
QString DisplayText(const QString& caption, bool useMnemonic) {
  if (!useMnemonic) return caption;
  QString out;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    else if (caption[i] == '&') continue;
    out += caption[i];
  }
  return out;
}

}  // namespace

FreeLink::FreeLink(const QString& name, QWidget* parent) : QWidget(parent) {
  setObjectName(name);
  resize(TwipsToPixels(kControlWidth), TwipsToPixels(kControlHeight));
  captionLabel_ = new QLabel(QStringLiteral("Label1"), this);
  captionLabel_->setGeometry(0, 0, TwipsToPixels(kLabelWidth), TwipsToPixels(kLabelHeight));
  captionLabel_->setAutoFillBackground(false);
  captionLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  captionLabel_->setMouseTracking(true);
  captionLabel_->installEventFilter(this);
  setAutoFillBackground(true);
  hoverTimer_ = new QTimer(this);
  hoverTimer_->setInterval(kMousePollMs);
  connect(hoverTimer_, &QTimer::timeout, this, [this] {
    if (!CursorInside()) Deactivate();
  });

  SetBackColor(kButtonFace);
  SetForeColor(kWindowText);
  ForeColorActive_ = 255;
  BackColorActive_ = kButtonFace;
  const QFont ambient = parent ? parent->font() : MakeFont("MS Sans Serif", 8.25);
  SetFont(ambient);
  FontActive_ = ambient;
  FontActive_.setUnderline(true);
  HyperLink_.clear();
  SetCaption(name);
}

// ---- looks ----

void FreeLink::ShowBackground(OleColor color) {
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, ToQColor(color));
  setPalette(palette);
}

void FreeLink::ShowTextColor(OleColor color) {
  QPalette palette = captionLabel_->palette();
  palette.setColor(QPalette::Active, QPalette::WindowText, ToQColor(color));
  palette.setColor(QPalette::Inactive, QPalette::WindowText, ToQColor(color));
  palette.setColor(QPalette::Disabled, QPalette::WindowText, kDisabledText);
  captionLabel_->setPalette(palette);
}

bool FreeLink::CursorInside() const {
  // A menu or other pop-up holds the mouse: the link is not under it.
  if (QApplication::activePopupWidget()) return false;
  const QPoint origin = mapToGlobal(QPoint(0, 0));
  const QPoint cursor = QCursor::pos();
  return cursor.x() >= origin.x() && cursor.x() <= origin.x() + width() && cursor.y() >= origin.y() &&
         cursor.y() <= origin.y() + height();
}

void FreeLink::ShowLabelFont(const QFont& font) {
  captionLabel_->setFont(font);
  if (AutoSize_) captionLabel_->adjustSize();
}

void FreeLink::ShowCaption() {
  captionLabel_->setText(DisplayText(Caption_, UseMnemonic_));
  if (AutoSize_) captionLabel_->adjustSize();
}

void FreeLink::Activate() {
  // A disabled link keeps its look: it answers no pointer.
  if (active_ || !Enabled()) return;
  ShowBackground(BackColorActive_);
  ShowTextColor(ForeColorActive_);
  ShowLabelFont(FontActive_);
  if (AutoSize_) FitToLabel();
  active_ = true;
  hoverTimer_->start();
}

void FreeLink::Deactivate() {
  hoverTimer_->stop();
  if (!active_) return;
  ShowBackground(BackColor_);
  ShowLabelFont(Font_);
  ShowTextColor(ForeColor_);
  if (AutoSize_) FitToLabel();
  active_ = false;
}

void FreeLink::FitToLabel() {
  Fitting_ = true;
  resize(captionLabel_->width(), height());
  resize(width(), captionLabel_->height());
  Fitting_ = false;
}

// ---- events ----

bool FreeLink::eventFilter(QObject* watched, QEvent* event) {
  if (watched != captionLabel_) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseMove: {
      Activate();
      emit MouseMove(ArgsOf(static_cast<QMouseEvent*>(event)));
      return true;
    }
    case QEvent::MouseButtonPress: {
      pressed_ = true;
      emit MouseDown(ArgsOf(static_cast<QMouseEvent*>(event)));
      return true;
    }
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      const bool click = pressed_ && captionLabel_->rect().contains(mouse->position().toPoint());
      pressed_ = false;
      emit MouseUp(ArgsOf(mouse));
      if (click) {
        emit Click();
        OpenURL();
      }
      return true;
    }
    case QEvent::MouseButtonDblClick:
      emit DblClick();
      return true;
    default:
      return QWidget::eventFilter(watched, event);
  }
}

void FreeLink::enterEvent(QEnterEvent*) { Activate(); }
void FreeLink::leaveEvent(QEvent*) { Deactivate(); }

void FreeLink::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!Fitting_) captionLabel_->setGeometry(0, 0, width(), height());
}

void FreeLink::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  captionLabel_->setToolTip(toolTip());
}

void FreeLink::OpenURL() {
  if (HyperLink_.isEmpty()) return;
  if (opener_) {
    opener_(HyperLink_);
    return;
  }
  const QString folder = QCoreApplication::applicationDirPath();
  QDesktopServices::openUrl(QUrl::fromUserInput(HyperLink_, folder, QUrl::AssumeLocalFile));
}

// ---- properties ----

void FreeLink::SetBackColor(OleColor value) {
  BackColor_ = value;
  ShowBackground(value);
  emit PropertyChanged("BackColor");
}

void FreeLink::SetForeColor(OleColor value) {
  ForeColor_ = value;
  ShowTextColor(value);
  emit PropertyChanged("ForeColor");
}

bool FreeLink::Enabled() const { return captionLabel_->isEnabledTo(const_cast<FreeLink*>(this)); }

void FreeLink::SetEnabled(bool value) {
  if (!value) Deactivate();
  captionLabel_->setEnabled(value);
  emit PropertyChanged("Enabled");
}

void FreeLink::SetFont(const QFont& value) {
  Font_ = value;
  Font_.setFamily(SubstituteFace(value.family()));
  ShowLabelFont(Font_);
  if (AutoSize_) FitToLabel();
  emit PropertyChanged("Font");
}

void FreeLink::SetBorderStyle(int32_t value) {
  BorderStyle_ = Narrow16(value);
  captionLabel_->setFrameStyle(BorderStyle_ == 1 ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
  emit PropertyChanged("BorderStyle");
}

void FreeLink::Refresh() { repaint(); }

void FreeLink::SetAutoSize(bool value) {
  AutoSize_ = value;
  if (value) captionLabel_->adjustSize();
  FitToLabel();
  emit PropertyChanged("AutoSize");
}

bool FreeLink::WordWrap() const { return captionLabel_->wordWrap(); }

void FreeLink::SetWordWrap(bool value) {
  captionLabel_->setWordWrap(value);
  emit PropertyChanged("WordWrap");
}

void FreeLink::SetCaption(const QString& value) {
  Caption_ = value;
  ShowCaption();
  if (AutoSize_) FitToLabel();
  emit PropertyChanged("Caption");
}

void FreeLink::SetHyperLink(const QString& value) {
  HyperLink_ = value;
  emit PropertyChanged("HyperLink");
}

void FreeLink::SetMouseIcon(const QPixmap& value) {
  MouseIcon_ = value;
  if (MousePointer_ == 99 && !value.isNull()) captionLabel_->setCursor(QCursor(value));
  emit PropertyChanged("MouseIcon");
}

void FreeLink::SetMousePointer(int32_t value) {
  MousePointer_ = Narrow16(value);
  captionLabel_->unsetCursor();
  if (MousePointer_ == 99 && !MouseIcon_.isNull()) captionLabel_->setCursor(QCursor(MouseIcon_));
  for (const auto& [number, shape] : kPointers)
    if (number == MousePointer_) captionLabel_->setCursor(shape);
  emit PropertyChanged("MousePointer");
}

void FreeLink::SetUseMnemonic(bool value) {
  UseMnemonic_ = value;
  ShowCaption();
  emit PropertyChanged("UseMnemonic");
}

void FreeLink::SetFontActive(const QFont& value) {
  FontActive_ = value;
  FontActive_.setFamily(SubstituteFace(value.family()));
  emit PropertyChanged("FontActive");
}

void FreeLink::SetForeColorActive(OleColor value) {
  ForeColorActive_ = value;
  emit PropertyChanged("ForeColorActive");
}

void FreeLink::SetAppearance(int32_t value) {
  Appearance_ = Narrow16(value);
  emit PropertyChanged("Appearance");
}

void FreeLink::SetAlignment(int32_t value) {
  Alignment_ = Narrow16(value);
  const Qt::Alignment horizontal = Alignment_ == 1 ? Qt::AlignRight
                                   : Alignment_ == 2 ? Qt::AlignHCenter
                                                     : Qt::AlignLeft;
  captionLabel_->setAlignment(horizontal | Qt::AlignTop);
  emit PropertyChanged("Alignment");
}

void FreeLink::SetBackColorActive(OleColor value) {
  BackColorActive_ = value;
  emit PropertyChanged("BackColorActive");
}

}  // namespace veldrano::controls
