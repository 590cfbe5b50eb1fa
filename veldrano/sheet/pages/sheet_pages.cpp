#include "veldrano/sheet/pages/sheet_pages.h"

#include "veldrano/sheet/pages/adc_page.h"
#include "veldrano/sheet/pages/ccp_page.h"
#include "veldrano/sheet/pages/comparator_page.h"
#include "veldrano/sheet/pages/general_page.h"
#include "veldrano/sheet/pages/mssp_page.h"
#include "veldrano/sheet/pages/rc5_page.h"
#include "veldrano/sheet/pages/timers_page.h"
#include "veldrano/sheet/pages/usart_page.h"
#include "veldrano/sheet/pages/usb_page.h"

namespace veldrano::sheet {

namespace {

// The store rules of every page's rows, one list.
std::vector<StoreRule> AllRules() {
  std::vector<StoreRule> rules;
  for (auto pageRules : {
           GeneralPageRules,
           UsartPageRules,
           MsspPageRules,
           UsbPageRules,
           ComparatorPageRules,
           AdcPageRules,
           TimersPageRules,
           Rc5PageRules,
           CcpPageRules,
       })
    for (StoreRule& rule : pageRules()) rules.push_back(std::move(rule));
  return rules;
}

}  // namespace

const PageCatalogue& SheetPages() {
  // The keys in the order the builder tests them. A page without a branch
  // yet shows no rows.
  static const PageCatalogue catalogue(
      {
          {"genopt", kGeneralPageNumber, BuildGeneralPage},
          {"1wire", 19},
          {"rc5", kRc5PageNumber, BuildRc5Page},
          {"comparator", kComparatorPageNumber, BuildComparatorPage},
          {"mm53200", 15},
          {"stepper", 14},
          {"display", 13},
          {"contatori", 12},
          {"mssp", kMsspPageNumber, BuildMsspPage},
          {"timers", kTimersPageNumber, BuildTimersPage},
          {"ccp", kCcpPageNumber, BuildCcpPage},
          {"keypad", 9},
          {"rs232", kUsartPageNumber, BuildUsartPage},
          {"adc", kAdcPageNumber, BuildAdcPage},
          {"gp2", 18},
          {"lcd", 6},
          {"glcd", 7},
          {"matrix", 8},
          {"usb", kUsbPageNumber, BuildUsbPage},
      },
      AllRules());
  return catalogue;
}

}  // namespace veldrano::sheet
