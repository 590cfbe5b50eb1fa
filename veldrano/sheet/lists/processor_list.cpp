/*
 * Gathers processor designations by filtering the file names in the program's "Device" folder and
 * cutting the designation out of each name that passes.
 */
#include "veldrano/sheet/lists/processor_list.h"

#include <system_error>

#include "veldrano/base/runtime_text.h"
#include "common/program_folder.h"

namespace veldrano::sheet {

namespace {

bool KeepDeviceFile(const std::string& name) {
  const std::string lower = vb::LCase(name);
  // The length test comes first because size() - 4 would wrap around on a shorter name.
  if (lower.size() < 7 || lower.substr(lower.size() - 4) != ".dev" || lower.substr(0, 3) != "qor") return false;
  const std::string family = lower.substr(3, 2);
  if (family != "10" && family != "12" && family != "16" && family != "18") return false;
  // A "j" anywhere rejects the file, as in "qor18f45j10.dev".
  return lower.find('j') == std::string::npos;
}

}  // namespace

std::vector<std::string> ListDeviceFolder(const std::filesystem::path& programFolder) {
  std::vector<std::string> designations;
  const auto folder = common::FindDataFile(programFolder, "Device");
  if (!folder) return designations;
  std::error_code error;
  // With the error code a failed read ends the loop without throwing, and the names found so far
  // are kept.
  for (std::filesystem::directory_iterator it(*folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;  // hidden
    std::error_code typeError;
    if (!it->is_regular_file(typeError) || !KeepDeviceFile(name)) continue;
    // Cuts the original name, not the lower-cased one: "qor16F84A.dev" has 13 characters and
    // leaves the 6 of "16F84A".
    designations.push_back(name.substr(3, name.size() - 7));
  }
  return designations;
}

void LoadProcessors(WizardContext& context, ChoiceList& list) {
  list.gridLines = false;
  for (std::string& designation : ListDeviceFolder(context.programFolder)) list.Add(std::move(designation));
}

}  // namespace veldrano::sheet
