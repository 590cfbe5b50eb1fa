#pragma once
// The peripheral sheet as the main window sees it: opened on a page from the
// left panel, built again after a change of processor, closed by File Open,
// ReOpen and a compile.
#include <string>

namespace veldrano::ui {

class PeripheralSheetAccess {
 public:
  virtual ~PeripheralSheetAccess() = default;
  // Shows the sheet (made on first use), brings it to the front and builds
  // page `pageKey` under the title `caption`.
  virtual void OpenPage(const std::string& pageKey, const std::string& caption) = 0;
  // The page shown, built again for the processor now chosen.
  virtual void Reload() = 0;
  // Unloads the sheet.
  virtual void Close() = 0;
};

}  // namespace veldrano::ui
