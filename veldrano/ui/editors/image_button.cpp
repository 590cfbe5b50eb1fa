/*
 * Turns a picture label into a button that signals each press and release, and a click when both
 * happen on it.
 */
#include "veldrano/ui/editors/image_button.h"

#include <QMouseEvent>

namespace veldrano::editors {

ImageButton::ImageButton(QWidget* parent) : QLabel(parent) { setScaledContents(true); }

void ImageButton::mousePressEvent(QMouseEvent* event) {
  down_ = true;
  emit Pressed();
  event->accept();
}

void ImageButton::mouseReleaseEvent(QMouseEvent* event) {
  const bool wasDown = down_;
  down_ = false;
  emit Released();
  // A press dragged off the label gives Released but no Clicked.
  if (wasDown && rect().contains(event->position().toPoint())) emit Clicked();
  event->accept();
}

}  // namespace veldrano::editors
