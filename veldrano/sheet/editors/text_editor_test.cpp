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

  // Cleared: the editor shows "1" and the project holds 1 Hz.
  sheet.host.valueCells.clear();
  EXPECT_EQ(TextEditorChanged(sheet.context, {page, 1}, ""), std::optional<std::string>("1"));
  EXPECT_EQ(model.OscillatorHz, "1");
  EXPECT_EQ(sheet.host.projectRefreshes, 1);
  EXPECT_EQ(sheet.host.valueCells.front(), (std::pair<int, std::string>{2, "4000000 uS"}));
  EXPECT_EQ(TextEditorChanged(sheet.context, {page, 1}, "0abc"), std::optional<std::string>("1"));

  // Any other row: nothing happens while typing.
  sheet.host.valueCells.clear();
  EXPECT_EQ(TextEditorChanged(sheet.context, {page, 4}, "0"), std::nullopt);
  EXPECT_EQ(model.OscillatorHz, "1");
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
