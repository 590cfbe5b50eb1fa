#include "veldrano/ui/setup/device_view_host.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "veldrano/project/model/project_model.h"
#include "veldrano/ui/main/main_window.h"

namespace veldrano::setup {

DeviceViewHost::DeviceViewHost(ProjectModel& model) : model_(model) {}

void DeviceViewHost::Attach(ui::MainWindow& window) { Attach(*window.MdiArea()); }

void DeviceViewHost::Attach(QMdiArea& area) { area_ = &area; }

DeviceViewWindow* DeviceViewHost::View() const {
  return view_ && !view_->Unloaded() ? view_.data() : nullptr;
}

DeviceViewWindow& DeviceViewHost::Show() {
  if (View() == nullptr) {
    view_ = new DeviceViewWindow(model_);
    auto* frame = new QMdiSubWindow;
    frame->setWidget(view_);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    // No title bar: the window's caption strip stands for it.
    frame->setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    area_->addSubWindow(frame);
    frame->resize(view_->size());
    view_->Load();
    frame->show();
  }
  QWidget* frame = view_->parentWidget();
  frame->show();
  frame->raise();
  area_->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(frame));
  return *view_;
}

void DeviceViewHost::ShowDeviceView() {
  if (area_ != nullptr) Show().FillConnectionList();
}

void DeviceViewHost::ShowRegisterMap() {
  if (area_ != nullptr) Show().FillRegisterMap();
}

void DeviceViewHost::RefreshRegisterMap() {
  if (DeviceViewWindow* view = View()) view->FillRegisterMap();
}

}  // namespace veldrano::setup
