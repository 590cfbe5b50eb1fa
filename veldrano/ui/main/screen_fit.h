#pragma once
// Top-level windows kept within their screen's work area, title bar and
// borders included.
#include <QSize>

class QWidget;

namespace veldrano::ui {

// `wanted`, made small enough that the window with a frame of the style's
// title bar fits the work area of the screen it will open on.
QSize SizeWithinScreen(const QWidget& window, QSize wanted);

// Moves the window's frame inside its screen's work area, shrinking the
// window when the frame is larger.
void KeepFrameOnScreen(QWidget& window);

// KeepFrameOnScreen now, and again once a window manager has framed the
// window (its first exposure), when that is still to come.
void KeepFrameOnScreenWhenFramed(QWidget& window);

}  // namespace veldrano::ui
