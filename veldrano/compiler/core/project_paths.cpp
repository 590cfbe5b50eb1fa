#include "veldrano/compiler/core/project_paths.h"

#include "veldrano/base/runtime_text.h"

namespace veldrano::compiler {

std::filesystem::path DerivedProjectPath(const std::string& sourcePath, const std::string& suffix) {
  const std::filesystem::path source(sourcePath);
  const std::string name = source.filename().string();
  const std::string derived = source.stem().string() + suffix;
  return source.parent_path() / (vb::SameText(derived, name) ? name + suffix : derived);
}

}  // namespace veldrano::compiler
