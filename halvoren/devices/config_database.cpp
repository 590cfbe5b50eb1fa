/*
 * Turns the line-based data text into nested descriptors and finds them by designation. The
 * nesting comes from the order of lines alone: a byte line joins the last device, and a setting
 * line joins the last byte of that device. The built-in text is parsed on the first lookup and
 * kept, and a malformed line throws with its number.
 */
#include "halvoren/devices/config_database.h"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <stdexcept>

namespace halvoren {
namespace {

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t p = 0;
  while (p < line.size()) {
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
    std::size_t e = p;
    while (e < line.size() && line[e] != ' ' && line[e] != '\t') ++e;
    if (e > p) words.push_back(line.substr(p, e - p));
    p = e;
  }
  return words;
}

// The whole word must be hexadecimal digits, without a 0x prefix. from_chars stops at the G of
// 30000G and reports no error, so the end pointer is checked as well.
std::uint32_t Hex(std::string_view text, int lineNumber) {
  std::uint32_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 16);
  if (ec != std::errc() || end != text.data() + text.size())
    throw std::runtime_error("config database line " + std::to_string(lineNumber) + ": bad number \"" +
                             std::string(text) + "\"");
  return v;
}

}  // namespace

std::vector<ConfigDescriptor> ParseConfigDatabase(std::string_view text) {
  std::vector<ConfigDescriptor> out;
  int lineNumber = 0;
  auto fail = [&](const std::string& why) {
    throw std::runtime_error("config database line " + std::to_string(lineNumber) + ": " + why);
  };
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto words = Words(line);
    // Words has dropped the indentation, so it carries no meaning; a # starts a comment only at
    // the first word of a line.
    if (words.empty() || words[0][0] == '#') continue;
    if (words[0] == "device") {
      if (words.size() < 2) fail("device without designation");
      ConfigDescriptor d;
      for (std::size_t i = 1; i < words.size(); ++i) d.designations.emplace_back(words[i]);
      out.push_back(std::move(d));
    } else if (words[0] == "byte") {
      if (out.empty() || words.size() != 3) fail("byte outside a device or malformed");
      ConfigByteEntry entry{Hex(words[1], lineNumber), Hex(words[2], lineNumber), {}};
      // Equal addresses are refused too, so a device has one entry for each address.
      if (!out.back().entries.empty() && out.back().entries.back().address >= entry.address)
        fail("byte addresses must ascend");
      out.back().entries.push_back(std::move(entry));
    } else {
      // A first word other than device or byte is taken as the name of a setting.
      if (out.empty() || out.back().entries.empty() || words.size() < 3) fail("setting outside a byte");
      ConfigSetting s{std::string(words[0]), Hex(words[1], lineNumber), {}};
      for (std::size_t i = 2; i < words.size(); ++i) {
        std::size_t eq = words[i].find('=');
        if (eq == std::string_view::npos || eq == 0) fail("value without \"=\"");
        ConfigValue v{std::string(words[i].substr(0, eq)), Hex(words[i].substr(eq + 1), lineNumber)};
        // Values stay in position and are not shifted down: with mask 01, ON=02 leaves 02 & ~01 =
        // 02 and is refused.
        if ((v.value & ~s.mask) != 0) fail("value " + v.name + " outside the mask of " + s.name);
        s.values.push_back(std::move(v));
      }
      out.back().entries.back().settings.push_back(std::move(s));
    }
  }
  return out;
}

// The static is built once and lives until the program ends, so the span and the pointers from
// FindConfigDescriptor stay valid.
std::span<const ConfigDescriptor> ConfigDescriptors() {
  static const std::vector<ConfigDescriptor> all = ParseConfigDatabase(ConfigDatabaseText());
  return all;
}

const ConfigDescriptor* FindConfigDescriptor(std::string_view designation) {
  for (const ConfigDescriptor& d : ConfigDescriptors())
    if (std::find(d.designations.begin(), d.designations.end(), designation) != d.designations.end()) return &d;
  return nullptr;
}

}  // namespace halvoren
