#pragma once
// The pin chart window. One picture (the device's pin chart or a
// peripheral diagram) in a white scrolling area under the caption strip,
// whose title ShowPeripheralPicture sets.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <filesystem>

class QLabel;
class QMdiArea;
class QScrollArea;
class QMdiSubWindow;

namespace veldrano {
struct ProjectModel;
}

namespace veldrano::editors {
class ToolWindowFrame;
}

namespace veldrano::ui {

class PinChartForm : public QWidget {
  Q_OBJECT
 public:
  explicit PinChartForm(QWidget* parent = nullptr);
  editors::ToolWindowFrame* Frame() const { return frame_; }
  QLabel* titleLabel = nullptr;   // in the strip
  QScrollArea* scroller = nullptr;
  QLabel* picture = nullptr;      // sized to the picture

 signals:
  // Unload: the window was closed (its close image, the MDI area).
  void Closed();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  editors::ToolWindowFrame* frame_ = nullptr;
};

class PinChartWindow {
 public:
  // Keeps ToolOpenFlags entry 2 of the model while loaded.
  PinChartWindow(QMdiArea& area, ProjectModel& model) : area_(area), model_(model) {}
  ~PinChartWindow();

  void Show();
  void BringToFront();
  void LoadPicture(const std::filesystem::path& file);
  void SetTitle(const QString& title);
  void Close();
  bool Loaded() const { return !sub_.isNull(); }
  PinChartForm* Form() const { return form_; }

 private:
  QMdiArea& area_;
  ProjectModel& model_;
  QPointer<QMdiSubWindow> sub_;
  QPointer<PinChartForm> form_;
  QMetaObject::Connection closedWatch_;
};

}  // namespace veldrano::ui
