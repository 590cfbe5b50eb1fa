#pragma once
// Vertical gradient pictures of the panels: the first colour along the top
// row, the second along the bottom row, one colour per row.
#include <QImage>
#include <vector>

#include "veldrano/ui/controls/ole_color.h"

namespace veldrano::controls {

// Colour of each row (plain RGB); only the low three bytes of each colour count.
// A single row takes the first colour; no rows give an empty list.
std::vector<OleColor> GradientRows(int height, OleColor first, OleColor second);

// A width x height picture filled with GradientRows; a null image when either
// side is below one pixel.
QImage CreateGradientPicture(int width, int height, OleColor first, OleColor second);

}  // namespace veldrano::controls
