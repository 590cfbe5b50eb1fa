/*
 * Checks the row helpers, BuildPage and the catalogue's duplicate check without the real pages.
 * DemoPages supplies a small catalogue whose branch adds one header and one device row, so the
 * results depend on the builder alone. The tests follow a key through the lookup to the rows, the
 * picture number and the closing of the keypad window.
 */
#include "veldrano/sheet/page_builder.h"

#include <gtest/gtest.h>

#include "veldrano/sheet/sheet_test_support.h"

namespace veldrano::sheet {
namespace {

using testing::ProjectWith;
using testing::Sheet;

// A page that shows its own number and the processor, and one header.
void DemoBranch(WizardContext& context, SheetPage& page) {
  AddHeaderRow(page, "Demo peripheral", "A longer title", page.pageNumber);
  AddSheetRow(page, "Device", context.model.DeviceName, "the processor", "qordev", page.pageNumber);
}

const PageCatalogue& DemoPages() {
  // "usb" has a page number but no branch, which makes it a known key without rows.
  static const PageCatalogue pages({{"genopt", 3, DemoBranch}, {"rc5", 17, DemoBranch}, {"usb", 21}}, {});
  return pages;
}

TEST(SheetRowTest, ValueNoneAloneIsOrange) {
  struct Case {
    const char* value;
    OleColour expectedValueBack;
  };
  // Only the exact text "none" changes the value colour; another letter case or a trailing space
  // keeps the 0x123456 passed in.
  const Case cases[] = {{"none", kNoneValueColour}, {"None", 0x123456}, {"NONE", 0x123456}, {"none ", 0x123456}};
  for (const Case& c : cases) {
    SheetPage page;
    AddSheetRow(page, "Rx pin", c.value, "", "porte07", 17, 0x654321, 0x123456, 0x00FF00);
    const SheetRow& row = page.rows.back();
    EXPECT_EQ(row.valueBack, c.expectedValueBack) << c.value;
    EXPECT_EQ(row.nameBack, 0x654321u);
    EXPECT_EQ(row.fore, 0x00FF00u) << "the text colour stays for " << c.value;
    EXPECT_EQ(row.pageNumber, "17");
  }
}

TEST(SheetRowTest, HeaderRowsUseTheGridLineColourAndWhiteText) {
  SheetPage page;
  AddHeaderRow(page, "Keypad (4x4)", "", 9);
  const SheetRow& row = page.rows.front();
  EXPECT_EQ(row.name, "");
  EXPECT_EQ(row.editorKey, "");
  EXPECT_EQ(row.nameBack, 0x808080u);
  EXPECT_EQ(row.valueBack, 0x808080u);
  EXPECT_EQ(row.fore, 0xFFFFFFu);
  EXPECT_EQ(page.PictureNumber(), 9);
}

TEST(PageBuilderTest, KeyChoosesTheBranchCaseBlindAndNamesThePage) {
  ProjectModel model = ProjectWith();
  model.DeviceName = "16F84A";
  Sheet sheet(model, DemoPages());
  // The key is looked up as "rc5", yet the context keeps "RC5" and the caption keeps its trailing
  // space.
  SheetPage page = BuildPage(sheet.context, "RC5", "RC5 ");
  EXPECT_EQ(sheet.context.currentPageKey, "RC5");
  EXPECT_EQ(page.caption, "RC5 ");
  ASSERT_EQ(page.rows.size(), 2u);
  EXPECT_EQ(page.rows[0].value, "Demo peripheral");
  EXPECT_EQ(page.rows[1].value, "16F84A");
  EXPECT_EQ(page.PictureNumber(), 17);
  EXPECT_EQ(page.FirstRow()->description, "A longer title");
}

TEST(PageBuilderTest, UnknownKeyOrMissingBranchGivesNoRows) {
  ProjectModel model = ProjectWith();
  Sheet sheet(model, DemoPages());
  for (const char* key : {"nosuchpage", "", "usb"}) {
    SheetPage page = BuildPage(sheet.context, key, "Title");
    EXPECT_TRUE(page.rows.empty()) << key;
    EXPECT_EQ(page.FirstRow(), nullptr);
    // Even "usb", whose entry has number 21, gives 0 here: a page without rows has no picture.
    EXPECT_EQ(page.PictureNumber(), 0);
    EXPECT_EQ(sheet.context.currentPageKey, key);
  }
}

TEST(PageBuilderTest, EveryPageButTheGeneralPageClosesAnOpenKeypadWindow) {
  struct Case {
    const char* key;
    int16_t keypadFlag;
    int expectedCloses;
  };
  // The general page's key is compared exactly, so "GENOPT" closes the window like any other page.
  // With the flag at 0 there is nothing to close.
  const Case cases[] = {{"rc5", -1, 1}, {"nosuchpage", -1, 1}, {"genopt", -1, 0}, {"GENOPT", -1, 1}, {"rc5", 0, 0}};
  for (const Case& c : cases) {
    ProjectModel model = ProjectWith();
    // Entry 5 is the one BuildPage reads as kKeypadWindow.
    model.ToolOpenFlags[5] = c.keypadFlag;
    Sheet sheet(model, DemoPages());
    BuildPage(sheet.context, c.key, "");
    EXPECT_EQ(sheet.host.keypadClosed, c.expectedCloses) << c.key << " " << c.keypadFlag;
  }
}

TEST(PageCatalogueTest, TwoRulesForOneRowAreRefused) {
  // The names collide while the constructor fills its index, so no lookup is needed to get the
  // exception.
  auto twice = [] {
    PageCatalogue pages({}, {{"Baud rate", [](WizardContext&, const StoreArgs&) {}},
                             {"Baud rate", [](WizardContext&, const StoreArgs&) {}}});
  };
  EXPECT_THROW(twice(), std::logic_error);
}

}  // namespace
}  // namespace veldrano::sheet
