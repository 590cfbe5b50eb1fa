#pragma once
// The left panel's fixed tables: the toolbar buttons, the groups' links and
// the peripheral sheet page behind each link.
#include <array>
#include <string>

namespace veldrano::ui {

struct PanelLink {
  int group;            // 0 "Setup", 1 "Peripheral", 2 "Build", 3 "Tools"
  const char* caption;  // "FreeLink1" for a placeholder
  const char* toolTip;  // "" for none
  bool enabled;         // false: a hidden placeholder
};

inline constexpr int kLinkCount = 39;
extern const std::array<PanelLink, kLinkCount> kPanelLinks;

inline constexpr int kToolbarButtonCount = 11;
extern const std::array<const char*, kToolbarButtonCount> kToolbarCaptions;

// Toolbar indices with an action of their own.
inline constexpr int kBuildAllButton = 7;
inline constexpr int kBuildLink = 27;
inline constexpr int kAssembleLink = 28;  // "Compile ZELKO": the assembler alone
inline constexpr int kPinLink = 17;
inline constexpr int kInterruptLink = 19;
inline constexpr int kConnectionsLink = 22;
inline constexpr int kRegisterMapButton = 9;
inline constexpr int kTerminalLink = 33;
inline constexpr int kConverterLink = 34;
inline constexpr int kHidTerminalLink = 35;

// The first and last link of a group.
struct LinkRange {
  int first;
  int last;
};
LinkRange LinksOfGroup(int group);

// PeripheralModuleName: the sheet page key of a link; "" without a page.
std::string PeripheralModuleName(int index);

// Links whose windows are not part of the program yet: shown disabled.
bool LinkAvailable(int index);

}  // namespace veldrano::ui
