/*
 * Computes positions in twips for the left panel's toolbar buttons and group links, without
 * touching any widget.
 */
#include "veldrano/ui/main/panel_layout.h"

namespace veldrano::ui {

std::vector<double> ToolbarTops(const std::vector<double>& heights, const std::vector<bool>& enabled,
                                bool skipDisabled) {
  std::vector<double> tops(heights.size());
  double y = kToolbarOrigin;
  for (std::size_t b = 0; b < heights.size(); ++b) {
    tops[b] = y;
    if (!skipDisabled || enabled[b]) y += heights[b];
  }
  return tops;
}

GroupLinkLayout LayoutGroupLinks(const std::vector<bool>& enabled, double comboHeight) {
  GroupLinkLayout layout;
  const double base = comboHeight + kFirstLinkTop;
  double y = comboHeight;
  for (std::size_t i = 0; i < enabled.size(); ++i) {
    const double top = static_cast<double>(i) * (kLinkHeight + kLinkGap) + base;
    layout.linkTops.push_back(top);
    layout.pictureTops.push_back(top + kPictureDrop);
    if (enabled[i]) y = top;
  }
  // The last enabled link sets the height: without a combo and with link 1 the last enabled, 375 +
  // 760 = 1135. With none enabled it is 375 + comboHeight.
  layout.groupHeight = kLinkHeight / 2 * 3 + y;
  return layout;
}

}  // namespace veldrano::ui
