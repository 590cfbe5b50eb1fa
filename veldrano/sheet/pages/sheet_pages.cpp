#include "veldrano/sheet/pages/sheet_pages.h"

#include "veldrano/sheet/pages/general_page.h"

namespace veldrano::sheet {

const PageCatalogue& SheetPages() {
  // The keys in the order the builder tests them. A page without a branch
  // yet shows no rows.
  static const PageCatalogue catalogue(
      {
          {"genopt", kGeneralPageNumber, BuildGeneralPage}, {"1wire", 19},  {"rc5", 17},   {"comparator", 16}, {"mm53200", 15},
          {"stepper", 14},   {"display", 13}, {"contatori", 12}, {"mssp", 11},     {"timers", 1},
          {"ccp", 10},       {"keypad", 9},  {"rs232", 4},  {"adc", 5},         {"gp2", 18},
          {"lcd", 6},        {"glcd", 7},    {"matrix", 8}, {"usb", 21},
      },
      GeneralPageRules());
  return catalogue;
}

}  // namespace veldrano::sheet
