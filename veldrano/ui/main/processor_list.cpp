#include "veldrano/ui/main/processor_list.h"

#include <algorithm>
#include <optional>

#include "common/profile_file.h"
#include "common/program_folder.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/project/device/device_items.h"

namespace veldrano::ui {

namespace {

// An empty item has no field at all.
std::vector<std::string> Fields(const std::string& item) {
  if (item.empty()) return {};
  return SplitFields(item);
}

// A test on a field the item lacks counts as passed.
bool FirstFieldIs(const std::vector<std::string>& fields, std::string_view word) {
  return fields.empty() || vb::SameText(fields[0], word);
}

// False only for the word false or a number equal to zero; a missing value lists.
bool ReadsAsFalse(const std::vector<std::string>& fields) {
  if (fields.size() < 2) return false;
  const std::string value = vb::Trim(fields[1]);
  if (vb::SameText(value, "false")) return true;
  const std::optional<double> number = vb::CDbl(value);
  return number && *number == 0.0;
}

}  // namespace

void SortProcessorNames(std::vector<std::string>& names) {
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return vb::UCase(a) < vb::UCase(b); });
}

ProcessorListing ParseProcessorList(const std::string& databaseText) {
  ProcessorListing listing;
  listing.databaseFound = true;
  std::vector<std::string> items;
  for (const std::string& line : common::SplitLines(databaseText)) {
    for (std::string& item : SplitItems(line)) items.push_back(std::move(item));
  }
  std::size_t i = 0;
  while (i < items.size()) {
    std::vector<std::string> fields = Fields(items[i++]);
    if (!FirstFieldIs(fields, "MicroProc")) continue;
    if (fields.size() >= 2) listing.lastName = fields[1];
    bool compatibilityFound = false;
    while (i < items.size()) {
      fields = Fields(items[i++]);
      if (FirstFieldIs(fields, "Compatibility")) {
        compatibilityFound = true;
        break;
      }
    }
    if (!compatibilityFound) break;
    if (!ReadsAsFalse(fields)) listing.names.push_back(listing.lastName);
  }
  SortProcessorNames(listing.names);
  return listing;
}

ProcessorListing ReadProcessorList(const std::filesystem::path& programFolder) {
  const auto file = common::FindDataFile(programFolder, "device/QorDevice.dev");
  if (!file) return {};
  const auto text = common::ReadFileBytes(*file);
  if (!text) return {};
  return ParseProcessorList(*text);
}

}  // namespace veldrano::ui
