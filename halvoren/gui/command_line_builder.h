#pragma once
// The command line that the dialog's choices stand for.
#include <string>

#include "dialog_settings.h"

namespace halvoren::gui {

// The source file first (in double quotes when it holds a blank; the parser
// skips this token), then the switches and choices, cut at 255 characters.
std::string BuildCommandLine(const DialogSettings& settings);

}  // namespace halvoren::gui
