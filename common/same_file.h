#pragma once
// Whether two names reach one file.
#include <string>
#include <vector>

namespace common {

// True when both names reach one file, or, for a name that does not exist
// yet, when both resolve to the same path.
bool SameFile(const std::string& a, const std::string& b);

// True when `name` reaches one of `files`.
bool AnySameFile(const std::vector<std::string>& files, const std::string& name);

}  // namespace common
