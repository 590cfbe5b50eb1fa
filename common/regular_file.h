#pragma once
// Reading a file that must be a regular file, without waiting on it.
#include <filesystem>
#include <optional>
#include <string>

namespace common {

// The bytes of `file`, opened without waiting (a pipe with no writer would
// block the open). On failure nullopt, and `error` says why: EISDIR for a
// folder, EACCES for anything else that is not a regular file (a device or
// a pipe, which may never end), EIO for a failed read, else what the open
// gave.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& file, int& error);

}  // namespace common
