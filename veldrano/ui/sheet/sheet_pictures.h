#pragma once
// The pictures of the peripheral sheet, drawn by the program: one per page
// number and the close image of the caption strip, up or held down.
#include <QPixmap>

namespace veldrano::ui {

// The picture of page number `number` (1..22); an empty pixmap for others.
QPixmap SheetPagePicture(int number);
// The close image (15 x 15).
QPixmap SheetClosePicture(bool pressed);

}  // namespace veldrano::ui
