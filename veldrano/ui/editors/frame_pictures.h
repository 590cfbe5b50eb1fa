#pragma once
// The small pictures of the tool windows' caption strips, drawn here.
#include <QPixmap>

namespace veldrano::editors {

enum class FramePicture {
  CloseReleased,
  ClosePressed,
  MaximiseReleased,
  MaximisePressed,
  RollUpReleased,
  RollUpPressed,
  RestoreReleased,
  RestorePressed,
  Icon,
};

// 16 x 16 pixels.
QPixmap DrawFramePicture(FramePicture picture);

}  // namespace veldrano::editors
