#pragma once
// The device view as the main window sees it: opened on its connection list
// from the left panel, on its register map from the toolbar, and its register
// map refilled after a compile or a project change while it is open.
namespace veldrano::ui {

class DeviceViewAccess {
 public:
  virtual ~DeviceViewAccess() = default;
  // Shows the window (loaded on first use), brings it to the front and
  // rebuilds the connection list.
  virtual void ShowDeviceView() = 0;
  // The same window on its register map by bank.
  virtual void ShowRegisterMap() = 0;
  // The register map, while the window is loaded.
  virtual void RefreshRegisterMap() = 0;
};

}  // namespace veldrano::ui
