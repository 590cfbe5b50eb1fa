#pragma once
// What the tool windows' tests share: keys typed as the keyboard sends them,
// and a picture of a window for a look by eye.
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <cstdlib>
#include <filesystem>

namespace veldrano::tools::testing {

// Keys as the keyboard sends them: a character, or a backspace (code 8).
inline void Type(QWidget* target, const QString& keys) {
  for (QChar c : keys) {
    const int key = c == QChar(8) ? int(Qt::Key_Backspace) : int(c.toUpper().unicode());
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, c == QChar(8) ? QString() : QString(c));
    QApplication::sendEvent(target, &press);
  }
}

// A PNG for a look by eye, when VELDRANO_SCREENSHOTS names a folder
// (VELDRANO_SCREENSHOTS=<dir> QT_QPA_PLATFORM=xcb xvfb-run -a <the test>).
inline void Picture(QWidget& window, const char* name) {
  const char* folder = std::getenv("VELDRANO_SCREENSHOTS");
  if (!folder) return;
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  window.grab().save(QString::fromStdString((std::filesystem::path(folder) / name).string()));
}

}  // namespace veldrano::tools::testing
