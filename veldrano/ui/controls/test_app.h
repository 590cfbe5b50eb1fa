/*
 * Lets widget tests run without a user: it supplies the application object that Qt widgets need
 * and hands made-up input events straight to a widget. The events are delivered before the helper
 * returns, so a test can check the result on its next line without running an event loop.
 */
#pragma once
// One QApplication for the whole test process.
#include <QApplication>

namespace veldrano::controls::testing {

inline QApplication& App() {
  static int argc = 1;
  static char name[] = "veldrano_tests";
  static char* argv[] = {name, nullptr};
  // Never deleted, so it outlives every fixture. QApplication keeps using argc and argv, which is
  // why they are static too.
  static auto* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace veldrano::controls::testing

#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>

namespace veldrano::controls::testing {

inline void SendMouse(QWidget* target, QEvent::Type type, QPoint pos,
                      Qt::MouseButton button = Qt::LeftButton) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonPress || type == QEvent::MouseMove
                                    ? Qt::MouseButtons(button)
                                    : Qt::NoButton;
  // The position may lie outside the target, as in a drag past its edge; sendEvent still delivers
  // it there.
  QMouseEvent event(type, QPointF(pos), target->mapToGlobal(QPointF(pos)),
                    type == QEvent::MouseMove ? Qt::NoButton : button,
                    type == QEvent::MouseMove ? Qt::NoButton : held, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

inline void Click(QWidget* target, QPoint pos) {
  // The move comes first so that the target sees the pointer arrive before the press.
  SendMouse(target, QEvent::MouseMove, pos);
  SendMouse(target, QEvent::MouseButtonPress, pos);
  SendMouse(target, QEvent::MouseButtonRelease, pos);
}

// The system's pointer stays where it is, so a test ends the hover itself with Leave.
inline void Enter(QWidget* target, QPoint pos = {1, 1}) {
  QEnterEvent event{QPointF(pos), QPointF(pos), target->mapToGlobal(QPointF(pos))};
  QApplication::sendEvent(target, &event);
}

inline void Leave(QWidget* target) {
  QEvent event(QEvent::Leave);
  QApplication::sendEvent(target, &event);
}

}  // namespace veldrano::controls::testing

namespace veldrano::controls::testing {
// Base of fixtures that hold widgets as members: makes the application first.
struct AppFirst {
  // A base is constructed before the members of the derived fixture, and a QWidget cannot be
  // created without a QApplication.
  AppFirst() { App(); }
};
}  // namespace veldrano::controls::testing
