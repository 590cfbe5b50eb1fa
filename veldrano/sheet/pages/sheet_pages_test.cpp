#include "veldrano/sheet/pages/sheet_pages.h"

#include <gtest/gtest.h>

namespace veldrano::sheet {
namespace {

TEST(SheetPagesTest, EveryPageKeyWithItsPageNumber) {
  struct Case {
    const char* key;
    int pageNumber;
  };
  const Case cases[] = {{"rs232", 4},  {"adc", 5},      {"lcd", 6},      {"glcd", 7},      {"matrix", 8},
                        {"keypad", 9}, {"ccp", 10},     {"mssp", 11},    {"contatori", 12}, {"display", 13},
                        {"stepper", 14}, {"mm53200", 15}, {"comparator", 16}, {"rc5", 17},  {"gp2", 18},
                        {"1wire", 19}, {"usb", 21},     {"timers", 1},   {"genopt", 3}};
  EXPECT_EQ(SheetPages().Pages().size(), std::size(cases));
  for (const Case& c : cases) {
    const PageEntry* page = SheetPages().FindPage(c.key);
    ASSERT_NE(page, nullptr) << c.key;
    EXPECT_EQ(page->pageNumber, c.pageNumber) << c.key;
  }
}

}  // namespace
}  // namespace veldrano::sheet
