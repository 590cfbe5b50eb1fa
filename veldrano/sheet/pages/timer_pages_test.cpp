// The timers, RC5 and CCP/PWM pages on real and made-up devices: their rows,
// the clock rules of the timers, the RC5 time-out check, and the CCP page's
// count resolutions and PWM figures from the period calculator.
#include <gtest/gtest.h>

#include "veldrano/sheet/page_builder.h"
#include "veldrano/sheet/pages/ccp_page.h"
#include "veldrano/sheet/pages/rc5_page.h"
#include "veldrano/sheet/pages/sheet_pages.h"
#include "veldrano/sheet/pages/timers_page.h"
#include "veldrano/sheet/setting_store.h"
#include "veldrano/sheet/sheet_test_support.h"

namespace veldrano::sheet {
namespace {

using testing::FindRow;
using testing::Names;
using testing::ProjectWith;
using testing::ProjectWithDevice;
using testing::Sheet;
using testing::Values;
using Texts = std::vector<std::string>;

const bool kEnglish = setenv("VELDRANO_LANG", "en", 1) == 0;

std::string ValueOf(const SheetPage& page, const std::string& name) {
  const SheetRow* row = FindRow(page, name);
  return row ? row->value : "<no row>";
}

Texts Headers(const SheetPage& page) {
  Texts headers;
  for (const SheetRow& row : page.rows)
    if (row.name.empty()) headers.push_back(row.value);
  return headers;
}

// ---- Timers page

TEST(TimersPage, SectionsFollowTheDevicesTimers) {
  struct Case {
    const char* device;
    Texts headers;
    bool watchdogPostscaler, watchdogSwitch, timer0Switch;
  };
  const Case cases[] = {
      {"16F877A", {"TMR0", "TMR1", "TMR2", "WDT"}, true, false, false},
      {"18F452", {"TMR0", "TMR1", "TMR2", "TMR3", "WDT"}, false, true, true},
      {"12F675", {"TMR0", "TMR1", "WDT"}, true, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.device);
    ProjectModel model = ProjectWith(k.device);
    Sheet sheet(model, SheetPages());
    const SheetPage page = BuildPage(sheet.context, "Timers", "Timers");
    EXPECT_EQ(Headers(page), k.headers);
    EXPECT_EQ(FindRow(page, "Postscaler WDT") != nullptr, k.watchdogPostscaler);
    EXPECT_EQ(FindRow(page, "WDT On/Off") != nullptr, k.watchdogSwitch);
    EXPECT_EQ(FindRow(page, "Timer0 On/Off") != nullptr, k.timer0Switch);
    EXPECT_EQ(FindRow(page, "8 bit/16 bit control") != nullptr, k.timer0Switch);
    for (const SheetRow& row : page.rows) {
      const bool source = row.name == "Timer1 Oscillator Enable" || row.name == "Timer1 External Synchronization" ||
                          row.name == "Timer1 Clock Source";
      EXPECT_EQ(row.pageNumber, source ? "22" : "1") << row.name;
    }
  }
  // The gate rows of a device with TMR1GE.
  ProjectModel gated = ProjectWith("12F675");
  gated.TimerSettings[1].Gate = 2;
  Sheet sheet(gated, SheetPages());
  EXPECT_EQ(ValueOf(BuildPage(sheet.context, "timers", ""), "Timer1 Gate"),
            "Timer1 gate source is T1G pin (T1G pin must be configured as digital input)");
}

// H and S: a timer on the instruction clock runs at a quarter of the
// oscillator, and a typed clock is kept only for an external one.
TEST(TimersPage, InstructionClockRules) {
  ProjectModel model = ProjectWith("16F877A");
  model.OscillatorHz = "8000000";
  model.TimerSettings[1].Hz = "0";
  Sheet sheet(model, SheetPages());
  auto build = [&] { return BuildPage(sheet.context, "timers", "Timers"); };
  EXPECT_EQ(ValueOf(build(), "Timer1 Oscillator Hz"), "2000000");
  EXPECT_EQ(model.TimerSettings[1].Hz, "2000000");
  StoreSetting(sheet.context, "Timer1 Oscillator Hz", "32768", "timers", 0);
  EXPECT_EQ(ValueOf(build(), "Timer1 Oscillator Hz"), "2000000");

  StoreSetting(sheet.context, "Timer1 Clock Source", "1", "timers", 2);
  StoreSetting(sheet.context, "Timer1 Oscillator Hz", "32768", "timers", 0);
  EXPECT_EQ(ValueOf(build(), "Timer1 Oscillator Hz"), "32768");
  StoreSetting(sheet.context, "Timer1 Clock Source", "0", "timers", 1);
  EXPECT_EQ(model.TimerSettings[1].Hz, "2000000");

  // A quotient with a fraction keeps it.
  model.OscillatorHz = "32770";
  EXPECT_EQ(ValueOf(build(), "Timer0 Oscillator Hz"), "8192.5");

  // No oscillator: the build leaves the clocks, a source set to 0 stores "0".
  model.OscillatorHz = "";
  model.TimerSettings[2].Hz = "55";
  EXPECT_EQ(ValueOf(build(), "Timer1 Oscillator Hz"), "8192.5");
  StoreSetting(sheet.context, "Timer0 Clock Source", "0", "timers", 1);
  EXPECT_EQ(model.TimerSettings[0].Hz, "0");
}

TEST(TimersPage, ListRowsStorePositionsAndShowTexts) {
  ProjectModel model = ProjectWith("18F452");
  Sheet sheet(model, SheetPages());
  struct Case {
    const char* row;
    const char* item;
    int16_t listIndex;
    uint8_t TimerConfig::*field;
    std::size_t timer;
    uint8_t stored;
  };
  const Case cases[] = {
      {"Prescaler Timer2", "1:16", 3, &TimerConfig::Pre, 2, 2},
      {"Prescaler Timer0", "1:256", 8, &TimerConfig::Pre, 0, 7},
      {"Postscaler Timer2", "1:5", 5, &TimerConfig::Post, 2, 4},
      {"Prescaler Timer3", "1:8", 4, &TimerConfig::Pre, 3, 3},
      {"Timer3 External Synchronization", "1", 2, &TimerConfig::Sincro, 3, 1},
      {"Timer2 On/Off", "1", 2, &TimerConfig::Enable, 2, 1},
      {"Prescaler assignment", "1", 2, &TimerConfig::Psa, 0, 1},
  };
  for (const Case& k : cases) {
    StoreSetting(sheet.context, k.row, k.item, "timers", k.listIndex);
    EXPECT_EQ(model.TimerSettings[k.timer].*k.field, k.stored) << k.row;
    EXPECT_EQ(ValueOf(BuildPage(sheet.context, "timers", ""), k.row), k.item) << k.row;
  }
  // The watchdog's postscaler on a device without WDTPS.
  ProjectModel mid = ProjectWith("16F877A");
  Sheet midSheet(mid, SheetPages());
  StoreSetting(midSheet.context, "Postscaler WDT", "1:128", "timers", 8);
  EXPECT_EQ(mid.TimerSettings[9].Post, 7);
  // A code beyond its list shows empty.
  mid.TimerSettings[2].Pre = 9;
  EXPECT_EQ(ValueOf(BuildPage(midSheet.context, "timers", ""), "Prescaler Timer2"), "");
}

// ---- RC5 page

TEST(Rc5Page, NewProjectRows) {
  ProjectModel model = ProjectWith("16F877A");
  Sheet sheet(model, SheetPages());
  const SheetPage page = BuildPage(sheet.context, "RC5", "RC5");
  EXPECT_EQ(Names(page), (Texts{"", "RC5 RX port", "RC5 TX port", "Address Len", "Code Len", "RC5 start Bits",
                                "RC5 frequency", "Carrier frequency", "RC5 TimeOut", "Enabled"}));
  EXPECT_EQ(testing::RowValues(page),
            (Texts{"Infrared remote decoder/transmitter", "", "", "5", "6", "1", "562", "36000", "Disabled", "False"}));
  for (const SheetRow& row : page.rows) EXPECT_EQ(row.pageNumber, "17");
  StoreSetting(sheet.context, "Enabled", "True", "rc5", 2);
  StoreSetting(sheet.context, "Address Len", "8", "rc5", 8);
  StoreSetting(sheet.context, "RC5 RX port", "PORTB,0", "rc5", 9);
  EXPECT_TRUE(model.Rc5.Enabled);
  EXPECT_EQ(model.Rc5.Addr_len, 8);
  EXPECT_EQ(model.Rc5.Rx_port, "PORTB,0");
}

// The time-out timer is checked as it is chosen: a refused one shows text 95
// and falls back to none.
TEST(Rc5Page, TimeoutCheck) {
  ProjectModel model = ProjectWith("18F452");
  model.OscillatorHz = "4000000";
  model.TimerSettings[1] = {};
  model.TimerSettings[1].Pre = 3;  // 1:8
  model.TimerSettings[1].Enable = 1;
  Sheet sheet(model, SheetPages());
  StoreSetting(sheet.context, "RC5 TimeOut", "TMR1", "rc5", 3);
  EXPECT_EQ(model.Rc5.TimeOut, 2);
  EXPECT_TRUE(sheet.host.boxes.shown.empty());
  EXPECT_EQ(ValueOf(BuildPage(sheet.context, "rc5", ""), "RC5 TimeOut"), "TMR1");

  // TMR0 switched off on a device with TMR0ON.
  StoreSetting(sheet.context, "RC5 TimeOut", "TMR0", "rc5", 2);
  ASSERT_EQ(sheet.host.boxes.shown.size(), 1u);
  EXPECT_EQ(sheet.host.boxes.shown[0].text, "TimeOut not possible to correct Prescaler e/o Oscillator");
  EXPECT_EQ(sheet.host.boxes.shown[0].icon, MessageIcon::Critical);
  EXPECT_EQ(model.Rc5.TimeOut, 0);
  EXPECT_EQ(ValueOf(BuildPage(sheet.context, "rc5", ""), "RC5 TimeOut"), "Disabled");

  StoreSetting(sheet.context, "RC5 TimeOut", "Disabled", "rc5", 1);
  EXPECT_EQ(sheet.host.boxes.shown.size(), 1u) << "no timer is always accepted";

  // Without an oscillator even "Disabled" is refused (and stays none).
  model.OscillatorHz = "";
  StoreSetting(sheet.context, "RC5 TimeOut", "Disabled", "rc5", 1);
  EXPECT_EQ(sheet.host.boxes.shown.size(), 2u);
  EXPECT_EQ(model.Rc5.TimeOut, 0);
}

// A device with timers 0 and 3 only: choosing TMR3 (list position 3) stores
// timer 3's own code and shows it back by that code.
TEST(Rc5Page, TimeoutStoresTheChosenTimersCode) {
  ProjectModel model = ProjectWithDevice(
      "rc5_timers03", "sfr@TMR0@01@rw\nsfr@TMR3L@11@rw\nsfr@TMR3H@12@rw\nsfr@T3CON@13@TMR3ON@-@-@-@-@-@-@-@rw\n");
  model.OscillatorHz = "4000000";
  model.TimerSettings[3].Pre = 3;
  model.TimerSettings[3].Enable = 1;
  Sheet sheet(model, SheetPages());
  StoreSetting(sheet.context, "RC5 TimeOut", "TMR3", "rc5", 3);
  EXPECT_TRUE(sheet.host.boxes.shown.empty());
  EXPECT_EQ(model.Rc5.TimeOut, 4) << "timer 3 is code 4";
  EXPECT_EQ(ValueOf(BuildPage(sheet.context, "rc5", ""), "RC5 TimeOut"), "TMR3");
  model.Rc5.TimeOut = 2;  // timer 1, which the device lacks
  EXPECT_EQ(ValueOf(BuildPage(sheet.context, "rc5", ""), "RC5 TimeOut"), "");
}

// ---- CCP page

TEST(CcpPage, CountResolution) {
  EXPECT_EQ(CountResolutionText("", 4000000, false, 0), "0.001 mS");
  EXPECT_EQ(CountResolutionText("", 4000000, false, 3), "0.008 mS");
  EXPECT_EQ(CountResolutionText("", 32768, true, 0), "0.030517578 mS");
  EXPECT_EQ(CountResolutionText("kept", 0, false, 0), "kept");
  EXPECT_EQ(CountResolutionText("kept", 0, true, 0), "0 mS");
  EXPECT_EQ(CountResolutionText("kept", 4000000, false, 4), "kept");
}

TEST(CcpPage, BlocksOfRealDevices) {
  struct Case {
    const char* device;
    Texts headers;
    bool bridge, delay, timer3Row;
  };
  const Case cases[] = {
      {"16F877A", {"Modulo CCP1", "Modulo CCP2", "General data"}, false, false, false},
      {"18F452", {"Modulo CCP1", "Modulo CCP2", "TMR3 TMR1 CCPx Enable bits", "General data"}, false, false, true},
      {"18F4520", {"Modulo CCP1", "Modulo CCP2", "TMR3 TMR1 CCPx Enable bits", "General data"}, true, true, true},
      {"12F675", {}, false, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.device);
    ProjectModel model = ProjectWith(k.device);
    model.OscillatorHz = "4000000";
    Sheet sheet(model, SheetPages());
    const SheetPage page = BuildPage(sheet.context, "CCP", "CCP");
    EXPECT_EQ(Headers(page), k.headers);
    EXPECT_EQ(FindRow(page, "PWM Output 1") != nullptr, k.bridge);
    EXPECT_EQ(FindRow(page, "PWM mode 1") != nullptr, k.bridge);
    EXPECT_EQ(FindRow(page, "Delay Count bits PWM 1") != nullptr, k.delay);
    EXPECT_EQ(FindRow(page, "Timer3 count resolution = ") != nullptr, k.timer3Row);
    if (k.headers.empty()) {
      EXPECT_EQ(Names(page), (Texts{"PWM resolution", "PWM edge"}));
      continue;
    }
    EXPECT_EQ(ValueOf(page, "CCP1"), "Disabled");
    EXPECT_EQ(ValueOf(page, "Timer1 count resolution = "), "0.001 mS");
    for (const SheetRow& row : page.rows)
      EXPECT_EQ(row.pageNumber, row.name == "TMRx CCPx Enable bits" || row.value == "TMR3 TMR1 CCPx Enable bits" ? "1"
                                                                                                                 : "10")
          << row.name;
  }
}

// ECCP1DEL without ECCP1CON shows the CCP block's delay row; an ECCP module
// gets its own block after the CCP block of the same number.
TEST(CcpPage, EnhancedModulesAndDelayRegisters) {
  ProjectModel model = ProjectWithDevice(
      "ccp_eccp", "sfr@CCP1CON@15@-@-@-@-@-@-@P1M0@P1M1@rw\nsfr@ECCP1DEL@16@rw\n"
                  "sfr@ECCP2CON@17@-@-@-@-@-@-@EPWM2M0@EPWM2M1@rw\nsfr@CCP2CON@18@rw\nsfr@ECCP9CON@19@rw\n");
  Sheet sheet(model, SheetPages());
  const SheetPage page = BuildPage(sheet.context, "ccp", "");
  EXPECT_EQ(Headers(page), (Texts{"Modulo CCP1", "Modulo CCP2", "Modulo ECCP2", "General data"}));
  EXPECT_NE(FindRow(page, "Delay Count bits PWM 1"), nullptr);
  EXPECT_NE(FindRow(page, "EPWM Output 2"), nullptr);
  EXPECT_EQ(FindRow(page, "Delay Count bits EPWM 2"), nullptr) << "no ECCP2DEL or EPWM2CON";
  EXPECT_EQ(FindRow(page, "Delay Count bits PWM 2"), nullptr);

  StoreSetting(sheet.context, "ECCP2", "Capture", "ccp", 2);
  StoreSetting(sheet.context, "Reset Tmr for ECapture-2", "True", "ccp", 2);
  StoreSetting(sheet.context, "PWM Output 1", "x", "ccp", 3);
  StoreSetting(sheet.context, "Delay Count bits PWM 1", "100", "ccp", 0);
  EXPECT_EQ(model.PwmSettings.EIndCCP[2], 1);
  EXPECT_EQ(model.PwmSettings.EResTMR1[2], 1);
  EXPECT_EQ(model.PwmSettings.PwmDelay[1], 100);
  EXPECT_EQ(model.PwmSettings.PwmOut[1], 2);
  StoreSetting(sheet.context, "EPWM mode 6", "x", "ccp", 2);  // module 6 is stored like the others
  EXPECT_EQ(model.PwmSettings.EPwmMode[6], 1);
}

// "PWM hz" at 4 MHz: the resolution and the largest duty; a frequency
// without a prescaler, or above the instruction clock, shows the message
// once per calculation.
TEST(CcpPage, PwmFiguresFromThePeriodCalculator) {
  struct Case {
    int32_t hz;
    const char* bits;
    const char* duty;
    std::size_t messages;
  };
  const Case cases[] = {{1000, "10", "999", 0}, {10000, "9", "199", 0}, {15000, "8", "66", 0},
                        {50, "0", "1249", 2},   {2000000, "0", "257", 2}, {2147483647, "0", "257", 2}};
  ProjectModel model = ProjectWith("16F877A");
  model.OscillatorHz = "4000000";
  Sheet sheet(model, SheetPages());
  for (const Case& k : cases) {
    SCOPED_TRACE(k.hz);
    sheet.host.boxes.shown.clear();
    StoreSetting(sheet.context, "PWM hz", std::to_string(k.hz), "ccp", 0);
    const SheetPage page = BuildPage(sheet.context, "ccp", "");
    EXPECT_EQ(ValueOf(page, "PWM hz"), std::to_string(k.hz));
    EXPECT_EQ(ValueOf(page, "Bit = "), k.bits);
    EXPECT_EQ(ValueOf(page, "Max Duty Cicle / Step = "), k.duty);
    EXPECT_EQ(sheet.host.boxes.shown.size(), k.messages);
  }
  // 0 runs no calculation: the last resolution stays.
  StoreSetting(sheet.context, "PWM hz", "1000", "ccp", 0);
  BuildPage(sheet.context, "ccp", "");
  StoreSetting(sheet.context, "PWM hz", "0", "ccp", 0);
  const SheetPage page = BuildPage(sheet.context, "ccp", "");
  EXPECT_EQ(ValueOf(page, "Bit = "), "10");
  EXPECT_EQ(ValueOf(page, "Max Duty Cicle / Step = "), "0");
  // Beyond 32 bits the entry is held at the largest frequency.
  StoreSetting(sheet.context, "PWM hz", "99999999999", "ccp", 0);
  EXPECT_EQ(model.PwmSettings.PWMfreq, 2147483647);
}

TEST(CcpPage, SoftwarePwmRowsAndTimerSelection) {
  ProjectModel model = ProjectWith("12F675");
  Sheet sheet(model, SheetPages());
  StoreSetting(sheet.context, "PWM resolution", "300", "ccp", 0);
  EXPECT_EQ(model.PwmSettings.PWMresa, 255);
  StoreSetting(sheet.context, "PWM resolution", "0", "ccp", 0);
  EXPECT_EQ(model.PwmSettings.PWMresa, 1);
  StoreSetting(sheet.context, "PWM edge", "1", "ccp", 2);
  EXPECT_EQ(model.PwmSettings.PWMedga, 1);

  ProjectModel t3 = ProjectWith("18F452");
  Sheet t3Sheet(t3, SheetPages());
  StoreSetting(t3Sheet.context, "TMRx CCPx Enable bits", "x", "ccp", 3);
  EXPECT_EQ(t3.TimerSettings[3].CCPxEnable, 2);
}

}  // namespace
}  // namespace veldrano::sheet
