#pragma once
// The files the assembler editor shows beside the generated program, derived
// from the project source: only the final extension is replaced, so no
// derived name can equal the source's own path.
#include <filesystem>
#include <string>

namespace veldrano::editors {

struct IncludePaths {
  std::string asmPath;                   // the generated program ("" without a project)
  std::filesystem::path deviceInclude;   // project folder + "P" + device + ".inc"
  std::filesystem::path projectInclude;  // <name>.inc
  std::filesystem::path macroFile;       // <name>_macro.inc
  std::string asmCaption;                // tab captions: file names
  std::string deviceCaption;             // "P" + device in lower case + ".inc"
  std::string projectCaption;
  std::string macroCaption;
};

IncludePaths IncludePathsFor(const std::string& projectPath, const std::string& deviceName);

}  // namespace veldrano::editors
