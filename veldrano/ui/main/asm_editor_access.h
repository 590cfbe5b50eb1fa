#pragma once
// What the assembler runner and the programmer command ask of the editors:
// the BASIC editor's source path label, and the assembler editor's path
// label, text and include tabs. The main window connects it to the two editor windows.
#include <filesystem>
#include <string>

namespace veldrano::ui {

class AsmEditorAccess {
 public:
  virtual ~AsmEditorAccess() = default;
  // The BASIC source's path (the BASIC editor's path label); empty for a new document.
  virtual std::string BasicPathLabel() = 0;
  // The .ASM path (the assembler editor's path label).
  virtual std::string AsmPathLabel() = 0;
  virtual void SetAsmPathLabel(const std::string& path) = 0;
  // The assembler editor is loaded and holds a program (any text).
  virtual bool HasAsmText() = 0;
  // Loads a program from disk into the assembler editor (loading the window
  // when needed); false, and said why, when it cannot be held.
  virtual bool OpenAsmFile(const std::filesystem::path& path) = 0;
  // Writes the assembler editor's whole text to `path`, replacing the file;
  // false when it could not be written.
  virtual bool SaveAsmText(const std::filesystem::path& path) = 0;
  // The text is what a failed build left, unedited: nothing assembles it.
  virtual bool AsmTextOfFailedBuild() = 0;
  // Reloads the include tabs and brings the window to the front.
  virtual void ReloadAsmIncludes() = 0;
};

// No editors: no source, nothing saved.
class NoAsmEditorAccess final : public AsmEditorAccess {
 public:
  std::string BasicPathLabel() override { return {}; }
  std::string AsmPathLabel() override { return label; }
  void SetAsmPathLabel(const std::string& path) override { label = path; }
  bool HasAsmText() override { return false; }
  bool OpenAsmFile(const std::filesystem::path&) override { return false; }
  bool SaveAsmText(const std::filesystem::path&) override { return false; }
  bool AsmTextOfFailedBuild() override { return false; }
  void ReloadAsmIncludes() override {}
  std::string label;
};

}  // namespace veldrano::ui
