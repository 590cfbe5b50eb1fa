#include "veldrano/sheet/editors/text_editor.h"

#include <gtest/gtest.h>

#include "veldrano/base/runtime_text.h"
#include "veldrano/project/device/device_memory_tables.h"
#include "veldrano/sheet/pages/sheet_pages.h"
#include "veldrano/sheet/sheet_test_support.h"

namespace veldrano::sheet {
namespace {

using testing::ProjectWith;
using testing::Sheet;
using Cells = std::vector<std::pair<int, std::string>>;

// Rows 1..4 of a general page: the oscillator, the two PAUSE limits, a typed number.
SheetPage GeneralRows() {
  SheetPage page;
  AddSheetRow(page, kOscillatorRow, "4000000", "", kTextEditor, 3);
  AddSheetRow(page, "PAUSE Min=", "1 uS", "", "", 3);
  AddSheetRow(page, "PAUSE Max=", "", "", "", 3);
  AddSheetRow(page, "Array size", "10", "", kTextEditor, 3);
  return page;
}

const PageCatalogue& ArrayPage() {
  static const PageCatalogue pages({{"genopt", 3}},
                                   {{"Array size", [](WizardContext& c, const StoreArgs& a) {
                                       c.model.LcdLineAddress[0] = a.valueText;
                                     }}});
  return pages;
}

TEST(TextEditorTest, TypingTheOscillatorStoresItAtOnce) {
  ProjectModel model = ProjectWith("16F877A");
  Sheet sheet(model, ArrayPage());
  const SheetPage page = GeneralRows();
  const double cycles =
      MaxWaitLoopCycles(model.DeviceName, model.device.PageSelectInstructions, model.device.BankSelectInstructions);

  EXPECT_EQ(TextEditorChanged(sheet.context, {page, 1}, "20000000"), std::nullopt);
  EXPECT_EQ(model.OscillatorHz, "20000000");
  EXPECT_EQ(sheet.host.valueCells, (Cells{{2, "0.2 uS"}, {3, DecimalText(0.2 * cycles) + " uS"}}));
  EXPECT_EQ(sheet.host.summaryRefreshes, 1);
  EXPECT_EQ(sheet.host.basicEditorMarks, 1);
  EXPECT_EQ(sheet.host.projectRefreshes, 0);
  EXPECT_EQ(sheet.host.rebuilds, 0);

  // Cleared, 0 or no number: kept as typed, for the build to refuse; no
  // PAUSE limit is counted for it.
  for (const char* typed : {"", "0", "0abc", "abc"}) {
    SCOPED_TRACE(typed);
    sheet.host.valueCells.clear();
    EXPECT_EQ(TextEditorChanged(sheet.context, {page, 1}, typed), std::nullopt);
    EXPECT_EQ(model.OscillatorHz, typed);
    EXPECT_TRUE(sheet.host.valueCells.empty());
  }
  EXPECT_EQ(sheet.host.projectRefreshes, 4);

  // Any other row: nothing happens while typing.
  sheet.host.valueCells.clear();
  EXPECT_EQ(TextEditorChanged(sheet.context, {page, 4}, "0"), std::nullopt);
  EXPECT_EQ(model.OscillatorHz, "abc");
  EXPECT_TRUE(sheet.host.valueCells.empty());
}

TEST(TextEditorTest, EnterStoresTheCheckedEntryAndRebuilds) {
  ProjectModel model = ProjectWith("16F877A");
  Sheet sheet(model, ArrayPage());
  sheet.context.currentPageKey = "genopt";
  const SheetPage page = GeneralRows();
  TextEditorEnter(sheet.context, {page, 4}, "");
  EXPECT_EQ(model.LcdLineAddress[0], "0");
  EXPECT_EQ(sheet.host.valueCells, (Cells{{4, "0"}}));
  EXPECT_EQ(sheet.host.rebuilds, 1);
  EXPECT_EQ(sheet.host.summaryRefreshes, 1);
  TextEditorEnter(sheet.context, {page, 4}, "25");
  EXPECT_EQ(model.LcdLineAddress[0], "25");
}

TEST(TextEditorTest, TheTuningRangeFollowsTheHighestTuningBit) {
  struct Case {
    const char* records;
    int maximum;
  };
  const Case cases[] = {
      {"sfr@OSCTUNE@0F@TUN0@TUN1@TUN2@TUN3@TUN4@TUN5@TUN6@TUN7@rw\n", 255},
      {"sfr@OSCCAL@0F@-@-@CAL0@CAL1@CAL2@CAL3@CAL4@CAL5@rw\n", 63},
      {"sfr@OSCTUNE@0F@TUN0@TUN1@TUN2@TUN3@-@-@-@-@rw\n", 15},
      {"sfr@OSCTUNE@0F@TUN0@TUN1@-@-@-@-@-@-@rw\n", 99},  // no such bit: the range stays
  };
  for (const Case& c : cases) {
    ProjectModel model = testing::ProjectWithDevice("tuning_range", c.records);
    Sheet sheet(model, ArrayPage());
    sheet.context.tuningSlider.maximum = 99;
    SetUpTuningSlider(sheet.context);
    EXPECT_EQ(sheet.context.tuningSlider.maximum, c.maximum) << c.records;
  }
  // Enabled when calibration memory and "keep the calibration bits" differ.
  ProjectModel model = ProjectWith("12F675");  // calibration memory
  Sheet sheet(model, ArrayPage());
  model.Calibration.Enabled = true;
  SetUpTuningSlider(sheet.context);
  EXPECT_FALSE(sheet.context.tuningSlider.enabled);
  model.Calibration.Enabled = false;
  SetUpTuningSlider(sheet.context);
  EXPECT_TRUE(sheet.context.tuningSlider.enabled);
}

TEST(TextEditorTest, TheSliderStoresTheTuningByte) {
  ProjectModel model = ProjectWith();
  Sheet sheet(model, ArrayPage());
  EXPECT_EQ(TuningSliderChanged(sheet.context, 200), "11001000");
  EXPECT_EQ(model.OscSettings.Tune, 200);
  EXPECT_EQ(TuningSliderText(5), "00000101");
  EXPECT_EQ(model.OscSettings.Tune, 200);
}

}  // namespace
}  // namespace veldrano::sheet
