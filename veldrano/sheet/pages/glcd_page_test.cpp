// The graphic LCD page: the pin check that turns it off on small devices, its
// rows, the font row and list, and the colour of the font memory.
#include "veldrano/sheet/pages/glcd_page.h"

#include <gtest/gtest.h>

#include "veldrano/sheet/lists/choice_dispatch.h"
#include "veldrano/sheet/page_builder.h"
#include "veldrano/sheet/pages/sheet_pages.h"
#include "veldrano/sheet/setting_store.h"
#include "veldrano/sheet/sheet_test_support.h"

namespace veldrano::sheet {
namespace {

using testing::FindRow;
using testing::GridRowOf;
using testing::Names;
using testing::ProjectWith;
using testing::ProjectWithDevice;
using testing::Sheet;

SheetPage Glcd(Sheet& sheet) { return BuildPage(sheet.context, "glcd", "Graphic LCD"); }

// Ports A, B, ... with the given numbers of named pins.
std::string Ports(const std::vector<int>& pins) {
  std::string records;
  for (std::size_t p = 0; p < pins.size(); ++p) {
    const char letter = static_cast<char>('A' + p);
    records += "sfr@PORT" + std::string(1, letter) + "@0" + std::to_string(5 + p);
    for (int bit = 0; bit < 8; ++bit)
      records += bit < pins[p] ? "@R" + std::string(1, letter) + std::to_string(bit) : std::string("@-");
    records += "@rw\n";
  }
  return records;
}

TEST(GlcdPage, PinsOnPortsOfTwoOrMorePinsDecide) {
  struct Case {
    const char* name;
    std::vector<int> pins;
    bool shown;
  };
  const Case cases[] = {
      {"glcd13", {6, 7}, false},
      {"glcd14", {6, 8}, true},
      {"glcd_singles", {8, 4, 1, 1, 1}, false},  // 15 pins, three of them alone on their port
  };
  for (const Case& c : cases) {
    ProjectModel model = ProjectWithDevice(c.name, Ports(c.pins));
    model.GLcd.Enable = true;
    Sheet sheet(model, SheetPages());
    const SheetPage page = Glcd(sheet);
    for (const SheetRow& row : page.rows) EXPECT_EQ(row.pageNumber, "7") << c.name;
    if (!c.shown) {
      ASSERT_EQ(page.rows.size(), 1u) << c.name;
      EXPECT_EQ(page.rows[0].value, "Unimplemented");
      EXPECT_EQ(page.rows[0].description, "Unimplemented");
      EXPECT_EQ(page.rows[0].nameBack, kGridLineColour);
      EXPECT_FALSE(model.GLcd.Enable) << c.name << ": looking at the page switches it off";
      continue;
    }
    EXPECT_EQ(Names(page, true),
              (std::vector<std::string>{"[128 x 64 Dots Graphic LCD]", "Pin D/I", "Pin RST", "Pin E", "Pin R/W",
                                        "Data Bus line", "Pin CS1", "Pin CS2", "[Font]", "Default Font",
                                        "Program memory occupied", "Check GLCD Busy / Delay", "Enabled"}));
    EXPECT_EQ(page.rows[0].description, "Built-in controller (KS0107 - KS0108 re Equivalent)");
    EXPECT_TRUE(model.GLcd.Enable) << c.name;
  }
}

TEST(GlcdPage, FontRowAndFontMemory) {
  struct Case {
    std::vector<int> fonts;
    int32_t programWords;
    const char* fontText;
    const char* memoryText;
    OleColour memoryColour;
  };
  const Case cases[] = {
      {{}, 8192, "", "0 Byte", kReadOnlyColour},
      {{0, 2}, 8192, " Font 0 Font 2", "870 Byte", kReadOnlyColour},  // 7 x 96 + 3 x 66
      {{0, 2}, 871, " Font 0 Font 2", "870 Byte", kReadOnlyColour},
      {{0, 2}, 870, " Font 0 Font 2", "870 Byte", kFontMemoryWarningColour},
      {{3, 1, 2, 0}, 8192, " Font 0 Font 1 Font 2 Font 3", "4026 Byte", kReadOnlyColour},
      {{}, 0, "", "0 Byte", kFontMemoryWarningColour},
  };
  for (const Case& c : cases) {
    ProjectModel model = ProjectWith("16F877A");
    for (int font : c.fonts) model.GLcd.font[static_cast<std::size_t>(font)] = true;
    model.device.ProgramMemoryWords = c.programWords;
    Sheet sheet(model, SheetPages());
    const SheetPage page = Glcd(sheet);
    // The font list's Enter rewrites grid rows 10 and 11 in place.
    ASSERT_EQ(GridRowOf(page, "Default Font"), 10);
    ASSERT_EQ(GridRowOf(page, "Program memory occupied"), 11);
    const SheetRow* font = FindRow(page, "Default Font");
    const SheetRow* memory = FindRow(page, "Program memory occupied");
    EXPECT_EQ(font->value, c.fontText);
    EXPECT_EQ(font->editorKey, "font");
    EXPECT_EQ(memory->value, c.memoryText);
    EXPECT_EQ(memory->editorKey, "") << "read-only";
    EXPECT_EQ(memory->nameBack, kReadOnlyColour);
    EXPECT_EQ(memory->valueBack, c.memoryColour) << c.programWords << " words";
    EXPECT_EQ(memory->fore, kStandardColour);
  }
}

TEST(GlcdPage, FontListShowsTheFontsInUse) {
  ProjectModel model = ProjectWith("16F877A");
  model.GLcd.font[1] = true;
  Sheet sheet(model, SheetPages());
  const std::optional<ChoiceList> list = OpenChoiceList(sheet.context, "font");
  ASSERT_TRUE(list.has_value());
  EXPECT_TRUE(list->checkBoxes);
  const std::vector<std::string> texts = {"System 7x8 (char #32 to #128)", "System 5x8 (char #32 to #128)",
                                          "System 3x6 (char #32 to #98)", "System 12x8 (Vertical char #32 to #255)"};
  ASSERT_EQ(list->items.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(list->items[i].text, texts[i]);
    EXPECT_EQ(list->items[i].checked, i == 1) << i;
  }
}

TEST(GlcdPage, StoresPinsBusyTestAndEnable) {
  ProjectModel model = ProjectWith("16F877A");
  Sheet sheet(model, SheetPages());
  const std::pair<const char*, std::string GlcdSettings::*> pins[] = {
      {"Pin D/I", &GlcdSettings::Di}, {"Pin RST", &GlcdSettings::Reset}, {"Pin E", &GlcdSettings::E},
      {"Pin R/W", &GlcdSettings::Rw}, {"Data Bus line", &GlcdSettings::Bus}, {"Pin CS1", &GlcdSettings::Cs1},
      {"Pin CS2", &GlcdSettings::Cs2},
  };
  int bit = 0;
  for (const auto& [row, field] : pins) {
    const std::string pin = "PORTC," + std::to_string(bit++);
    StoreSetting(sheet.context, row, pin, "glcd", 1);
    EXPECT_EQ(model.GLcd.*field, pin) << row;
    EXPECT_EQ(FindRow(Glcd(sheet), row)->value, pin) << row;
  }
  StoreSetting(sheet.context, "Check GLCD Busy / Delay", "True", "glcd", 2);
  EXPECT_TRUE(model.GLcd.BusyTest);
  StoreSetting(sheet.context, "Enabled", "True", "glcd", 2);
  EXPECT_TRUE(model.GLcd.Enable);
  EXPECT_EQ(FindRow(Glcd(sheet), "Enabled")->value, "True");
  StoreSetting(sheet.context, "Check GLCD Busy / Delay", "False", "glcd", 1);
  EXPECT_FALSE(model.GLcd.BusyTest);
  EXPECT_TRUE(sheet.host.boxes.shown.empty());
}

}  // namespace
}  // namespace veldrano::sheet
