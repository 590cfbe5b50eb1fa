#pragma once
// The main window's menu bar as one table: each item's menu, control name,
// caption, shortcut, icon key and initial state. The programmer menu is the
// tool chain's own.
#include <span>

namespace veldrano::ui {

struct MenuItemSpec {
  const char* menu;      // the menu's control name; "" for an item of the bar itself
  const char* name;      // control name
  const char* caption;   // "-" for a separator
  const char* shortcut;  // Qt key sequence text, "" for none
  const char* iconKey;   // "s_Key1".."s_Key26", "" for none
  bool visible = true;
  bool enabled = true;   // false: its window is not part of the program yet
};

std::span<const MenuItemSpec> MainMenuItems();

}  // namespace veldrano::ui
