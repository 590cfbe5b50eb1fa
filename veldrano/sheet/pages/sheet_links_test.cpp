// The left panel's links open the pages of the sheet.
#include <gtest/gtest.h>

#include "veldrano/sheet/pages/sheet_pages.h"
#include "veldrano/ui/main/panel_links.h"

namespace veldrano::sheet {
namespace {

TEST(SheetLinksTest, EachPeripheralLinkNamesAPageWithItsCaptionAndNumber) {
  struct Case {
    int link;
    const char* caption;
    const char* key;
    int pageNumber;
  };
  const Case cases[] = {
      {0, "Usart - RS 232", "rs232", 4},  {1, "A/D converter", "adc", 5},     {2, "LCD", "lcd", 6},
      {3, "Graphic LCD", "glcd", 7},      {4, "Dot Matrix", "matrix", 8},     {5, "Keyboard", "keypad", 9},
      {6, "C.C.Pwm", "ccp", 10},          {7, "M.S.S.P.", "mssp", 11},        {8, "Counter", "contatori", 12},
      {9, "Serial Display", "display", 13}, {10, "Stepper motors", "stepper", 14},
      {11, "Codec MM53200", "mm53200", 15}, {12, "Comparator", "comparator", 16}, {13, "RC5 ", "rc5", 17},
      {14, "GP2 Sharp", "gp2", 18},       {15, "1-Wire", "1wire", 19},        {16, "USB 2.0", "usb", 21},
      {18, "Timer", "timers", 1},         {20, "Property", "genopt", 3},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(ui::kPanelLinks[c.link].caption, c.caption) << c.link;
    const std::string key = ui::PeripheralModuleName(c.link);
    EXPECT_EQ(key, c.key) << c.link;
    const PageEntry* page = SheetPages().FindPage(key);
    ASSERT_NE(page, nullptr) << c.link;
    EXPECT_EQ(page->pageNumber, c.pageNumber) << c.link;
  }
  EXPECT_EQ(ui::PeripheralModuleName(17), "");
}

}  // namespace
}  // namespace veldrano::sheet
