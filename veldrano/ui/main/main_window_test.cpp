#include "veldrano/ui/main/main_window.h"

#include <QApplication>
#include <QMdiArea>
#include <QTimer>
#include <gtest/gtest.h>

TEST(MainWindow, StartsAndClosesCleanly) {
  int argc = 1;
  char name[] = "veldrano";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  veldrano::ui::MainWindow window;
  window.show();
  EXPECT_EQ(window.windowTitle(), "Veldrano");
  EXPECT_NE(window.MdiArea(), nullptr);
  QTimer::singleShot(0, &window, [&] { window.close(); });
  QTimer::singleShot(0, &app, &QApplication::quit);
  EXPECT_EQ(QApplication::exec(), 0);
}
