// The timers, RC5 and CCP/PWM pages in the sheet window on real devices, the
// RC5 time-out refused in a message box, and a PWM frequency typed on the
// CCP page built by Build all with the calculator's period and prescaler.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QTableWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <fstream>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/peripherals/pwm_timer2.h"
#include "veldrano/sheet/pages/sheet_pages.h"
#include "veldrano/sheet/sheet_test_support.h"
#include "veldrano/ui/editors/editor_child_windows.h"
#include "veldrano/ui/main/tool_chain.h"
#include "veldrano/ui/sheet/tests/sheet_window_test_support.h"

namespace veldrano::ui {
namespace {

using testing::Picture;
using testing::SheetRowOf;
using testing::SheetValueOf;

constexpr int kCcpLink = 6;

using testing::Choose;
using testing::Type;

class TimerPagesWindowTest : public ::testing::Test, public testing::SheetInArea {
 protected:
  TimerPagesWindowTest() {
    prepare = [](ProjectModel& m) { m.OscillatorHz = "4000000"; };
  }
};

TEST_F(TimerPagesWindowTest, EachPageOnTwoDevices) {
  struct Page {
    const char* key;
    const char* caption;
  };
  const Page pages[] = {{"timers", "Timers"}, {"rc5", "RC5"}, {"ccp", "CCP"}};
  struct Case {
    const char* device;
    int rows[3];  // timers, RC5, CCP
  };
  const Case cases[] = {{"16F877A", {19, 10, 15}}, {"18F452", {27, 10, 18}}};
  for (const Case& c : cases)
    for (std::size_t p = 0; p < std::size(pages); ++p) CheckPage(c.device, pages[p].key, pages[p].caption, c.rows[p]);
}

TEST_F(TimerPagesWindowTest, Rc5TimeoutRefusedShowsDisabled) {
  PeripheralSheet& sheet = Open("18F452", "rc5", "RC5");
  Choose(sheet, "RC5 TimeOut", "TMR0");
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "TimeOut not possible to correct Prescaler e/o Oscillator");
  EXPECT_EQ(SheetValueOf(sheet, "RC5 TimeOut"), "Disabled");
  EXPECT_EQ(model.Rc5.TimeOut, 0);
}

TEST_F(TimerPagesWindowTest, TypedPwmFrequencyShowsResolutionAndDuty) {
  PeripheralSheet& sheet = Open("16F877A", "ccp", "CCP");
  Type(sheet, "PWM hz", "10000");
  EXPECT_EQ(SheetValueOf(sheet, "Bit = "), "9");
  EXPECT_EQ(SheetValueOf(sheet, "Max Duty Cicle / Step = "), "199");
  EXPECT_TRUE(boxes.shown.empty());
  Type(sheet, "PWM hz", "50");
  EXPECT_EQ(boxes.shown.size(), 2u) << "one box per calculation";
  EXPECT_EQ(SheetValueOf(sheet, "Max Duty Cicle / Step = "), "1249");
  Picture(*sheet.parentWidget(), "ccp_page_50hz_16F877A.png");
}

// The last "movlw" before the program's last "movwf <register>".
std::string LastLoad(const std::filesystem::path& asmFile, const std::string& registerName) {
  std::ifstream in(asmFile);
  std::string line, previous, loaded = "<no " + registerName + ">";
  const std::string store = "        movwf   " + registerName;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == store) loaded = previous;
    if (line.rfind("        movlw", 0) == 0) previous = line;
  }
  return loaded;
}

TEST(TimerPagesBuildTest, PwmFrequencyFromThePageBuildsTheCalculatorsPeriod) {
  for (const char* device : {"16F877A", "18F452"}) {
    SCOPED_TRACE(device);
    testing::SheetMainWindow app("timer_pages_build", true);
    ASSERT_TRUE(app.NewSavedProject(device, "PWM.MPT"));
    app.window->LinkClick(kCcpLink);
    PeripheralSheet* sheet = app.sheets->Sheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->Context().currentPageKey, "ccp");
    Choose(*sheet, "CCP1", "PWM");
    Type(*sheet, "PWM hz", "1000");
    EXPECT_EQ(SheetValueOf(*sheet, "Max Duty Cicle / Step = "), "999");
    const int32_t hz = app.model->PwmSettings.PWMfreq;
    ASSERT_EQ(hz, 1000);
    app.editors->OpenBasicEditorWindow()->editor->SetText(
        "PWM 1 " + std::to_string(hz) + " .512\r\nPWMON 1\r\n");
    ASSERT_EQ(app.window->SaveDocument(), SaveResult::Saved);
    app.BuildAllCleanly();
    EXPECT_TRUE(std::filesystem::exists(app.folder / "PWM.HEX"));

    MemoryMessageBox none;
    const compiler::PwmTimer2 plan = compiler::ComputePwmTimer2(app.model->OscillatorHz, hz, 10, none);
    EXPECT_EQ(LastLoad(app.folder / "PWM.ASM", "PR2"), "        movlw   0X" + vb::Hex(plan.period));
    ASSERT_EQ(plan.prescaler, 4);
    EXPECT_EQ(LastLoad(app.folder / "PWM.ASM", "T2CON"), "        movlw   .1") << "T2CKPS 01: prescaler 4";
  }
}

}  // namespace
}  // namespace veldrano::ui
