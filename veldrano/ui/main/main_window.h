#pragma once
#include <QMainWindow>

class QMdiArea;

namespace veldrano::ui {

// The MDI main window that holds every other window of the environment.
class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(QWidget* parent = nullptr);
  QMdiArea* MdiArea() const { return mdi_; }

 private:
  QMdiArea* mdi_;
};

}  // namespace veldrano::ui
