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

// Follows `file` to the end of its chain of links (the file a write of it
// replaces); false for a loop of links or an unreadable link.
bool ResolveLinks(std::filesystem::path& file);

// Creates an empty temporary file beside `target` (a hidden name in its
// folder, "." + its name + "." + `tag` + random letters) with the permission
// bits a write of `target` gives it; returns its open descriptor and sets
// `name`, or -1 when it cannot be created.
int CreateFileBeside(const std::filesystem::path& target, std::string& name, const std::string& tag = {});

}  // namespace common
