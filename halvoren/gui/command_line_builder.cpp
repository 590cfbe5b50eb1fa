/*
 * Turns the dialog's settings into one line of text, appending the parts in a fixed order. On/off
 * settings are written out either way, while a choice left at item 0 adds nothing.
 */
#include "command_line_builder.h"

#include <array>

namespace halvoren::gui {
namespace {

constexpr std::size_t kCommandLineLimit = 255;

// Option texts of the items 1.. of each choice group (item 0 adds nothing).
constexpr std::array<const char*, 3> kRadixOptions = {" /rHex", " /rDec", " /rOct"};
constexpr std::array<const char*, 3> kWarningOptions = {" /w0", " /w1", " /w2"};
constexpr std::array<const char*, 3> kHexOptions = {" /aINHX8M", " /aINHX8S", " /aINHX32"};
constexpr std::array<const char*, 2> kMacroOptions = {" /m+", " /m-"};

template <std::size_t N>
void AppendChoice(std::string& line, const std::array<const char*, N>& options, int item) {
  // Item 2 of the radix takes options[1], " /rDec"; a number outside the list adds nothing, as
  // item 0 does.
  if (item >= 1 && item <= static_cast<int>(N)) line += options[item - 1];
}

void AppendSwitch(std::string& line, char letter, bool on) {
  line += " /";
  line += letter;
  line += on ? '+' : '-';
}

}  // namespace

std::string BuildCommandLine(const DialogSettings& s) {
  std::string line = s.sourceFile;
  // A name that already holds a double quote is left as it is, so it is not quoted twice.
  if (line.find_first_of(" \t") != std::string::npos && line.find('"') == std::string::npos)
    line = '"' + line + '"';

  const std::pair<char, bool> switches[] = {{'c', s.caseSensitive}, {'y', s.enhancedMode}, {'e', s.errorFile},
                                            {'l', s.listFile},      {'x', s.xrefFile},     {'o', s.objectFile}};
  for (const auto& [letter, on] : switches) AppendSwitch(line, letter, on);
  AppendChoice(line, kRadixOptions, s.radix);
  AppendChoice(line, kWarningOptions, s.warningLevel);
  AppendChoice(line, kHexOptions, s.hexOutput);
  AppendChoice(line, kMacroOptions, s.macroExpansion);
  // An empty processor box means no choice, as "Default" does.
  if (s.processor != "Default" && !s.processor.empty()) line += " /p" + s.processor;
  line += " /t" + std::to_string(s.tabSize);
  // The blank is added even when there are no extra options, so such a line ends in a blank.
  line += " " + s.extraOptions;
  // The extra options stand last, so they are the first to lose characters.
  if (line.size() > kCommandLineLimit) line.resize(kCommandLineLimit);
  return line;
}

}  // namespace halvoren::gui
