#pragma once
// Names derived from the project's BASIC source (".inc", ".ASM", "_macro.inc")
// and files that the program names.
#include <filesystem>
#include <string>

namespace veldrano::compiler {

// The source path with its final extension replaced by `suffix`; when that
// would name the source itself (in any case), `suffix` is appended to the
// whole name instead, so a derived name never equals the source.
std::filesystem::path DerivedProjectPath(const std::string& sourcePath, const std::string& suffix);

// A file named in the program (LOADFONT, LOADBMP): "\\" reads as "/", and a
// relative name lies in the folder of the project source.
std::filesystem::path ProgramFilePath(const std::string& sourcePath, const std::string& name);

}  // namespace veldrano::compiler
