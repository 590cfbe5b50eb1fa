// The comparator page on real and made-up devices: which rows show for which
// bits, the voltage-reference rows with their computed lists, and the store
// rules of both.
#include "veldrano/sheet/pages/comparator_page.h"

#include <gtest/gtest.h>

#include <limits>

#include "veldrano/sheet/page_builder.h"
#include "veldrano/sheet/pages/sheet_pages.h"
#include "veldrano/sheet/setting_store.h"
#include "veldrano/sheet/sheet_test_support.h"

namespace veldrano::sheet {
namespace {

using testing::ProjectWith;
using testing::ProjectWithDevice;
using testing::Sheet;
using Texts = std::vector<std::string>;

SheetPage Comparator(Sheet& sheet) { return BuildPage(sheet.context, "comparator", "Comparator"); }

void Store(Sheet& sheet, const std::string& row, const std::string& value, int listIndex = 0) {
  StoreSetting(sheet.context, row, value, "comparator", static_cast<int16_t>(listIndex));
}

const char* const kButton = "Comparator Configuration";
const Texts kVrefNames = {"", "Enabled", "Step =", "Vref =", "Int. =", "Vdd/Vref+ ="};

TEST(ComparatorPageTest, RowsOfRealDevicesOnANewProject) {
  struct Case {
    const char* device;
    Texts names;
    Texts values;
  };
  const Texts module = {"", "Configuration CM<2:0>", "Input Switch CIS", "C1OUT Inverted Output State BIT",
                        "C2OUT Inverted Output State BIT"};
  const Texts moduleValues = {"Analog Comparator", "111", "0", "0", "0"};
  auto join = [](Texts a, const Texts& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const Case cases[] = {
      // CVRCON is not VRCON: no reference rows.
      {"16F877A", join(module, {kButton}), join(moduleValues, {kButton})},
      {"16F88", join(module, {kButton}), join(moduleValues, {kButton})},
      {"16F628A", join(join(module, kVrefNames), {kButton}),
       join(join(moduleValues, {"Voltage reference VRCON register", "False", "0.16", "1.25", "0", "5"}), {kButton})},
      // One comparator whose inversion bit is CINV.
      {"12F675",
       {"", "Configuration CM<2:0>", "Input Switch CIS", "C1OUT Inverted Output State BIT", "", "Enabled", "Step =",
        "Vref =", "Int. =", "Vdd/Vref+ =", kButton},
       {"Analog Comparator", "111", "0", "0", "Voltage reference VRCON register", "False", "0.16", "1.25", "0", "5",
        kButton}},
      {"18F452", {"", ""}, {"Analog Comparator", "Unimplemented"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    ProjectModel model = ProjectWith(c.device);
    Sheet sheet(model, SheetPages());
    const SheetPage page = Comparator(sheet);
    EXPECT_EQ(testing::Names(page), c.names);
    EXPECT_EQ(testing::RowValues(page), c.values);
    EXPECT_EQ(page.PictureNumber(), 16);
    for (const SheetRow& row : page.rows) EXPECT_EQ(row.pageNumber, "16") << row.name;
    EXPECT_EQ(page.rows.front().fore, kHeaderTextColour);
    if (const SheetRow* mode = testing::FindRow(page, "Configuration CM<2:0>")) {
      EXPECT_EQ(mode->editorKey, "cmcon");
    }
    if (const SheetRow* button = testing::FindRow(page, kButton)) {
      EXPECT_EQ(button->editorKey, kButtonRow);
    }
    if (const SheetRow* code = testing::FindRow(page, "Int. =")) {
      EXPECT_EQ(code->editorKey, "");
      EXPECT_EQ(code->nameBack, kReadOnlyColour);
      EXPECT_EQ(code->valueBack, kReadOnlyColour);
    }
  }
}

TEST(ComparatorPageTest, ModeAndBitsAreStoredAndShown) {
  ProjectModel model = ProjectWith("16F628A");
  Sheet sheet(model, SheetPages());
  Store(sheet, "Configuration CM<2:0>", "011", 4);
  Store(sheet, "Input Switch CIS", "1", 2);
  Store(sheet, "C2OUT Inverted Output State BIT", "1", 2);
  const ComparatorSettings& settings = model.ComparatorSettings;
  EXPECT_EQ(settings.CONF, 3);
  EXPECT_EQ(settings.CIS, 1);
  EXPECT_EQ(settings.C2INV, 1);
  EXPECT_EQ(settings.C1INV, 0);
  const SheetPage page = Comparator(sheet);
  EXPECT_EQ(testing::FindRow(page, "Configuration CM<2:0>")->value, "011");
  EXPECT_EQ(testing::FindRow(page, "Input Switch CIS")->value, "1");
  model.ComparatorSettings.CONF = 9;
  EXPECT_EQ(testing::FindRow(Comparator(sheet), "Configuration CM<2:0>")->value, "") << "a code outside the list";
  EXPECT_TRUE(sheet.host.boxes.shown.empty());
}

// Comparators 1 and 2 in registers of their own, each under a header naming it.
constexpr const char* kNumbered =
    "sfr@CM1CON0@19@C1CH0@C1CH1@C1R@C1POL@C1OUTEN@C1OUT@C1ON@-@rw\n"
    "sfr@CM2CON0@1A@C2CH0@C2CH1@C2R@C2POL@C2OUTEN@C2OUT@C2ON@-@rw\n"
    "sfr@CM2CON1@1B@C2SYNC@T1GSS@-@-@-@-@MC2OUT@MC1OUT@rw\n";

TEST(ComparatorPageTest, NumberedComparatorsUnderTheirRegisters) {
  ProjectModel model = ProjectWithDevice("numbered_comparators", kNumbered);
  Sheet sheet(model, SheetPages());
  model.ComparatorSettings.p12[0].Cmpon = 1;
  model.ComparatorSettings.p12[1].Pol = 1;
  const SheetPage page = Comparator(sheet);
  EXPECT_EQ(testing::Names(page), (Texts{"", "Comparator 2 Synchronize bit", "", "COUT pin Enable", "Output Polarity bit",
                                "Comparator Enable bit", "", "C2 COUT pin Enable", "C2 Output Polarity bit",
                                "C2 Comparator Enable bit"}))
      << "no CM0: no mode row and no button";
  EXPECT_EQ(testing::RowValues(page), (Texts{"Analog Comparator", "0", "Analog Comparator CM1CON0 register", "0", "0", "1",
                                 "Analog Comparator CM2CON0 register", "0", "1", "0"}));

  // Comparator 1's rows share their names with the single comparator's: both records follow.
  Store(sheet, "Comparator Enable bit", "1", 2);
  EXPECT_EQ(model.ComparatorSettings.P10.Cmpon, 1);
  Store(sheet, "Output Polarity bit", "1", 2);
  EXPECT_EQ(model.ComparatorSettings.P10.Pol, 1);
  EXPECT_EQ(model.ComparatorSettings.p12[0].Pol, 1);
  Store(sheet, "C2 Comparator Enable bit", "1", 2);
  Store(sheet, "C2 Positive Reference Select 2", "1", 2);
  EXPECT_EQ(model.ComparatorSettings.p12[1].Cmpon, 1);
  EXPECT_EQ(model.ComparatorSettings.p12[1].Cpref2, 1);
  EXPECT_EQ(model.ComparatorSettings.p12[0].Cpref2, 0);
  Store(sheet, "Comparator 2 Synchronize bit", "1", 2);
  EXPECT_EQ(model.ComparatorSettings.C2SYNC, 1);
}

TEST(ComparatorPageTest, SingleComparatorRowsAndTheEnableOfBoth) {
  ProjectModel model = ProjectWithDevice(
      "single_comparator",
      "sfr@CMCON0@19@CNREF@CPREF@POL@CMPT0CS@CWU@COUTEN@CMPON@CMPOUT@rw\n"
      "sfr@CMCON1@1A@CM0@CM1@CM2@-@-@-@-@-@rw\n");
  Sheet sheet(model, SheetPages());
  EXPECT_EQ(testing::Names(Comparator(sheet)),
            (Texts{"", "Configuration CM<2:0>", "COUT pin Enable", "Output Polarity bit", "TMR0 Clock Source bit",
                   "Comparator Enable bit", "Negative Reference Select", "Positive Reference Select",
                   "Wake-up on Change Enable", kButton}));
  Store(sheet, "Comparator Enable bit", "1", 2);
  EXPECT_EQ(model.ComparatorSettings.P10.Cmpon, 1);
  EXPECT_EQ(model.ComparatorSettings.p12[0].Cmpon, 1);
  EXPECT_EQ(testing::FindRow(Comparator(sheet), "Comparator Enable bit")->value, "1");
  Store(sheet, "Wake-up on Change Enable", "1", 2);
  Store(sheet, "Wake-up on Change Enable", "0", 1);
  EXPECT_EQ(model.ComparatorSettings.P10.Cwu, 0);
  // A register name is not a bit.
  ProjectModel named = ProjectWithDevice("comparator_register_named_cm0", "sfr@CM0@19@A0@A1@-@-@-@-@-@-@rw\n");
  Sheet other(named, SheetPages());
  EXPECT_EQ(testing::Names(Comparator(other)), (Texts{"", ""}));
}

// A voltage reference whose span can come from the reference pins.
constexpr const char* kSpanSource =
    "sfr@CMCON@19@CM0@CM1@CM2@CIS@C1INV@C2INV@C1OUT@C2OUT@rw\n"
    "sfr@VRCON@1A@CVR0@CVR1@CVR2@CVR3@CVRSS@CVRR@CVROE@CVREN@rw\n";

TEST(ComparatorPageTest, ReferenceRowsFollowTheSettingsAndTheSpanSource) {
  ProjectModel model = ProjectWithDevice("span_source", kSpanSource);
  Sheet sheet(model, SheetPages());
  SheetPage page = Comparator(sheet);
  const Texts names = testing::Names(page);
  EXPECT_EQ(Texts(names.end() - 9, names.end()),
            (Texts{"", "Enabled", "Step =", "Vref =", "Int. =", "Vdd/Vref+ =", "Vref- =", "Source", kButton}));
  EXPECT_EQ(testing::FindRow(page, "Vref- =")->editorKey, kTextEditor);
  EXPECT_EQ(testing::FindRow(page, "Source")->editorKey, "zerouno");

  // Span 4 V in the low range: fifteen steps of .167, the last 2.338.
  Store(sheet, "Vdd/Vref+ =", "5");
  Store(sheet, "Vref- =", "1");
  Store(sheet, "Step =", "0.21", 2);
  Store(sheet, "Vref =", "2.338", 15);
  EXPECT_EQ(model.VrefSettings.STEP, 1);
  EXPECT_EQ(model.VrefSettings.INTER, 14);
  page = Comparator(sheet);
  EXPECT_EQ(testing::FindRow(page, "Vref =")->value, "2.338");
  EXPECT_EQ(testing::FindRow(page, "Int. =")->value, "14");
  EXPECT_EQ(testing::FindRow(page, "Step =")->value, "0.21") << "the step list takes Vdd alone";
  model.VrefSettings.INTER = 15;
  EXPECT_EQ(testing::FindRow(Comparator(sheet), "Vref =")->value, "") << "no sixteenth step";
  Store(sheet, "Source", "1", 2);
  EXPECT_EQ(model.VrefSettings.SOURCE, 1);
  EXPECT_EQ(testing::FindRow(Comparator(sheet), "Vref =")->value, "3.12") << "Vdd - Vss: the span is 5 V again";

  // The switch stores 1, not -1; Vdd 3 gives a step of 0.12 (0.125 rounded to even).
  Store(sheet, "Enabled", "True", 2);
  EXPECT_EQ(model.VrefSettings.ENABLE, 1);
  EXPECT_EQ(testing::FindRow(Comparator(sheet), "Enabled")->value, "True");
  Store(sheet, "Enabled", "False", 1);
  EXPECT_EQ(model.VrefSettings.ENABLE, 0);
  Store(sheet, "Vdd/Vref+ =", "3");
  EXPECT_EQ(testing::FindRow(Comparator(sheet), "Step =")->value, "0.12");
  // Vdd 0: the lists hold one empty item; rows 3 and 4 show nothing.
  Store(sheet, "Vdd/Vref+ =", "0");
  page = Comparator(sheet);
  EXPECT_EQ(testing::FindRow(page, "Vdd/Vref+ =")->value, "0");
  EXPECT_EQ(testing::FindRow(page, "Step =")->value, "");
  EXPECT_EQ(testing::FindRow(page, "Vref =")->value, "");
  EXPECT_TRUE(sheet.host.boxes.shown.empty());
}

// A reference voltage is a finite number of volts within the row's range
// before any list uses it; one from a project file beyond any supply gives no
// list instead of one without end.
TEST(ComparatorPageTest, ReferenceVoltagesOutOfRangeAreRefused) {
  ProjectModel model = ProjectWithDevice("span_source", kSpanSource);
  Sheet sheet(model, SheetPages());
  Store(sheet, "Vdd/Vref+ =", "5");
  Store(sheet, "Vref- =", "1");
  for (const char* typed : {"1e308", "1e306", "25", "-1", "1e999"}) {
    for (const char* row : {"Vdd/Vref+ =", "Vref- ="}) {
      sheet.host.boxes.shown.clear();
      Store(sheet, row, typed);
      ASSERT_EQ(sheet.host.boxes.shown.size(), 1u) << row << " " << typed;
      EXPECT_EQ(sheet.host.boxes.shown[0].text,
                "The value of " + std::string(row) + " must be a number from 0 to 20. Nothing was changed.");
    }
  }
  EXPECT_EQ(model.VrefSettings.VDD, 5);
  EXPECT_EQ(model.VrefSettings.VSS, 1);
  Store(sheet, "Vdd/Vref+ =", "4.5");
  EXPECT_EQ(model.VrefSettings.VDD, 4.5);
  EXPECT_NE(testing::FindRow(Comparator(sheet), "Vref =")->value, "");

  for (double vdd : {1e308, 1e306, std::numeric_limits<double>::infinity()}) {
    model.VrefSettings.VDD = vdd;
    model.VrefSettings.SOURCE = 1;
    EXPECT_EQ(testing::FindRow(Comparator(sheet), "Vref =")->value, "") << vdd;
  }
}

TEST(ComparatorPageTest, ReferenceRowsWithoutTheComparatorModule) {
  ProjectModel model = ProjectWithDevice("vrcon_alone", "sfr@VRCON@1A@VR0@VR1@VR2@VR3@-@VRR@-@VREN@rw\n");
  Sheet sheet(model, SheetPages());
  const SheetPage page = Comparator(sheet);
  EXPECT_EQ(testing::Names(page), (Texts{"", "", "", "Enabled", "Step =", "Vref =", "Int. =", "Vdd/Vref+ ="}));
  EXPECT_EQ(page.rows[1].value, "Unimplemented");
  EXPECT_EQ(page.rows[2].value, "Voltage reference VRCON register");
}

}  // namespace
}  // namespace veldrano::sheet
