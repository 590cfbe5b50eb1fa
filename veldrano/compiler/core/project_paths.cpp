#include "veldrano/compiler/core/project_paths.h"

#include "veldrano/base/runtime_text.h"

namespace veldrano::compiler {

std::filesystem::path DerivedProjectPath(const std::string& sourcePath, const std::string& suffix) {
  const std::filesystem::path source(sourcePath);
  const std::string name = source.filename().string();
  const std::string derived = source.stem().string() + suffix;
  return source.parent_path() / (vb::SameText(derived, name) ? name + suffix : derived);
}

std::filesystem::path ProgramFilePath(const std::string& sourcePath, const std::string& name) {
  std::string p = name;
  for (char& ch : p)
    if (ch == '\\') ch = '/';
  std::filesystem::path file(p);
  if (!p.empty() && file.is_relative() && !sourcePath.empty())
    file = std::filesystem::path(sourcePath).parent_path() / file;
  return file;
}

}  // namespace veldrano::compiler
