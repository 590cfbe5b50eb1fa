#pragma once
// The processor list of the main window: every processor that the device
// database marks as compatible.
#include <filesystem>
#include <string>
#include <vector>

namespace veldrano::ui {

struct ProcessorListing {
  std::vector<std::string> names;  // sorted without regard to case, as the combo shows them
  std::string lastName;            // the last MicroProc name read, listed or not
  bool databaseFound = false;
};

// Reads device/QorDevice.dev below the program folder.
ProcessorListing ReadProcessorList(const std::filesystem::path& programFolder);

// The same over the database's text (tests).
ProcessorListing ParseProcessorList(const std::string& databaseText);

// Sorts as a sorted combo box does: ASCII case ignored, equal names kept in
// the order they were added.
void SortProcessorNames(std::vector<std::string>& names);

}  // namespace veldrano::ui
