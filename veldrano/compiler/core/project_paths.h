#pragma once
// Names derived from the project's BASIC source (".inc", ".ASM", "_macro.inc").
#include <filesystem>
#include <string>

namespace veldrano::compiler {

// The source path with its final extension replaced by `suffix`; when that
// would name the source itself (in any case), `suffix` is appended to the
// whole name instead, so a derived name never equals the source.
std::filesystem::path DerivedProjectPath(const std::string& sourcePath, const std::string& suffix);

}  // namespace veldrano::compiler
