#pragma once
// The small pictures the windows draw for themselves.
#include <QIcon>
#include <QPixmap>

namespace veldrano::ui {

// The abort image of the progress and notice windows (16 x 16), up or held down.
QPixmap AbortPicture(bool pressed);
// The small arrow at the right end of a left panel link (7 x 8).
QPixmap LinkArrowPicture();
// The notice window's icon (16 x 16).
QPixmap NoticePicture();
// The program's icon: a chip with a V on it, in the sizes a desktop asks for.
QIcon ProgramIcon();

}  // namespace veldrano::ui
