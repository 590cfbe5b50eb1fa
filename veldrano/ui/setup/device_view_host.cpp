/*
 * Creates the device view in an MDI child window on request and passes requests on to it. Attach
 * must come first: until area_ is set, the two show requests do nothing.
 */
#include "veldrano/ui/setup/device_view_host.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "veldrano/project/model/project_model.h"
#include "veldrano/ui/controls/mdi_placement.h"
#include "veldrano/ui/main/main_window.h"

namespace veldrano::setup {

DeviceViewHost::DeviceViewHost(ProjectModel& model) : model_(model) {}

void DeviceViewHost::Attach(ui::MainWindow& window) { Attach(*window.MdiArea()); }

void DeviceViewHost::Attach(QMdiArea& area) { area_ = &area; }

DeviceViewWindow* DeviceViewHost::View() const {
  // QPointer turns null once the view is deleted; Unloaded covers a view that has closed but still
  // exists.
  return view_ && !view_->Unloaded() ? view_.data() : nullptr;
}

DeviceViewWindow& DeviceViewHost::Show() {
  if (View() == nullptr) {
    view_ = new DeviceViewWindow(model_);
    QMdiSubWindow* frame = controls::AddChildWindow(*area_, view_, {60, 60}, controls::ChildFrame::Sizable);
    view_->Load();
    frame->show();
  }
  controls::BringToFront(*qobject_cast<QMdiSubWindow*>(view_->parentWidget()));
  return *view_;
}

void DeviceViewHost::ShowDeviceView() {
  if (area_ != nullptr) Show().FillConnectionList();
}

void DeviceViewHost::ShowRegisterMap() {
  if (area_ != nullptr) Show().FillRegisterMap();
}

void DeviceViewHost::RefreshRegisterMap() {
  // Does not open the view; without a loaded one nothing happens.
  if (DeviceViewWindow* view = View()) view->FillRegisterMap();
}

}  // namespace veldrano::setup
