#pragma once
// Waiting for a window manager in the framed window tests.
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

namespace veldrano::ui::testing {

inline void RunEventsFor(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) {
    QApplication::processEvents();
    QThread::msleep(10);
  }
}

// Lets the window manager frame the window and the window answer it.
inline void WaitForFrame(const QWidget& window) {
  QElapsedTimer timer;
  timer.start();
  while (window.frameGeometry() == window.geometry() && timer.elapsed() < 5000) RunEventsFor(20);
  RunEventsFor(500);
}

}  // namespace veldrano::ui::testing
