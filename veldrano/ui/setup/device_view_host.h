#pragma once
// The device view's life in the main window: made on the first request in a
// frameless child window of the MDI area, reused while it is loaded, deleted
// when it closes.
#include <QPointer>

#include "veldrano/ui/main/device_view_access.h"
#include "veldrano/ui/setup/device_view_window.h"

class QMdiArea;

namespace veldrano::ui {
class MainWindow;
}

namespace veldrano::setup {

class DeviceViewHost final : public ui::DeviceViewAccess {
 public:
  explicit DeviceViewHost(ProjectModel& model);

  // After the main window is made: its MDI area.
  void Attach(ui::MainWindow& window);
  void Attach(QMdiArea& area);

  // DeviceViewAccess
  void ShowDeviceView() override;
  void ShowRegisterMap() override;
  void RefreshRegisterMap() override;

  // The device view while it is loaded, else null.
  DeviceViewWindow* View() const;

 private:
  // Shows the window, made when needed, in front.
  DeviceViewWindow& Show();

  ProjectModel& model_;
  QMdiArea* area_ = nullptr;
  QPointer<DeviceViewWindow> view_;
};

}  // namespace veldrano::setup
