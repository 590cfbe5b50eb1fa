#pragma once
// The pin direction tree ("Pin IN/OUT"). One root per port of the
// selected processor, one node per named pin; a click on a pin switches it
// between input and output in the project's PinDirection.
#include <QWidget>
#include <vector>

#include "veldrano/ui/setup/pin_tree.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace veldrano {
class MessageBox;
struct ProjectModel;
}  // namespace veldrano
namespace veldrano::editors {
class ToolWindowFrame;
}

namespace veldrano::setup {

inline constexpr int kPinWindow = 3;  // window number of the pin window

class PinWindow : public QWidget {
  Q_OBJECT
 public:
  PinWindow(ProjectModel& model, MessageBox& messages, QWidget* parent = nullptr);

  // Load, once the window has its host.
  void Load();
  // The tree built again; the no-device message.
  void FillWindow();
  void BuildTree();
  bool Unloaded() const { return unloaded_; }
  bool WindowFilledFlag() const { return filledFlag_; }

  editors::ToolWindowFrame* Frame() const { return frame_; }
  QTreeWidget* pinTree = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Layout();
  // The window grows (within the MDI area) until every pin text shows whole.
  void WidenToPins();
  void NodeClicked(QTreeWidgetItem* item);
  void ShowNode(QTreeWidgetItem* item, const PinNode& node);

  ProjectModel& model_;
  MessageBox& messages_;
  editors::ToolWindowFrame* frame_ = nullptr;
  std::vector<PinRoot> roots_;
  bool filledFlag_ = false;
  bool unloaded_ = false;
};

}  // namespace veldrano::setup
