#pragma once
// Whole-file writes that never leave a file half written.
#include <filesystem>
#include <string>

namespace common {

// Writes bytes to a temporary file beside `file`, flushes it to disk and
// renames it over `file`. A symbolic link is followed: its target is written
// and the link stays a link. An existing file keeps its permission bits; a
// new one gets those the umask allows. Returns false (and leaves `file`
// untouched) when any step fails.
bool WriteFileAtomically(const std::filesystem::path& file, const std::string& bytes);

}  // namespace common
