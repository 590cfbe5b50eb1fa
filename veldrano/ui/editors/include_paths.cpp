/*
 * Derives the paths and tab captions of the generated program and its include files from the
 * project path and the device name. Without a project path the device's include name and caption
 * are still filled in, and the other fields stay empty.
 */
#include "veldrano/ui/editors/include_paths.h"

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/project_paths.h"
#include "veldrano/compiler/postpass/array_macro_file.h"

namespace veldrano::editors {

namespace {

std::string FileNamePart(const std::filesystem::path& path) { return path.filename().string(); }

}  // namespace

IncludePaths IncludePathsFor(const std::string& projectPath, const std::string& deviceName) {
  IncludePaths p;
  const std::string deviceFile = "P" + deviceName + ".inc";
  p.deviceCaption = "P" + vb::LCase(deviceName) + ".inc";
  if (projectPath.empty()) {
    p.deviceInclude = deviceFile;
    return p;
  }
  p.asmPath = compiler::DerivedProjectPath(projectPath, ".ASM").string();
  p.projectInclude = compiler::DerivedProjectPath(projectPath, ".inc");
  p.macroFile = compiler::ArrayMacroFilePath(projectPath);
  // For a project in /work and device 16F877A this is /work/P16F877A.inc, while the caption reads
  // P16f877a.inc.
  p.deviceInclude = std::filesystem::path(projectPath).parent_path() / deviceFile;
  p.asmCaption = FileNamePart(p.asmPath);
  p.projectCaption = FileNamePart(p.projectInclude);
  p.macroCaption = FileNamePart(p.macroFile);
  return p;
}

}  // namespace veldrano::editors
