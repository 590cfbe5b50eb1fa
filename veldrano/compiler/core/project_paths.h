#pragma once
// Names derived from the project's BASIC source (".inc", ".ASM", ...).
#include <filesystem>
#include <string>

namespace veldrano::compiler {

// The source path with only its final extension replaced by `extension`; when
// that would name the source itself (its extension already is `extension`,
// in any case), `extension` is appended instead, so a derived name never
// equals the source.
std::filesystem::path DerivedProjectPath(const std::string& sourcePath, const std::string& extension);

}  // namespace veldrano::compiler
