#include "veldrano/ui/main/main_window.h"

#include <QMdiArea>

namespace veldrano::ui {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), mdi_(new QMdiArea(this)) {
  setWindowTitle("Veldrano");
  setCentralWidget(mdi_);
  resize(1024, 720);
}

}  // namespace veldrano::ui
