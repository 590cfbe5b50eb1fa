#pragma once
// The help window's pages: tab name and text.
#include <span>

namespace halvoren::gui {

struct HelpPage {
  const char* name;
  const char* text;
};

// Page 0 "Introduction" to page 6 "FAQ".
std::span<const HelpPage> HelpPages();

inline constexpr int kFaqPage = 6;

}  // namespace halvoren::gui
