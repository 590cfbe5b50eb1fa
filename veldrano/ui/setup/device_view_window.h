#pragma once
// The device view. Tab 0 lists the pins of the enabled peripherals
// with the direction each needs and the one the project gives it; tab 1 shows
// the data memory by bank, tab 2 the registers without a data-memory address.
// A click on a register's name opens the popup of its bits. The window only
// reads the project.
#include <QWidget>
#include <array>
#include <cstdint>

class QTabWidget;
class QTableWidget;
class QTreeWidget;

namespace veldrano {
struct ProjectModel;
}
namespace veldrano::editors {
class ToolWindowFrame;
}

namespace veldrano::setup {

class DeviceViewWindow : public QWidget {
  Q_OBJECT
 public:
  explicit DeviceViewWindow(ProjectModel& model, QWidget* parent = nullptr);
  ~DeviceViewWindow() override;

  // Load, once the window has its host.
  void Load();
  // The connection list, on tab 0.
  void FillConnectionList();
  // The register map by bank, on tab 1.
  void FillRegisterMap();
  // The non-memory-mapped registers, on tab 2.
  void FillNonMappedRegisters();
  bool Unloaded() const { return unloaded_; }
  bool WindowFilledFlag() const { return filledFlag_; }

  editors::ToolWindowFrame* Frame() const { return frame_; }
  QTabWidget* tabs = nullptr;
  QTreeWidget* connectionList = nullptr;
  std::array<QTableWidget*, 2> registerGrids{};  // mapped, non-mapped
  QTableWidget* bitPopup = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Layout();
  void TabClicked(int tab);
  // Selects a tab without raising its click.
  void SelectTab(int tab);
  void GridPressed(int index, Qt::MouseButton button, QPoint position);
  // Fills bitPopup with the bits of a register; its width in pixels, 0 when the
  // text names no register.
  int ShowRegisterBits(const QString& registerText, bool nonMemoryMapped);

  ProjectModel& model_;
  editors::ToolWindowFrame* frame_ = nullptr;
  bool filledFlag_ = false;
  bool unloaded_ = false;
};

}  // namespace veldrano::setup
