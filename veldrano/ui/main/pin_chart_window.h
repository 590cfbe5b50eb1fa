#pragma once
// A minimal pin chart window (title and picture) until the device views
// bring the full one.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <filesystem>

class QLabel;
class QMdiArea;
class QMdiSubWindow;

namespace veldrano {
struct ProjectModel;
}

namespace veldrano::ui {

class PinChartForm : public QWidget {
  Q_OBJECT
 public:
  explicit PinChartForm(QWidget* parent = nullptr);
  QLabel* Label3 = nullptr;    // title
  QLabel* Picture2 = nullptr;  // the picture, inside a scroll area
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
