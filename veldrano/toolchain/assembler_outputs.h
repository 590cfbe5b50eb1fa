#pragma once
// Names and arguments of an assembler run: the .ASM beside a BASIC source,
// the files the assembler writes beside it, and its option list.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace veldrano::ui {

// The .ASM of a BASIC source: the final extension (any case, or none) becomes
// ".ASM". nullopt when that would name the source itself.
std::optional<std::filesystem::path> AsmPathOfSource(const std::filesystem::path& source);

// An output of the assembler for `asmPath`: its folder, its name up to the
// first ".", and `extension` (".LST", ".ERR", ".COD", ".HEX").
std::filesystem::path AssemblerOutputPath(const std::filesystem::path& asmPath, const std::string& extension);

// The assembler's outputs for `asmPath` that a build writes or removes: its
// listing, error, debug and HEX files.
std::vector<std::filesystem::path> AssemblerOutputPaths(const std::filesystem::path& asmPath);

// The options of a build, the processor's, then the bare source name (left
// out when empty).
std::vector<std::string> AssemblerArguments(const std::string& deviceName, const std::string& sourceName);

// A HEX image of an earlier run that could not be removed (a read-only
// folder), known by its time stamp: while it is there unchanged it is no
// image of the current program.
struct LeftOverImage {
  std::filesystem::path hex;
  std::filesystem::file_time_type written;
};

// Removes the HEX, LST, ERR and COD of an earlier run beside `asmPath`: only
// a regular file that holds what a run writes under its name, and never one
// that `sources` (the .ASM, the BASIC source) include. Returns the HEX when it
// stays.
std::optional<LeftOverImage> RemoveAssemblerOutputs(const std::filesystem::path& asmPath,
                                                    const std::vector<std::filesystem::path>& sources);

// Removes the .ASM a build wrote at `asmPath` (a regular file, not a link):
// after a build that did not finish, it is the program of an earlier source.
// False when it stays.
bool RemoveGeneratedProgram(const std::filesystem::path& asmPath);

// True when `file` is one of the files that `sources`, run in the folder of
// `asmPath`, include.
bool ReadBySources(const std::filesystem::path& file, const std::filesystem::path& asmPath,
                   const std::vector<std::filesystem::path>& sources);

// True while `image` is the file at `hexPath`, not written since.
bool IsLeftOver(const std::optional<LeftOverImage>& image, const std::filesystem::path& hexPath);

}  // namespace veldrano::ui
