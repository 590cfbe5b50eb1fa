#pragma once
// The files an assembler source reads through its include lines, as far as
// they lie beside it: the outputs of a run must never be removed over them.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace veldrano::ui {

// The file an include line names, as the assembler reads it: "include" (or
// "#include") as the line's first word or after a label, its operand without
// quotes or angle brackets, "\" read as "/", ".ASM" added to a name without
// extension. nullopt for any other line. A BASIC line "ASM include ..." reads
// as a label before the directive, so BASIC sources are read the same way.
std::optional<std::string> IncludedName(const std::string& line);

// The files that `sources` include, and the files those include in turn, each
// name taken in `folder` (the assembler's working folder) and its files
// there; files that do not exist are named all the same.
std::vector<std::filesystem::path> IncludedFiles(const std::vector<std::filesystem::path>& sources,
                                                 const std::filesystem::path& folder);

// True when an include of `included` may reach `file`: the same file, or a
// name in the same folder that differs only in case (the assembler finds
// names case-blind there).
bool MayInclude(const std::filesystem::path& included, const std::filesystem::path& file);

// True when an include of one of `included` may reach `file`.
bool AnyMayInclude(const std::vector<std::filesystem::path>& included, const std::filesystem::path& file);

}  // namespace veldrano::ui
