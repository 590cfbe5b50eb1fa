#include "veldrano/sheet/pages/sheet_pages.h"

#include "veldrano/sheet/pages/general_page.h"
#include "veldrano/sheet/pages/mssp_page.h"
#include "veldrano/sheet/pages/usart_page.h"
#include "veldrano/sheet/pages/usb_page.h"

namespace veldrano::sheet {

namespace {

std::vector<StoreRule> Joined(std::initializer_list<std::vector<StoreRule>> parts) {
  std::vector<StoreRule> rules;
  for (const std::vector<StoreRule>& part : parts) rules.insert(rules.end(), part.begin(), part.end());
  return rules;
}

}  // namespace

const PageCatalogue& SheetPages() {
  // The keys in the order the builder tests them. A page without a branch
  // yet shows no rows.
  static const PageCatalogue catalogue(
      {
          {"genopt", kGeneralPageNumber, BuildGeneralPage}, {"1wire", 19},  {"rc5", 17},   {"comparator", 16}, {"mm53200", 15},
          {"stepper", 14},   {"display", 13}, {"contatori", 12}, {"mssp", kMsspPageNumber, BuildMsspPage},     {"timers", 1},
          {"ccp", 10},       {"keypad", 9},  {"rs232", kUsartPageNumber, BuildUsartPage},  {"adc", 5},         {"gp2", 18},
          {"lcd", 6},        {"glcd", 7},    {"matrix", 8}, {"usb", kUsbPageNumber, BuildUsbPage},
      },
      Joined({GeneralPageRules(),
              UsartPageRules(),
              MsspPageRules(),
              UsbPageRules()}));
  return catalogue;
}

}  // namespace veldrano::sheet
