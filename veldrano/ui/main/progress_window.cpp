#include "veldrano/ui/main/progress_window.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <algorithm>
#include <limits>

#include "veldrano/project/model/project_model.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/ui/controls/font_substitutes.h"
#include "veldrano/ui/controls/twips.h"
#include "veldrano/ui/controls/xp_progress_bar.h"
#include "veldrano/ui/main/click_image.h"
#include "veldrano/ui/main/cp1252.h"
#include "veldrano/ui/main/drawn_pictures.h"
#include "veldrano/ui/main/mdi_child.h"
#include "veldrano/ui/main/progress_text.h"
#include "veldrano/ui/main/window_routines.h"

namespace veldrano::ui {

using controls::MakeFont;
using controls::TwipsToPixels;

namespace {

constexpr controls::OleColor kDesignBarColour = 5471099;
constexpr controls::OleColor kErrorBarColour = 192;

void PlaceTwips(QWidget* w, int left, int top, int width, int height) {
  w->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

QLabel* MakeLabel(QWidget* parent, QColor colour, const QFont& font) {
  auto* label = new QLabel(parent);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  return label;
}

}  // namespace

ProgressForm::ProgressForm(QWidget* parent) : QWidget(parent) {
  setFixedSize(TwipsToPixels(4320), TwipsToPixels(1665));
  const QColor grey(64, 64, 64);
  titleLabel = MakeLabel(this, QColor(192, 0, 0), MakeFont("Century Gothic", 12));
  titleLabel->setText("Veldrano working");
  titleLabel->setWordWrap(true);
  PlaceTwips(titleLabel, 600, 0, 1455, 855);
  abortImage = new ClickImage(this);
  abortImage->setToolTip("Abort");
  abortImage->setPixmap(AbortPicture(false));
  abortImage->setVisible(false);
  PlaceTwips(abortImage, 3960, 120, 240, 240);
  stepCaption = MakeLabel(this, grey, MakeFont("MS Sans Serif", 8.25, true));
  PlaceTwips(stepCaption, 120, 720, 4095, 255);
  Bar = new controls::XP_ProgressBar(this);
  Bar->SetColor(kDesignBarColour);
  Bar->SetBrushStyle(0);
  Bar->SetScrolling(9);
  Bar->SetShowText(true);
  Bar->SetFont(MakeFont("MS Sans Serif", 8.25));
  PlaceTwips(Bar, 120, 960, 4095, 255);
  errorCount = MakeLabel(this, grey, MakeFont("MS Sans Serif", 9.75, true));
  errorCount->setToolTip("Errors");
  PlaceTwips(errorCount, 120, 1320, 1815, 255);
  messageCount = MakeLabel(this, grey, MakeFont("MS Sans Serif", 9.75, true));
  messageCount->setToolTip("Messages");
  PlaceTwips(messageCount, 2400, 1320, 1815, 255);
  connect(abortImage, &ClickImage::Pressed, this, [this] { abortImage->setPixmap(AbortPicture(true)); });
  connect(abortImage, &ClickImage::Released, this, [this] { abortImage->setPixmap(AbortPicture(false)); });
}

void ProgressForm::SetStepCaption(const QString& text) {
  constexpr double kSmallestPoints = 6;
  QFont font = MakeFont("MS Sans Serif", 8.25, true);
  while (QFontMetrics(font).horizontalAdvance(text) > stepCaption->width() && font.pointSizeF() > kSmallestPoints) {
    font.setPointSizeF(font.pointSizeF() - 0.25);
  }
  stepCaption->setFont(font);
  stepCaption->setText(text);
}

void ProgressForm::paintEvent(QPaintEvent*) {
  // The background: light grey with a soft band behind the title.
  QPainter p(this);
  p.fillRect(rect(), QColor(224, 224, 224));
  QLinearGradient band(0, 0, width(), 0);
  band.setColorAt(0, QColor(200, 208, 176));
  band.setColorAt(1, QColor(224, 224, 224));
  p.fillRect(QRect(0, 0, width(), TwipsToPixels(600)), band);
}

class ProgressWindow::InputGate final : public QObject {
 public:
  explicit InputGate(QWidget* open) : open_(open) { QCoreApplication::instance()->installEventFilter(this); }
  ~InputGate() override { QCoreApplication::instance()->removeEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Shortcut:
      case QEvent::ShortcutOverride:
      case QEvent::Close: {
        auto* widget = qobject_cast<QWidget*>(watched);
        const bool shortcut = event->type() == QEvent::Shortcut || event->type() == QEvent::ShortcutOverride;
        // A window of the platform hands its input on to its widgets, where it is judged.
        if (!widget && !shortcut) return false;
        const bool inside = widget && open_ && (widget == open_ || open_->isAncestorOf(widget));
        if (!inside) {
          event->ignore();
          return true;
        }
        return false;
      }
      default:
        return false;
    }
  }

 private:
  QPointer<QWidget> open_;
};

ProgressWindow::ProgressWindow(QMdiArea& area, ProjectModel& model, std::function<void()> showOutputWindow)
    : area_(area), model_(model), showOutputWindow_(std::move(showOutputWindow)) {}

ProgressWindow::~ProgressWindow() { Close(); }

void ProgressWindow::Show() {
  if (!Loaded()) {
    form_ = new ProgressForm;
    sub_ = AddFixedChild(area_, form_, FromCp1252(LoadText(259)));
    QObject::connect(form_->abortImage, &ClickImage::Clicked, form_, [this] { Abort(); });
    sub_->show();
    CenterForm(*sub_, area_.viewport());
  }
  sub_->show();
}

void ProgressWindow::ShowProgress(int32_t& value, const std::string& caption, int32_t max) {
  Show();
  area_.setActiveSubWindow(sub_);
  sub_->raise();
  if (value == 0) value = 1;
  const CompilerRecords& counts = model_.compiler;
  form_->SetStepCaption(FromCp1252(ProgressCaption(caption, ProgressPercent(value, max))));
  form_->errorCount->setText("Errors: " + QString::number(counts.ErrorCount));
  form_->messageCount->setText("Messages: " + QString::number(counts.MessageCount));
  form_->Bar->SetMin(0);
  form_->Bar->SetMax(max);
  form_->Bar->SetValue(value);
  if (counts.ErrorCount > 0) form_->Bar->SetColor(kErrorBarColour);
}

void ProgressWindow::ShowAbortButton() {
  Show();
  form_->abortImage->setVisible(true);
}

void ProgressWindow::ShowWaiting(const std::string& caption) {
  ShowAbortButton();
  area_.setActiveSubWindow(sub_);
  sub_->raise();
  form_->SetStepCaption(FromCp1252(caption));
  gate_ = std::make_unique<InputGate>(form_);
}

void ProgressWindow::Close() {
  gate_.reset();
  if (!Loaded()) return;
  QMdiSubWindow* sub = sub_;
  sub_.clear();
  form_.clear();
  sub->close();
}

void ProgressWindow::Finish() {
  if (Loaded()) {
    QCoreApplication::processEvents();
    sinceEvents_.start();
  }
  Close();
}

void ProgressWindow::Abort() {
  model_.compiler.BuildCancelled = true;
  Close();
  if (showOutputWindow_) showOutputWindow_();
}

void ProgressWindow::Report(long value, long total, const std::string& caption) {
  constexpr long kMax = std::numeric_limits<int32_t>::max();
  auto v = static_cast<int32_t>(std::clamp(value, 0L, kMax));
  ShowProgress(v, caption, static_cast<int32_t>(std::clamp(total, 0L, kMax)));
}

void ProgressWindow::ProcessEvents() {
  // The compile asks after every statement; the screen is drawn and the
  // input read a few times a second, which keeps Abort at hand without
  // painting for every line.
  if (sinceEvents_.isValid() && sinceEvents_.elapsed() < kEventsIntervalMs) return;
  QCoreApplication::processEvents();
  sinceEvents_.start();
}

bool ProgressWindow::Aborted() const { return model_.compiler.BuildCancelled; }

}  // namespace veldrano::ui
