#pragma once
// The peripheral sheet's life in the main window: made on the first page
// request in a child window at the top left of the MDI area, reused
// afterwards, deleted when it closes.
#include <QPointer>
#include <filesystem>

#include "veldrano/sheet/page_catalogue.h"
#include "veldrano/ui/main/peripheral_sheet_access.h"
#include "veldrano/ui/sheet/peripheral_sheet.h"

class QMdiArea;

namespace veldrano::ui {

class MainWindow;

class SheetWindows final : public PeripheralSheetAccess {
 public:
  SheetWindows(ProjectModel& model, std::filesystem::path programFolder, const sheet::PageCatalogue& pages);

  // After the main window is made: its MDI area and the services it lends.
  void Attach(MainWindow& window);
  // For tests and windows without a main window.
  void Attach(QMdiArea& area, SheetWindowServices services);
  // The set-up windows' side, for sheets made afterwards: the pin tree's
  // refresh and the keypad window shown and docked.
  void AttachSetupWindows(std::function<void()> refreshPinWindow, std::function<void()> showKeypadWindow,
                          KeypadDock* keypad);

  // PeripheralSheetAccess
  void OpenPage(const std::string& pageKey, const std::string& caption) override;
  void Reload() override;
  void Close() override;

  // The sheet while it is loaded, else null (also while a closed sheet
  // waits for its deletion).
  PeripheralSheet* Sheet() const;

 private:
  ProjectModel& model_;
  std::filesystem::path programFolder_;
  const sheet::PageCatalogue& pages_;
  QMdiArea* area_ = nullptr;
  SheetWindowServices services_;
  QPointer<PeripheralSheet> sheet_;
};

}  // namespace veldrano::ui
