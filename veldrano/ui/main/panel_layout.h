#pragma once
// The left panel's layout arithmetic in twips: toolbar button tops, the link
// tops of a group and the group's height.
#include <vector>

namespace veldrano::ui {

inline constexpr int kToolbarOrigin = 50;
inline constexpr int kLinkHeight = 250;
inline constexpr int kLinkGap = 30;
inline constexpr int kFirstLinkTop = 480;
inline constexpr int kPictureDrop = 40;
inline constexpr int kLinkLeft = 100;
inline constexpr int kLinkInset = 700;
inline constexpr int kPictureRightMargin = 210;
inline constexpr int kGroupFoot = 375;

// Tops of the buttons, each placed under the one before; a disabled button
// keeps its place when `skipDisabled` is false and takes none when true.
std::vector<double> ToolbarTops(const std::vector<double>& heights, const std::vector<bool>& enabled,
                                bool skipDisabled);

struct GroupLinkLayout {
  std::vector<double> linkTops;     // one per link; shown only when enabled
  std::vector<double> pictureTops;  // one per link
  double groupHeight = 0;
};

// Links of one group: `enabled` in index order, `comboHeight` 0 for groups
// without the processor list.
GroupLinkLayout LayoutGroupLinks(const std::vector<bool>& enabled, double comboHeight);

}  // namespace veldrano::ui
