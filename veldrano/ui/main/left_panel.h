#pragma once
// The left panel: the toolbar buttons at the top and the four collapsible
// groups of links, the first with the processor list.
#include <QWidget>
#include <array>
#include <vector>

class QComboBox;
class QLabel;
class QScrollBar;

namespace veldrano::controls {
class FreeLink;
class xFrame;
class xFrameMod;
}  // namespace veldrano::controls

namespace veldrano::ui {

// The frame docked at the left edge; the splitter sizes it.
class LeftPanel : public QWidget {
  Q_OBJECT
 public:
  explicit LeftPanel(QWidget* parent = nullptr);

  QWidget* content = nullptr;
  std::array<controls::xFrame*, 4> groups{};  // "Setup", "Peripheral", "Build", "Tools"
  std::vector<controls::xFrameMod*> toolbarButtons;
  std::vector<controls::FreeLink*> links;  // 0..38
  std::vector<QLabel*> linkPictures;  // a click on a link's picture is the link's
  QComboBox* processorList = nullptr;  // inside group 0
  QScrollBar* scrollBar = nullptr;  // scrolls the content while it is taller than the panel

  // Top of the first group, twips: 50 + the height of button 0 for every
  // enabled toolbar button.
  int PanelGroupsTop() const { return panelGroupsTop_; }
  void ComputePanelGroupsTop();
  // For each of the four groups: places the links and sizes the group (at start-up).
  void LayoutGroups();
  // Places the content and stacks the groups under the toolbar.
  void Restack();
  // The panel's width, pixels, at which every shown link caption fits in its
  // active (bold) look beside its picture, with room for the scroll bar.
  int FittingWidth() const;
  // Accordion: a click on group g closes every other group that is not pinned.
  void GroupClicked(int g);

 signals:
  void ButtonClicked(int index);
  void LinkClicked(int index);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The shown, enabled link whose row in `group` holds `at`, else -1.
  int LinkRowAt(const QWidget* group, const QPoint& at) const;
  // Scrolls by `event` while the scroll bar shows; true when it did.
  bool ScrollByWheel(QWheelEvent* event);

  int panelGroupsTop_ = 50;
  int pressedRow_ = -1;
};

}  // namespace veldrano::ui
