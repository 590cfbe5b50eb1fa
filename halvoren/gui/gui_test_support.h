#pragma once
// Shared pieces of the window tests: one application, a scratch folder, and
// a paint counter.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace halvoren::gui::testing {

inline QApplication& App() {
  static int argc = 1;
  static char name[] = "halvoren_gui_tests";
  static char* argv[] = {name, nullptr};
  static auto* app = new QApplication(argc, argv);
  return *app;
}

// Base of fixtures that hold widgets as members: makes the application first.
struct AppFirst {
  AppFirst() { App(); }
};

// A fresh folder with a short path (the dialog refuses source names over 62
// characters), removed at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/hgui_XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path Write(const std::string& name, const std::string& text) const {
    std::ofstream(path_ / name, std::ios::binary) << text;
    return path_ / name;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path path_;
};

// Shows a window and lets events run until it can be painted; false if the
// display has not exposed it within ten seconds. processEvents returns at
// once when nothing is queued, so the wait is timed by the clock.
inline bool ShowExposed(QWidget& window) {
  window.show();
  QElapsedTimer waited;
  waited.start();
  auto exposed = [&] { return window.windowHandle() && window.windowHandle()->isExposed(); };
  while (!exposed() && waited.elapsed() < 10000) {
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
  return exposed();
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QObject* target) { target->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
};

}  // namespace halvoren::gui::testing
