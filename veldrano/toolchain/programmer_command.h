#pragma once
// The programming tool's command line, from the check marks of the
// programmer menu.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace veldrano::ui {

// A program and its arguments, passed as a list (never through a shell).
struct ConsoleCommand {
  std::filesystem::path program;
  std::vector<std::string> arguments;

  bool Empty() const { return program.empty(); }
  // The program and its arguments joined by blanks.
  std::string Text() const;
};

// The programmer menu's check items; every start begins with these states.
struct ProgrammerChoices {
  bool programMemory = true, programEeprom = true, programIdMemory = true, programConfiguration = true;
  bool verifyProgram = true, verifyEeprom = true, verifyIdMemory = true, verifyConfiguration = true;
  bool checksum = false;
  bool externalPower = false;
};

enum ProgrammerMode : int16_t { kProgramDevice = 0, kBlankCheck = 1, kEraseDevice = 2, kVerifyDevice = 3 };

// The tool "vosket": in the program folder, else on PATH; nullopt when it
// is in neither.
std::optional<std::filesystem::path> LocateProgrammingTool(const std::filesystem::path& programFolder);
// The tool as located, else its name in the program folder (starting it then
// fails).
std::filesystem::path FindProgrammingTool(const std::filesystem::path& programFolder);
// What the user is told when the tool is in neither place: where it was
// looked for.
std::string ToolNotFoundText(const std::filesystem::path& programFolder);

// `hexPath` is empty while the assembler editor is not loaded. Any other mode
// gives the tool alone.
ConsoleCommand BuildProgrammerCommand(int16_t mode, const ProgrammerChoices& choices,
                                      const std::filesystem::path& tool, const std::string& deviceName,
                                      const std::string& hexPath);

}  // namespace veldrano::ui
