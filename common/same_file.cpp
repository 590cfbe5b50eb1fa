/*
 * Compares by file identity first, then by resolved path for names that identity cannot settle; an
 * empty name matches nothing.
 */
#include "common/same_file.h"

#include <filesystem>
#include <system_error>

namespace common {

bool SameFile(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
  if (fs::equivalent(a, b, ec) && !ec) return true;
  // weakly_canonical accepts a path whose tail does not exist: it resolves the existing part and
  // normalises the rest.
  const fs::path left = fs::weakly_canonical(a, ec);
  if (ec) return false;
  const fs::path right = fs::weakly_canonical(b, ec);
  return !ec && left == right;
}

bool AnySameFile(const std::vector<std::string>& files, const std::string& name) {
  for (const std::string& file : files)
    if (SameFile(file, name)) return true;
  return false;
}

}  // namespace common
