/*
 * Picks four figures out of the assembler's listing by looking for fixed phrases in its lines. The
 * phrases are sought in a lower-case copy, while the value is cut from the line as written and
 * stays text. A file that cannot be read gives the same result as a listing without those lines.
 */
#include "veldrano/toolchain/listing_reader.h"

#include "common/profile_file.h"
#include "veldrano/base/runtime_text.h"

namespace veldrano::ui {

namespace {

// The part after the first ":" (the whole line without one), blanks trimmed.
std::string ValueOf(const std::string& line) {
  // "Program Memory Words Used:  1024 " gives "1024". Only blanks are trimmed, so tabs stay, and a
  // line with nothing after the colon gives an empty text, not "0".
  const std::size_t colon = line.find(':');
  const std::string rest = colon == std::string::npos ? line : line.substr(colon + 1);
  const std::size_t first = rest.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return rest.substr(first, rest.find_last_not_of(' ') - first + 1);
}

bool Contains(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

// The summary line "Name :": the name at the start of the line, then blanks and ":".
bool SummaryLine(const std::string& lower, const std::string& name) {
  // The name must open the line, so that a source line or comment that mentions warnings further
  // on is not taken. "warnings :  2 reported" passes; "warnings are off" fails, as the next
  // character after the blanks is no colon.
  if (lower.compare(0, name.size(), name) != 0) return false;
  const std::size_t colon = lower.find_first_not_of(' ', name.size());
  return colon != std::string::npos && lower[colon] == ':';
}

}  // namespace

ListingSummary ReadListingSummary(const std::vector<std::string>& lines) {
  ListingSummary summary;
  for (const std::string& line : lines) {
    const std::string lower = vb::LCase(line);
    if (Contains(lower, "program memory words used")) summary.programUsed = ValueOf(line);
    if (Contains(lower, "program memory bytes used")) summary.programUsed = ValueOf(line);
    if (Contains(lower, "program memory words free") || Contains(lower, "program memory bytes free")) {
      summary.programFree = ValueOf(line);
    }
    if (SummaryLine(lower, "warnings")) summary.warnings = ValueOf(line);
    if (SummaryLine(lower, "messages")) summary.messages = ValueOf(line);
  }
  return summary;
}

ListingSummary ReadListingFile(const std::filesystem::path& file) {
  const auto bytes = common::ReadFileBytes(file);
  return bytes ? ReadListingSummary(common::SplitLines(*bytes)) : ListingSummary{};
}

}  // namespace veldrano::ui
