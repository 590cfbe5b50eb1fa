#pragma once
// Waiting for a window manager in the framed window tests.
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <string>

namespace veldrano::ui::testing {

inline void RunEventsFor(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) {
    QApplication::processEvents();
    QThread::msleep(10);
  }
}

// The window's frame as the window system tells it now (a widget keeps the
// margins it was first told until it moves).
inline QRect FrameOf(const QWidget& window) {
  const QWindow* handle = window.windowHandle();
  return handle != nullptr ? handle->frameGeometry() : window.frameGeometry();
}

// Shown on the screen with a title bar above it.
inline bool Framed(const QWidget& window) {
  const QWindow* handle = window.windowHandle();
  return window.isVisible() && handle != nullptr && handle->isExposed() && FrameOf(window).height() > window.height();
}

// What the window system says of a window that was not framed.
inline std::string FrameReport(const QWidget& window) {
  const QWindow* handle = window.windowHandle();
  if (handle == nullptr) return "no native window";
  const QMargins m = handle->frameMargins();
  const QRect g = handle->geometry();
  return "visible " + std::to_string(window.isVisible()) + ", exposed " + std::to_string(handle->isExposed()) +
         ", state " + std::to_string(static_cast<int>(handle->windowStates())) + ", window " +
         std::to_string(g.x()) + "," + std::to_string(g.y()) + " " + std::to_string(g.width()) + "x" +
         std::to_string(g.height()) + ", margins " + std::to_string(m.left()) + "," + std::to_string(m.top()) + "," +
         std::to_string(m.right()) + "," + std::to_string(m.bottom());
}

// Lets the window manager frame the window and the window answer it; a busy
// machine may take seconds.
inline void WaitForFrame(const QWidget& window) {
  QElapsedTimer timer;
  timer.start();
  while (!Framed(window) && timer.elapsed() < 20000) RunEventsFor(20);
  RunEventsFor(500);
}

}  // namespace veldrano::ui::testing
