#pragma once
// The QOR18 configuration-setting database behind the CONFIG directive: per
// device its configuration bytes, their implemented bits, the settings in
// each byte and their named values. Read once from the built-in data text.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halvoren {

struct ConfigValue {
  std::string name;     // upper case
  std::uint32_t value;  // the setting's bits, in position
};

struct ConfigSetting {
  std::string name;  // upper case
  std::uint32_t mask;
  std::vector<ConfigValue> values;
};

struct ConfigByteEntry {
  std::uint32_t address;
  std::uint32_t implemented;
  std::vector<ConfigSetting> settings;
};

struct ConfigDescriptor {
  std::vector<std::string> designations;  // "QOR18F452", ...
  std::vector<ConfigByteEntry> entries;    // ascending addresses
};

// The descriptor whose designation equals `designation` exactly, or nullptr.
const ConfigDescriptor* FindConfigDescriptor(std::string_view designation);

// Every descriptor (for checks of the data).
std::span<const ConfigDescriptor> ConfigDescriptors();

// Parses data text in the format of config_db/qor18_config.txt; throws
// std::runtime_error naming the line of a malformed entry.
std::vector<ConfigDescriptor> ParseConfigDatabase(std::string_view text);

// The built-in data text (generated from config_db/qor18_config.txt).
std::string_view ConfigDatabaseText();

}  // namespace halvoren
