#pragma once
// The pin direction tree as the main window sees it: shown from the left
// panel, built again after a project or device change and after a compile
// changed pin directions.
namespace veldrano::ui {

class PinWindowAccess {
 public:
  virtual ~PinWindowAccess() = default;
  // Shows the window (loaded on first use) and brings it to the front.
  virtual void ShowPinWindow() = 0;
  // The pin window's FillWindow and a repaint, while the window is loaded.
  virtual void RefreshPinWindow() = 0;
};

}  // namespace veldrano::ui
