/*
 * Holds the left panel's tables and the lookups over them. A link is known by its row in
 * kPanelLinks, and the group ranges, the page keys and the link constants in the header all count
 * on that order.
 */
#include "veldrano/ui/main/panel_links.h"

namespace veldrano::ui {

// Inserting or moving a row shifts the indices after it, so LinksOfGroup, PeripheralModuleName,
// LinkAvailable and the header's constants must change along with it.
const std::array<PanelLink, kLinkCount> kPanelLinks = {{
    {1, "Usart - RS 232", "", true},
    {1, "A/D converter", "Analog to digital converter", true},
    {1, "LCD", "LCD alphanumeric", true},
    {1, "Graphic LCD", "Graphic LCD with Ks0108 driver", true},
    {1, "Dot Matrix", "Dot Matrix display ", true},
    {1, "Keyboard", "Keyboard 4x4", true},
    {1, "C.C.Pwm", "Capture Compare PWM", true},
    {1, "M.S.S.P.", "Master Synchronous Serial Port", true},
    {1, "Counter", "", true},
    {1, "Serial Display", "Serial Display", true},
    {1, "Stepper motors", "Stepper motors", true},
    {1, "Codec MM53200", "Encoder/Decoder MM53200", true},
    {1, "Comparator", "Analog comparator", true},
    {1, "RC5 ", "Infrared RC5 protocol", true},
    {1, "GP2 Sharp", "GP2D12 Sharp sensor", true},
    {1, "1-Wire", "1-Wire Dallas protocol", true},
    {1, "USB 2.0", "UNIVERSAL SERIAL BUS", true},
    {0, "Pin Out", "", true},
    {0, "Timer", "", true},
    {0, "Interrupt", "", true},
    {0, "Property", "", true},
    {0, "Pin Chart", "", true},
    {0, "Connections", "", true},
    {0, "FreeLink1", "", false},
    {0, "FreeLink1", "", false},
    {0, "FreeLink1", "", false},
    {0, "FreeLink1", "", false},
    {2, "Build", "", true},
    {2, "Compile ZELKO", "", true},
    {2, "Zelko-Win", "", true},
    {2, "FreeLink1", "", false},
    {2, "FreeLink1", "", false},
    {2, "FreeLink1", "", false},
    {3, "RS232 Terminal", "", true},
    {3, "Converter", "", true},
    {3, "HID Terminal", "", true},
    {3, "FreeLink1", "", false},
    {3, "FreeLink1", "", false},
    {3, "FreeLink1", "", false},
}};

// The position is the toolbar index: "Build all" stands at 7, kBuildAllButton, and "GPRS SFR" at
// 9, kRegisterMapButton.
const std::array<const char*, kToolbarButtonCount> kToolbarCaptions = {
    "New", "Open", "Save", "Print", "Basic", "ASM List", "Output", "Build all", "Program Device", "GPRS SFR", "Help"};

// The group must be 0 to 3, as it indexes the array directly. Group 0 starts at 17 because the
// rows of group 1 come first in the table.
LinkRange LinksOfGroup(int group) {
  static constexpr LinkRange kRanges[4] = {{17, 26}, {0, 16}, {27, 32}, {33, 38}};
  return kRanges[group];
}

std::string PeripheralModuleName(int index) {
  static constexpr const char* kKeys[17] = {"rs232",   "adc",     "lcd",     "glcd",       "matrix", "keypad",
                                            "ccp",     "mssp",    "contatori", "display",  "stepper", "mm53200",
                                            "comparator", "rc5",  "gp2",     "1wire",      "usb"};
  // The keys follow the first 17 rows, so link 8, "Counter", gives "contatori". Timer (18) and
  // Property (20) lie outside that run and are matched singly.
  if (index >= 0 && index < 17) return kKeys[index];
  if (index == 18) return "timers";
  if (index == 20) return "genopt";
  return {};
}

// Within the table this is false just for the "FreeLink1" rows: 23 to 26, 30 to 32 and 36 to 38.
bool LinkAvailable(int index) {
  // The peripheral sheet's pages, the pin and interrupt windows, the pin chart,
  // the build links, the three tool windows and the device view have their
  // windows.
  return !PeripheralModuleName(index).empty() || index == kPinLink || index == kInterruptLink || index == 21 ||
         (index >= 27 && index <= 29) || index == kTerminalLink || index == kConverterLink ||
         index == kHidTerminalLink || index == kConnectionsLink;
}

}  // namespace veldrano::ui
