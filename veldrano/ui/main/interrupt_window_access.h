#pragma once
// The interrupt window as the main window sees it: shown from the left panel,
// its lists rebuilt after a change of processor or a new project, unloaded by
// File Open and ReOpen.
namespace veldrano::ui {

class InterruptWindowAccess {
 public:
  virtual ~InterruptWindowAccess() = default;
  // Shows the window (loaded on first use) and brings it to the front.
  virtual void ShowInterruptWindow() = 0;
  // The interrupt window's FillLists and a repaint, while the window is loaded.
  virtual void RefreshInterruptWindow() = 0;
  // Unloads the window while it is loaded.
  virtual void CloseInterruptWindow() = 0;
};

}  // namespace veldrano::ui
