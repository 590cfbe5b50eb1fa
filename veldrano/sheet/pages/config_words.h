#pragma once
// The configuration words under the general page: one grid row per field of
// each word with the project's chosen setting, and the choice of a setting.
#include <string>
#include <vector>

#include "veldrano/project/device/device_records.h"

namespace veldrano::sheet {

struct ConfigGridRow {
  std::string address;   // the word's name, on its first field's row only
  std::string category;  // the field's text; empty on the final empty row
  std::string setting;   // the chosen setting's text
  int word = -1;
  int field = -1;
};

// The configuration grid's rows: the fields in word and field order, then one empty
// row. A chosen setting without text (outside 0..16 as well) shows the
// field's first setting and is set back to 0.
std::vector<ConfigGridRow> ConfigGridRows(ConfigBitTable& table);

// The grid's height in twips for `rows` rows (the header row counted) whose
// row height is `rowHeight` twips.
double ConfigGridHeight(int rows, double rowHeight);

// The setting texts that the option list of a field offers, in order.
std::vector<std::string> ConfigSettingTexts(const ConfigBitTable& table, int word, int field);

// Stores the option list's choice: its 0-based position and its text.
void ChooseConfigSetting(ConfigBitTable& table, int word, int field, int position, const std::string& text);

// Whether a click in the option list commits: not while the selection moves
// under the Up and Down keys (the last key pressed in the list).
bool ConfigListClickCommits(int lastKey);

}  // namespace veldrano::sheet
