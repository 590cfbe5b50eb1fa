#include "veldrano/ui/main/pin_chart_window.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

#include "veldrano/project/model/project_model.h"

namespace veldrano::ui {

namespace {
constexpr int kPinChartWindow = 2;  // ToolOpenFlags entry
}

PinChartForm::PinChartForm(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  Label3 = new QLabel("Pin Chart  ", this);
  QFont bold = Label3->font();
  bold.setBold(true);
  Label3->setFont(bold);
  layout->addWidget(Label3);
  auto* scroller = new QScrollArea(this);
  Picture2 = new QLabel;
  scroller->setWidget(Picture2);
  layout->addWidget(scroller);
  resize(420, 360);
}

PinChartWindow::~PinChartWindow() {
  QObject::disconnect(closedWatch_);
  Close();
}

void PinChartWindow::Show() {
  if (!Loaded()) {
    form_ = new PinChartForm;
    sub_ = area_.addSubWindow(form_);
    sub_->setAttribute(Qt::WA_DeleteOnClose);
    sub_->setWindowTitle("Pin Chart");
    model_.ToolOpenFlags[kPinChartWindow] = -1;
    // Closed from outside (the MDI area's close): the entry goes with the window.
    QObject::disconnect(closedWatch_);
    closedWatch_ = QObject::connect(sub_, &QObject::destroyed, [this] {
      if (sub_.isNull()) model_.ToolOpenFlags[kPinChartWindow] = 0;
    });
  }
  sub_->show();
}

void PinChartWindow::BringToFront() {
  Show();
  area_.setActiveSubWindow(sub_);
  sub_->raise();
}

void PinChartWindow::LoadPicture(const std::filesystem::path& file) {
  Show();
  QPixmap picture(QString::fromStdString(file.string()));
  form_->Picture2->setPixmap(picture);
  form_->Picture2->adjustSize();
}

void PinChartWindow::SetTitle(const QString& title) {
  Show();
  form_->Label3->setText(title);
}

void PinChartWindow::Close() {
  if (!Loaded()) return;
  QMdiSubWindow* sub = sub_;
  sub_.clear();
  form_.clear();
  model_.ToolOpenFlags[kPinChartWindow] = 0;
  sub->close();
}

}  // namespace veldrano::ui
