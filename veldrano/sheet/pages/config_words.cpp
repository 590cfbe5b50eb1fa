#include "veldrano/sheet/pages/config_words.h"

namespace veldrano::sheet {

namespace {

constexpr int kKeyUp = 38;
constexpr int kKeyDown = 40;
constexpr int kFewRows = 8;
constexpr double kTallGrid = 2000;

bool ValidWord(int word) { return word >= 0 && word < kConfigWordLimit; }
bool ValidField(int field) { return field >= 0 && field < kConfigFieldLimit; }

}  // namespace

std::vector<ConfigGridRow> ConfigGridRows(ConfigBitTable& table) {
  std::vector<ConfigGridRow> rows(1);
  for (int w = 0; w < kConfigWordLimit; ++w) {
    const std::string& wordName = table(w, 0, 0).WordName;
    if (wordName.empty()) continue;
    rows.back().address = wordName;
    for (int f = 0; f < kConfigFieldLimit; ++f) {
      ConfigBitCell& field = table(w, f, 0);
      if (field.FieldName.empty()) continue;
      ConfigGridRow& row = rows.back();
      row.category = field.FieldText;
      const int mark = field.ConfigMark;
      if (mark >= 0 && mark < kConfigSettingLimit && !table(w, f, mark).SettingText.empty()) {
        row.setting = table(w, f, mark).SettingText;
      } else {
        row.setting = field.SettingText;
        field.ConfigMark = 0;
      }
      row.word = w;
      row.field = f;
      rows.emplace_back();
    }
  }
  return rows;
}

double ConfigGridHeight(int rows, double rowHeight) { return rows < kFewRows ? rows * (rowHeight + 2) : kTallGrid; }

std::vector<std::string> ConfigSettingTexts(const ConfigBitTable& table, int word, int field) {
  std::vector<std::string> texts;
  if (!ValidWord(word) || !ValidField(field)) return texts;
  for (int k = 0; k < kConfigSettingLimit; ++k)
    if (!table(word, field, k).SettingText.empty()) texts.push_back(table(word, field, k).SettingText);
  return texts;
}

void ChooseConfigSetting(ConfigBitTable& table, int word, int field, int position, const std::string& text) {
  if (!ValidWord(word) || !ValidField(field)) return;
  ConfigBitCell& cell = table(word, field, 0);
  cell.ConfigMark = static_cast<int16_t>(position);
  cell.ConfigVal = text;
}

bool ConfigListClickCommits(int lastKey) { return lastKey != kKeyUp && lastKey != kKeyDown; }

}  // namespace veldrano::sheet
