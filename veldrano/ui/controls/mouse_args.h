#pragma once
// Mouse event arguments in the form the controls' events carry them: button
// and shift masks as 16-bit integers, coordinates in twips.
#include <QMouseEvent>
#include <cstdint>

#include "veldrano/ui/controls/twips.h"

namespace veldrano::controls {

struct MouseArgs {
  int16_t Button = 0;  // 1 left, 2 right, 4 middle
  int16_t Shift = 0;   // 1 shift, 2 ctrl, 4 alt
  float X = 0;
  float Y = 0;
};

inline int16_t ButtonMask(Qt::MouseButtons buttons) {
  int16_t mask = 0;
  if (buttons & Qt::LeftButton) mask |= 1;
  if (buttons & Qt::RightButton) mask |= 2;
  if (buttons & Qt::MiddleButton) mask |= 4;
  return mask;
}

inline int16_t ShiftMask(Qt::KeyboardModifiers modifiers) {
  int16_t mask = 0;
  if (modifiers & Qt::ShiftModifier) mask |= 1;
  if (modifiers & Qt::ControlModifier) mask |= 2;
  if (modifiers & Qt::AltModifier) mask |= 4;
  return mask;
}

// Down and up report the button that changed, a move the buttons held.
inline MouseArgs ArgsOf(const QMouseEvent* event) {
  const bool move = event->type() == QEvent::MouseMove;
  return {ButtonMask(move ? event->buttons() : Qt::MouseButtons(event->button())),
          ShiftMask(event->modifiers()),
          static_cast<float>(PixelsToTwips(event->position().x())),
          static_cast<float>(PixelsToTwips(event->position().y()))};
}

}  // namespace veldrano::controls
