#pragma once
// The menu pictures, drawn by the program under their keys "s_Key1".."s_Key26".
#include <QIcon>
#include <string>

namespace veldrano::ui {

// A null icon for an unknown or empty key.
QIcon MenuIcon(const std::string& key);

}  // namespace veldrano::ui
