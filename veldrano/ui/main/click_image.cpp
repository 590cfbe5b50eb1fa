/*
 * Turns left-button mouse events into Pressed, Released and Clicked; a release outside the picture
 * still gives Released but no click.
 */
#include "veldrano/ui/main/click_image.h"

#include <QMouseEvent>

namespace veldrano::ui {

void ClickImage::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit Pressed();
}

void ClickImage::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  emit Released();
  if (rect().contains(event->position().toPoint())) emit Clicked();
}

}  // namespace veldrano::ui
