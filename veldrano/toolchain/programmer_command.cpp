/*
 * Finds the programming tool on disk and builds its argument list from a mode and the menu's
 * choices. LocateProgrammingTool tells whether the tool is there; FindProgrammingTool builds on it
 * but returns a path in either case, so only the former can lead to ToolNotFoundText.
 * BuildProgrammerCommand takes the tool's path as given and does not check that it exists.
 */
#include "veldrano/toolchain/programmer_command.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include "veldrano/base/path_text.h"

namespace veldrano::ui {

namespace {

constexpr const char* kToolName = "vosket";

bool Executable(const std::filesystem::path& file) {
  std::error_code error;
  // The test for a regular file shuts out folders, for which X_OK means leave to enter, not to
  // run.
  return std::filesystem::is_regular_file(file, error) && ::access(file.c_str(), X_OK) == 0;
}

// The letters come in a fixed order, whatever the choices: EEPROM and configuration alone give
// "ec". With nothing chosen the text is empty, and the caller's "/M" stands bare.
std::string ProgramLetters(const ProgrammerChoices& c) {
  std::string letters;
  if (c.programMemory) letters += 'p';
  if (c.programEeprom) letters += 'e';
  if (c.programIdMemory) letters += 'i';
  if (c.programConfiguration) letters += 'c';
  return letters;
}

std::string VerifyLetters(const ProgrammerChoices& c) {
  std::string letters;
  if (c.verifyProgram) letters += 'p';
  if (c.verifyEeprom) letters += 'e';
  if (c.verifyIdMemory) letters += 'i';
  if (c.verifyConfiguration) letters += 'c';
  return letters;
}

}  // namespace

std::string ConsoleCommand::Text() const {
  std::string text = program.string();
  // Nothing is quoted, so an argument with a blank in it cannot be told from two; the list itself
  // is what separates them.
  for (const std::string& argument : arguments) text += " " + argument;
  return text;
}

std::optional<std::filesystem::path> LocateProgrammingTool(const std::filesystem::path& programFolder) {
  const std::filesystem::path beside = programFolder / kToolName;
  if (Executable(beside)) return beside;
  if (const char* path = std::getenv("PATH")) {
    // A view into the environment's own text, not a copy, so PATH must not be changed while the
    // loop runs.
    std::string_view rest(path);
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      const std::string_view folder = rest.substr(0, colon);
      // An empty entry is skipped, where a shell would take it as the current folder: "/a::/b"
      // tries /a and /b only. The first match wins, in the order of PATH.
      if (!folder.empty() && Executable(std::filesystem::path(folder) / kToolName)) {
        return std::filesystem::path(folder) / kToolName;
      }
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  return std::nullopt;
}

std::filesystem::path FindProgrammingTool(const std::filesystem::path& programFolder) {
  return LocateProgrammingTool(programFolder).value_or(programFolder / kToolName);
}

std::string ToolNotFoundText(const std::filesystem::path& programFolder) {
  return std::string("File or command not found\r\nThe programming tool \"") + kToolName + "\" is neither in " +
         PathAsText(programFolder.string()) + " nor in a folder of PATH.";
}

ConsoleCommand BuildProgrammerCommand(int16_t mode, const ProgrammerChoices& choices,
                                      const std::filesystem::path& tool, const std::string& deviceName,
                                      const std::string& hexPath) {
  ConsoleCommand command{tool, {}};
  auto& args = command.arguments;
  const std::string device = "/pqor" + deviceName;
  // Appends to the list, so each case has to assign its first arguments before calling this; an
  // assignment afterwards would drop the switch.
  auto power = [&] {
    if (choices.externalPower) args.push_back("/W");
  };
  switch (mode) {
    case kProgramDevice:
      // With the starting choices, device X1 and demo.hex, the list becomes /pqorX1 /fdemo.hex
      // /Mpeic /Ypeic. An empty `hexPath` leaves a bare "/f".
      args = {device, "/f" + hexPath, "/M" + ProgramLetters(choices)};
      power();
      args.push_back("/Y" + VerifyLetters(choices));
      if (choices.checksum) args.push_back("/K");
      break;
    case kBlankCheck:
      args = {device};
      power();
      args.push_back("/C");
      break;
    case kEraseDevice:
      args = {device};
      power();
      args.push_back("/E");
      break;
    case kVerifyDevice:
      args = {device, "/f" + hexPath};
      power();
      args.push_back("/Y" + VerifyLetters(choices));
      break;
    default:
      break;
  }
  return command;
}

}  // namespace veldrano::ui
