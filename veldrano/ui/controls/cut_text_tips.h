#pragma once
// Texts cut by a narrow cell, column header or list row show whole on hover.
class QAbstractItemView;

namespace veldrano::controls {

// From now on a hover over a cell or header section of `view` whose text
// does not fit shows the whole text as a tool tip.
void ShowCutTextsOnHover(QAbstractItemView& view);

}  // namespace veldrano::controls
