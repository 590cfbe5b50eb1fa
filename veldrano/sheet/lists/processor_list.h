#pragma once
// The processors whose device file lies in the program's device folder.
#include <filesystem>
#include <string>
#include <vector>

#include "veldrano/sheet/lists/choice_list.h"

namespace veldrano::sheet {

// Designations of the files "qor" + designation + ".dev" (letter case of the
// prefix and extension aside) whose designation starts with 10, 12, 16 or 18
// and whose name holds no "j", in the order the folder lists them. A missing
// folder gives none.
std::vector<std::string> ListDeviceFolder(const std::filesystem::path& programFolder);

// "qordev": the designations as items.
void LoadProcessors(WizardContext& context, ChoiceList& list);

}  // namespace veldrano::sheet
