// The left panel's layout arithmetic and the menu table.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "veldrano/ui/main/menu_icons.h"
#include "veldrano/ui/main/menu_table.h"
#include "veldrano/ui/main/panel_layout.h"
#include "veldrano/ui/main/panel_links.h"
#include "veldrano/ui/main/tests/test_support.h"

namespace veldrano::ui {
namespace {

// Checks the left panel's positions and the menu and link tables against fixed figures, without
// opening a window. The flags gathered here from the link table go to LayoutGroupLinks, so a
// change to a link's enabled flag shifts the expected tops and heights below. The range includes
// its last link, and index 0 of the result is the group's first link, not the table's.
std::vector<bool> GroupLinks(int group) {
  std::vector<bool> shown;
  const LinkRange range = LinksOfGroup(group);
  for (int i = range.first; i <= range.last; ++i) shown.push_back(kPanelLinks[static_cast<std::size_t>(i)].enabled);
  return shown;
}

TEST(PanelLayoutTest, GroupLinkTopsAndHeights) {
  struct Case {
    int group;
    double combo;
    double firstTop, lastVisibleTop, height;
  };
  // A group's height is its last visible top plus 375: 480 + 16 * 280 = 4960, and 5335 in all.
  // Hidden links take no pitch, so three visible ones end at 480 + 2 * 280 = 1040. The list's 315
  // moves the first top from 480 to 795.
  const Case cases[] = {
      {1, 0, 480, 4960, 5335},     // 17 links, pitch 280
      {2, 0, 480, 1040, 1415},     // three visible of six
      {3, 0, 480, 1040, 1415},
      {0, 315, 795, 2195, 2570},   // under the processor list
  };
  for (const Case& c : cases) {
    const std::vector<bool> shown = GroupLinks(c.group);
    const GroupLinkLayout layout = LayoutGroupLinks(shown, c.combo);
    EXPECT_EQ(layout.linkTops.front(), c.firstTop) << c.group;
    EXPECT_EQ(layout.pictureTops.front(), c.firstTop + 40) << c.group;
    std::size_t last = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      if (shown[i]) last = i;
    }
    EXPECT_EQ(layout.linkTops[last], c.lastVisibleTop) << c.group;
    EXPECT_EQ(layout.groupHeight, c.height) << c.group;
  }
  // With no link visible only the 375 remains.
  EXPECT_EQ(LayoutGroupLinks({false, false}, 0).groupHeight, 375);
}

TEST(PanelLayoutTest, ToolbarTopsWithAndWithoutDisabledButtons) {
  const std::vector<double> heights(4, 345);
  EXPECT_EQ(ToolbarTops(heights, {true, true, true, true}, true), (std::vector<double>{50, 395, 740, 1085}));
  // Each top is the one before plus 345, from 50. With the last argument true, a disabled button
  // keeps its entry but takes no room, so the third starts at 395 as well; with false it keeps its
  // place.
  EXPECT_EQ(ToolbarTops(heights, {true, false, true, true}, true), (std::vector<double>{50, 395, 395, 740}));
  EXPECT_EQ(ToolbarTops(heights, {true, false, true, true}, false), (std::vector<double>{50, 395, 740, 1085}));
}

TEST(PanelLinksTest, PeripheralPagesOfTheLinks) {
  EXPECT_EQ(PeripheralModuleName(0), "rs232");
  EXPECT_EQ(PeripheralModuleName(8), "contatori");
  EXPECT_EQ(PeripheralModuleName(16), "usb");
  EXPECT_EQ(PeripheralModuleName(18), "timers");
  EXPECT_EQ(PeripheralModuleName(20), "genopt");
  // 17 lies between two links that have pages, so an empty name is a normal answer inside the
  // range too.
  EXPECT_EQ(PeripheralModuleName(17), "");
  EXPECT_EQ(PeripheralModuleName(27), "");
}

TEST(MenuTableTest, NamesAreUniqueAndEveryIconKeyHasAPicture) {
  testing::App();
  std::set<std::string> names;
  std::set<std::string> menus;
  for (const MenuItemSpec& item : MainMenuItems()) {
    EXPECT_TRUE(names.insert(item.name).second) << item.name;
    // An item with no menu is a menu itself. The set fills as the loop runs, so a menu has to
    // stand in the table before its items.
    if (*item.menu == '\0') menus.insert(item.name);
    else EXPECT_TRUE(menus.count(item.menu)) << item.name;
    if (*item.iconKey != '\0') EXPECT_FALSE(MenuIcon(item.iconKey).isNull()) << item.iconKey;
  }
  // An unknown key gives a null picture, which is what lets the check in the loop catch a mistyped
  // one.
  EXPECT_TRUE(MenuIcon("").isNull());
  EXPECT_TRUE(MenuIcon("s_Key99").isNull());
}

}  // namespace
}  // namespace veldrano::ui
