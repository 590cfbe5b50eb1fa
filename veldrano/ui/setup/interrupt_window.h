#pragma once
// The interrupt window. The right list holds the interrupt sources of
// the selected processor, the left list their low-priority entries (shown on
// the 18-series only, whose sources have priority bits);
// a check edits the project's interrupt records at once. The hint label under
// the lists shows the text of the item under the mouse.
#include <QPixmap>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "veldrano/ui/setup/interrupt_list.h"

class QLabel;
class QListWidget;
class QListWidgetItem;

namespace veldrano {
struct ProjectModel;
}
namespace veldrano::editors {
class ToolWindowFrame;
}

namespace veldrano::setup {

inline constexpr int kInterruptWindow = 4;  // window number of the interrupt window

struct InterruptWindowServices {
  // ShowHint with a string-table number.
  std::function<void(int number)> showNotice;
  // FillInterruptSubList of the BASIC editor, while that window is open.
  std::function<void()> refillHandlerList;
  // The picture in the bottom-left corner.
  QPixmap picture;
};

class InterruptWindow : public QWidget {
  Q_OBJECT
 public:
  InterruptWindow(ProjectModel& model, InterruptWindowServices services, QWidget* parent = nullptr);
  ~InterruptWindow() override;

  // Load, once the window has its host.
  void Load();
  // Fills the lists for the selected processor; keeps them while the
  // processor is the one they were built for.
  void FillLists();
  // The window is no longer the active one: the handler list follows a change.
  void Deactivate();
  void Activate();
  bool Unloaded() const { return unloaded_; }
  bool WindowFilledFlag() const { return filledFlag_; }

  const std::vector<InterruptItem>& Items() const { return items_; }
  editors::ToolWindowFrame* Frame() const { return frame_; }
  QListWidget* interruptList = nullptr;  // interrupt items
  QListWidget* priorityList = nullptr;   // priority entries
  std::array<QLabel*, 3> headers{};      // " Low Priority", " Interrupt"; the hint
  QLabel* cornerPicture = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Layout();
  // Whether an item has a priority bit: the priority column shows then only.
  bool HasPriorities() const;
  // The checks as the interrupt records hold them; raises no check events.
  void ShowChecks();
  void InterruptChecked(QListWidgetItem* item);
  void PriorityChecked(QListWidgetItem* item);
  void ShowHintAt(QPoint position);

  ProjectModel& model_;
  InterruptWindowServices services_;
  editors::ToolWindowFrame* frame_ = nullptr;
  std::vector<InterruptItem> items_;
  bool filledFlag_ = false;
  bool unloaded_ = false;
};

}  // namespace veldrano::setup
