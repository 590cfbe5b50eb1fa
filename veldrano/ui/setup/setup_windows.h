#pragma once
// The set-up windows' life in the main window: the interrupt window, made on
// the first request in a frameless child window of the MDI area, reused while
// it is loaded, deleted when it closes.
#include <QPointer>

#include "veldrano/ui/main/interrupt_window_access.h"
#include "veldrano/ui/setup/interrupt_window.h"

class QMdiArea;

namespace veldrano::ui {
class MainWindow;
}
namespace veldrano::editors {
class EditorChildWindows;
}

namespace veldrano::setup {

class SetupWindows final : public ui::InterruptWindowAccess {
 public:
  explicit SetupWindows(ProjectModel& model);

  // After the main window is made: its MDI area, its notice window and the
  // BASIC editor's handler list.
  void Attach(ui::MainWindow& window, editors::EditorChildWindows& editors);
  // For tests and windows without a main window.
  void Attach(QMdiArea& area, InterruptWindowServices services);

  // InterruptWindowAccess
  void ShowInterruptWindow() override;
  void RefreshInterruptWindow() override;
  void CloseInterruptWindow() override;

  // The interrupt window while it is loaded, else null.
  InterruptWindow* Interrupts() const;

 private:
  ProjectModel& model_;
  QMdiArea* area_ = nullptr;
  InterruptWindowServices services_;
  QPointer<InterruptWindow> interrupts_;
};

}  // namespace veldrano::setup
