#pragma once
// Small routines of the main program that need windows.
#include <filesystem>

class QWidget;

namespace veldrano::ui {

// Centres `form` on the client area of `reference`, or on the screen when no
// reference is given, then lets pending events run. A form larger than the
// reference gets negative coordinates, applied as such.
void CenterForm(QWidget& form, const QWidget* reference = nullptr);

// Opens an HTML help page in the user's browser; false when no browser
// could be started.
bool ShowHelpFile(const std::filesystem::path& path);

// The program's help file: help/<product name>.html beside the program.
std::filesystem::path HelpFilePath(const std::filesystem::path& programFolder);

}  // namespace veldrano::ui
