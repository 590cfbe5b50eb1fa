// The configuration-word grid's rows, its height and the choice of a setting.
#include "veldrano/sheet/pages/config_words.h"

#include <gtest/gtest.h>

#include "veldrano/sheet/sheet_test_support.h"

namespace veldrano::sheet {
namespace {

// Word `w` named `name` with fields of the given setting texts.
void AddWord(ConfigBitTable& table, int w, const std::string& name,
             const std::vector<std::vector<std::string>>& fields) {
  table(w, 0, 0).WordName = name;
  for (std::size_t f = 0; f < fields.size(); ++f) {
    const int field = static_cast<int>(f);
    table(w, field, 0).FieldName = "F" + std::to_string(w) + std::to_string(f);
    table(w, field, 0).FieldText = "Field " + std::to_string(w) + "." + std::to_string(f);
    for (std::size_t k = 0; k < fields[f].size(); ++k)
      table(w, field, static_cast<int>(k)).SettingText = fields[f][k];
  }
}

TEST(ConfigWordsTest, WordsOfThreeAndTwoFieldsGiveFiveRowsAndAnEmptyOne) {
  ConfigBitTable table;
  AddWord(table, 0, "CONFIG1", {{"On", "Off"}, {"A", "B"}, {"X"}});
  AddWord(table, 3, "CONFIG2", {{"Low", "High"}, {"P", "Q", "R"}});
  table(0, 1, 0).ConfigMark = 1;
  table(3, 1, 0).ConfigMark = 2;
  const std::vector<ConfigGridRow> rows = ConfigGridRows(table);
  ASSERT_EQ(rows.size(), 6u);
  const char* addresses[] = {"CONFIG1", "", "", "CONFIG2", "", ""};
  const char* settings[] = {"On", "B", "X", "Low", "R", ""};
  for (std::size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ(rows[r].address, addresses[r]) << r;
    EXPECT_EQ(rows[r].setting, settings[r]) << r;
  }
  EXPECT_EQ(rows[4].category, "Field 3.1");
  EXPECT_EQ(rows[4].word, 3);
  EXPECT_EQ(rows[4].field, 1);
  EXPECT_EQ(rows[5].category, "") << "the final empty row";
  // With the header row the grid has seven rows.
  EXPECT_DOUBLE_EQ(ConfigGridHeight(static_cast<int>(rows.size()) + 1, 240), 7 * 242);
  EXPECT_DOUBLE_EQ(ConfigGridHeight(8, 240), 2000);
}

TEST(ConfigWordsTest, AWordWithoutFieldsLeavesItsNameToTheNextWord) {
  ConfigBitTable table;
  AddWord(table, 0, "EMPTY", {});
  AddWord(table, 1, "FULL", {{"On"}});
  const std::vector<ConfigGridRow> rows = ConfigGridRows(table);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].address, "FULL");

  ConfigBitTable last;
  AddWord(last, 0, "FULL", {{"On"}});
  AddWord(last, 1, "EMPTY", {});
  EXPECT_EQ(ConfigGridRows(last).back().address, "EMPTY") << "it stays in the final empty row";
}

TEST(ConfigWordsTest, AMarkWithoutSettingTextShowsTheFirstSettingAndIsSetBack) {
  for (int16_t mark : {int16_t{99}, int16_t{-1}, int16_t{2}, int16_t{16}}) {
    ConfigBitTable table;
    AddWord(table, 0, "CONFIG", {{"First", "Second"}});
    table(0, 0, 0).ConfigMark = mark;
    table(0, 0, 0).ConfigVal = "kept";
    const std::vector<ConfigGridRow> rows = ConfigGridRows(table);
    EXPECT_EQ(rows[0].setting, "First") << mark;
    EXPECT_EQ(table(0, 0, 0).ConfigMark, 0) << mark;
    EXPECT_EQ(table(0, 0, 0).ConfigVal, "kept") << mark;
  }
}

TEST(ConfigWordsTest, OptionListOffersTheTextsAndAChoiceStoresPositionAndText) {
  ConfigBitTable table;
  AddWord(table, 2, "CONFIG", {{"XT", "", "HS", "RC"}});
  EXPECT_EQ(ConfigSettingTexts(table, 2, 0), (std::vector<std::string>{"XT", "HS", "RC"}));
  EXPECT_TRUE(ConfigSettingTexts(table, 21, 0).empty());
  EXPECT_TRUE(ConfigSettingTexts(table, 2, -1).empty());
  ChooseConfigSetting(table, 2, 0, 1, "HS");
  EXPECT_EQ(table(2, 0, 0).ConfigMark, 1);
  EXPECT_EQ(table(2, 0, 0).ConfigVal, "HS");
  ChooseConfigSetting(table, 30, 0, 1, "HS");  // outside the table: nothing
}

TEST(ConfigWordsTest, ClickCommitsUnlessTheArrowKeysMovedTheSelection) {
  struct Case {
    int lastKey;
    bool commits;
  };
  const Case cases[] = {{0, true}, {38, false}, {40, false}, {13, true}, {65, true}};
  for (const Case& c : cases) EXPECT_EQ(ConfigListClickCommits(c.lastKey), c.commits) << c.lastKey;
}

TEST(ConfigWordsTest, RealDevicesListEveryField) {
  struct Case {
    const char* device;
    std::size_t fields;
  };
  const Case cases[] = {{"16F877A", 9}, {"18F452", 29}, {"12F675", 7}};
  for (const Case& c : cases) {
    ProjectModel model = testing::ProjectWith(c.device);
    const std::vector<ConfigGridRow> rows = ConfigGridRows(model.device.ConfigBitTable);
    EXPECT_EQ(rows.size(), c.fields + 1) << c.device;
    EXPECT_FALSE(rows.front().address.empty()) << c.device;
    for (const ConfigGridRow& row : rows)
      if (!row.category.empty()) EXPECT_FALSE(row.setting.empty()) << c.device << " " << row.category;
  }
}

}  // namespace
}  // namespace veldrano::sheet
