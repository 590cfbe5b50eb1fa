/*
 * Shows a picture in a scrollable MDI window under a caption strip. PinChartWindow creates the
 * form on demand: Show, LoadPicture, SetTitle and BringToFront each make sure that it exists
 * first. Closing, from either side, clears the pointers and the ToolOpenFlags entry, so the next
 * call builds a new form.
 */
#include "veldrano/ui/main/pin_chart_window.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QScrollArea>
#include <algorithm>

#include "veldrano/project/model/project_model.h"
#include "veldrano/ui/controls/mdi_placement.h"
#include "veldrano/ui/controls/twips.h"
#include "veldrano/ui/editors/tool_window_frame.h"

namespace veldrano::ui {

namespace {
constexpr int kPinChartWindow = 2;  // ToolOpenFlags entry
constexpr double kDesignWidth = 8280;  // twips
constexpr double kDesignHeight = 4425;
constexpr double kStripHeight = 255;
}  // namespace

PinChartForm::PinChartForm(QWidget* parent) : QWidget(parent) {
  setObjectName("Form2");
  resize(controls::TwipsToPixels(kDesignWidth), controls::TwipsToPixels(kDesignHeight));
  frame_ = new editors::ToolWindowFrame(editors::FrameVariant::Top, this, this);
  frame_->SetCaption("Pin Chart  ");
  titleLabel = frame_->CaptionLabel();
  scroller = new QScrollArea(this);
  scroller->setFrameStyle(QFrame::Box | QFrame::Plain);
  scroller->setBackgroundRole(QPalette::Base);
  QPalette white = scroller->palette();
  white.setColor(QPalette::Base, Qt::white);
  scroller->setPalette(white);
  scroller->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  picture = new QLabel;
  picture->setAutoFillBackground(true);  // the window's colour where the picture is transparent
  picture->setBackgroundRole(QPalette::Window);
  // The scroll area takes ownership of the label and leaves its size alone, which is why
  // LoadPicture has to adjust it.
  scroller->setWidget(picture);
  picture->move(0, 0);
}

void PinChartForm::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  emit Closed();
}

void PinChartForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int strip = controls::TwipsToPixels(kStripHeight);
  // A window lower than the strip keeps the strip and an empty area.
  scroller->setGeometry(0, strip, width(), std::max(0, height() - strip));
  frame_->setGeometry(0, 0, width(), strip);
  frame_->LayoutTopStrip();
}

PinChartWindow::~PinChartWindow() {
  // Cut first, so the handler cannot run on this object during its destruction; Close resets the
  // state itself.
  QObject::disconnect(closedWatch_);
  Close();
}

void PinChartWindow::Show() {
  if (!Loaded()) {
    form_ = new PinChartForm;
    sub_ = controls::AddChildWindow(area_, form_, {60, 60}, controls::ChildFrame::Sizable);
    sub_->setWindowTitle("Pin Chart");
    model_.ToolOpenFlags[kPinChartWindow] = true;
    // Closed from inside (its close image, the MDI area): the entry goes with
    // the window at once, before the window is deleted.
    QObject::disconnect(closedWatch_);
    closedWatch_ = QObject::connect(form_, &PinChartForm::Closed, [this] {
      sub_.clear();
      form_.clear();
      model_.ToolOpenFlags[kPinChartWindow] = false;
    });
  }
  sub_->show();
}

void PinChartWindow::BringToFront() {
  Show();
  controls::BringToFront(*sub_);
}

// Replaces the picture shown. A file that cannot be read gives a null pixmap, and the label is
// then empty.
void PinChartWindow::LoadPicture(const std::filesystem::path& file) {
  Show();
  QPixmap picture(QString::fromStdString(file.string()));
  form_->picture->setPixmap(picture);
  // The scroll range follows the label's size, so it must be fitted to each new picture.
  form_->picture->adjustSize();
}

void PinChartWindow::SetTitle(const QString& title) {
  Show();
  form_->titleLabel->setText(title);
}

void PinChartWindow::Close() {
  if (!Loaded()) return;
  // Keeps the pointer in a local, since sub_ is cleared before the window is closed.
  QMdiSubWindow* sub = sub_;
  sub_.clear();
  form_.clear();
  model_.ToolOpenFlags[kPinChartWindow] = false;
  sub->close();
}

}  // namespace veldrano::ui
