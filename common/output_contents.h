#pragma once
// Whether a file holds what an assembler run writes under one of its output
// names, told by its contents: such a file may be removed as left over by an
// earlier run; any other file under such a name is the user's own.
#include <filesystem>

namespace common {

// A regular file that holds a program image: hex records (":" or "S" and hex
// digits on each line) or an ASCII dump.
bool HoldsImage(const std::filesystem::path& file);

// A regular file that is empty or begins with the listing's page header.
bool HoldsListing(const std::filesystem::path& file);

// A regular file that is empty or holds only error, warning and message lines.
bool HoldsErrorLines(const std::filesystem::path& file);

// A regular file of whole 512-byte blocks whose directory block names the
// assembler as the writer of a symbolic-debug file.
bool HoldsDebugFile(const std::filesystem::path& file);

}  // namespace common
