#include "veldrano/sheet/pages/sheet_pages.h"

#include "veldrano/sheet/pages/adc_page.h"
#include "veldrano/sheet/pages/ccp_page.h"
#include "veldrano/sheet/pages/comparator_page.h"
#include "veldrano/sheet/pages/counters_page.h"
#include "veldrano/sheet/pages/general_page.h"
#include "veldrano/sheet/pages/glcd_page.h"
#include "veldrano/sheet/pages/keypad_page.h"
#include "veldrano/sheet/pages/lcd_page.h"
#include "veldrano/sheet/pages/matrix_page.h"
#include "veldrano/sheet/pages/mm53200_page.h"
#include "veldrano/sheet/pages/mssp_page.h"
#include "veldrano/sheet/pages/rc5_page.h"
#include "veldrano/sheet/pages/sensor_bus_pages.h"
#include "veldrano/sheet/pages/serial_display_page.h"
#include "veldrano/sheet/pages/stepper_page.h"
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
           LcdPageRules,
           GlcdPageRules,
           MatrixPageRules,
           OneWirePageRules,
           CountersPageRules,
           StepperPageRules,
           Mm53200PageRules,
           SerialDisplayPageRules,
           TimersPageRules,
           Rc5PageRules,
           CcpPageRules,
       })
    for (StoreRule& rule : pageRules()) rules.push_back(std::move(rule));
  return rules;
}

}  // namespace

const PageCatalogue& SheetPages() {
  // The keys in the order the builder tests them.
  static const PageCatalogue catalogue(
      {
          {"genopt", kGeneralPageNumber, BuildGeneralPage},
          {"1wire", kOneWirePageNumber, BuildOneWirePage},
          {"rc5", kRc5PageNumber, BuildRc5Page},
          {"comparator", kComparatorPageNumber, BuildComparatorPage},
          {"mm53200", kMm53200PageNumber, BuildMm53200Page},
          {"stepper", kStepperPageNumber, BuildStepperPage},
          {"display", kSerialDisplayPageNumber, BuildSerialDisplayPage},
          {"contatori", kCountersPageNumber, BuildCountersPage},
          {"mssp", kMsspPageNumber, BuildMsspPage},
          {"timers", kTimersPageNumber, BuildTimersPage},
          {"ccp", kCcpPageNumber, BuildCcpPage},
          {"keypad", kKeypadPageNumber, BuildKeypadPage},
          {"rs232", kUsartPageNumber, BuildUsartPage},
          {"adc", kAdcPageNumber, BuildAdcPage},
          {"gp2", kGp2PageNumber, BuildGp2Page},
          {"lcd", kLcdPageNumber, BuildLcdPage},
          {"glcd", kGlcdPageNumber, BuildGlcdPage},
          {"matrix", kMatrixPageNumber, BuildMatrixPage},
          {"usb", kUsbPageNumber, BuildUsbPage},
      },
      AllRules());
  return catalogue;
}

}  // namespace veldrano::sheet
