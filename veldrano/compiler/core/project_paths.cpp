#include "veldrano/compiler/core/project_paths.h"

#include "veldrano/base/runtime_text.h"

namespace veldrano::compiler {

std::filesystem::path DerivedProjectPath(const std::string& sourcePath, const std::string& extension) {
  std::filesystem::path source(sourcePath);
  if (vb::SameText(source.extension().string(), extension)) {
    return std::filesystem::path(sourcePath + extension);
  }
  source.replace_extension(extension);
  return source;
}

}  // namespace veldrano::compiler
