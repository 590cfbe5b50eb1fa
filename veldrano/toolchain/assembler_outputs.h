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
// first ".", and `extension` (".LST", ".ERR", ".HEX").
std::filesystem::path AssemblerOutputPath(const std::filesystem::path& asmPath, const std::string& extension);

// The options of a build, the processor's, then the bare source name (left
// out when empty).
std::vector<std::string> AssemblerArguments(const std::string& deviceName, const std::string& sourceName);

}  // namespace veldrano::ui
