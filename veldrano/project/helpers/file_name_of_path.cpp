/*
 * Cuts the file name from a path: all of it without a slash, empty after a closing one.
 */
#include <algorithm>

#include "veldrano/project/helpers/shared_routines.h"

namespace veldrano {

std::string FileNameOfPath(std::string& path) {
  path.erase(std::remove(path.begin(), path.end(), '"'), path.end());
  std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace veldrano
