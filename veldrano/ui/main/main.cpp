#include <QApplication>

#include "veldrano/ui/main/main_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Veldrano");
  veldrano::ui::MainWindow window;
  window.show();
  return QApplication::exec();
}
