#pragma once
// The set-up windows' life in the main window: the interrupt window, the pin
// direction tree and the keypad set-up window, each made on the first request
// in a child window of the MDI area at its design place, reused while it is
// loaded, deleted when it closes.
#include <QPointer>
#include <string>

#include "veldrano/ui/main/interrupt_window_access.h"
#include "veldrano/ui/main/pin_window_access.h"
#include "veldrano/ui/setup/interrupt_window.h"
#include "veldrano/ui/setup/keypad_window.h"
#include "veldrano/ui/setup/pin_window.h"
#include "veldrano/ui/sheet/peripheral_sheet.h"

class QMdiArea;

namespace veldrano::ui {
class MainWindow;
class SheetWindows;
}  // namespace veldrano::ui
namespace veldrano::editors {
class EditorChildWindows;
}

namespace veldrano::setup {

class SetupWindows final : public ui::InterruptWindowAccess, public ui::PinWindowAccess, public ui::KeypadDock {
 public:
  explicit SetupWindows(ProjectModel& model);

  // After the main window is made: its MDI area, its notice window and
  // message box, the BASIC editor's handler list and the peripheral sheet's
  // side (pin refresh, keypad window).
  void Attach(ui::MainWindow& window, editors::EditorChildWindows& editors, ui::SheetWindows& sheets);
  // For tests and windows without a main window.
  void Attach(QMdiArea& area, InterruptWindowServices services, MessageBox& messages);

  // InterruptWindowAccess
  void ShowInterruptWindow() override;
  void RefreshInterruptWindow() override;
  void CloseInterruptWindow() override;

  // PinWindowAccess
  void ShowPinWindow() override;
  void RefreshPinWindow() override;

  // The keypad window, shown and brought to the front; the sheet docks it.
  void ShowKeypadWindow();
  // KeypadDock
  void DockAt(const QPoint& topLeft, int width) override;
  void Close() override;

  // The windows while they are loaded, else null.
  InterruptWindow* Interrupts() const;
  PinWindow* Pins() const;
  KeypadWindow* Keypad() const;

 private:
  ProjectModel& model_;
  QMdiArea* area_ = nullptr;
  MessageBox* messages_ = nullptr;
  InterruptWindowServices services_;
  std::function<QColor()> sheetColour_;
  std::string keypadFocusKey_;
  QPointer<InterruptWindow> interrupts_;
  QPointer<PinWindow> pins_;
  QPointer<KeypadWindow> keypad_;
};

}  // namespace veldrano::setup
