#pragma once
// The left panel's frame with its four groups and the processor list. The
// toolbar buttons and the groups' links come with the left panel and the
// toolbar of their own; until then the groups hold only the processor list.
#include <QWidget>
#include <array>
#include <vector>

class QComboBox;

namespace veldrano::controls {
class xFrame;
class xFrameMod;
}  // namespace veldrano::controls

namespace veldrano::ui {

// Pic2: the frame docked at the left edge; the splitter sizes it.
class LeftPanel : public QWidget {
  Q_OBJECT
 public:
  explicit LeftPanel(QWidget* parent = nullptr);

  QWidget* picLeft = nullptr;  // the content
  std::array<controls::xFrame*, 4> xFrame1{};  // "Setup", "Peripheral", "Build", "Tools"
  std::vector<controls::xFrameMod*> xFrameMod1;  // toolbar buttons (none yet)
  QComboBox* Combo1 = nullptr;  // processor list, inside group 0

  // Top of the first group, twips: 50 + the height of button 0 for every
  // enabled toolbar button.
  int PanelGroupsTop() const { return panelGroupsTop_; }
  void ComputePanelGroupsTop();
  // Sizes the groups for their content (at start-up).
  void LayoutGroups();
  // Places the content and stacks the groups under the toolbar.
  void Restack();
  // Accordion: a click on group g closes every other group that is not pinned.
  void GroupClicked(int g);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int panelGroupsTop_ = 50;
};

}  // namespace veldrano::ui
