/*
 * Gives the tool chain one in-memory object in place of both editor interfaces: tests set its
 * public fields to steer the answers, and read them back to see the moves, labels and reloads that
 * were asked for.
 */
#pragma once
// Stand-ins for the editors in the tool chain's window tests.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "veldrano/ui/main/asm_editor_access.h"
#include "veldrano/ui/main/editor_navigator.h"

namespace veldrano::ui::testing {

struct FakeEditors final : EditorNavigator, AsmEditorAccess {
  int BasicLineCount() override { return basicLines; }
  void GoToBasicLine(int index) override { basicMoves.push_back(index); }
  int AsmLineCount() override { return asmLines; }
  void GoToAsmLine(int index) override { asmMoves.push_back(index); }

  std::string BasicPathLabel() override { return basicLabel; }
  std::string AsmPathLabel() override { return asmLabel; }
  void SetAsmPathLabel(const std::string& path) override { asmLabel = path; }
  bool HasAsmText() override { return holdsProgram; }
  // A file that cannot be opened leaves the text empty and the editor without a program, replacing
  // whatever was there before.
  bool OpenAsmFile(const std::filesystem::path& path) override {
    std::ifstream file(path, std::ios::binary);
    asmText.assign(std::istreambuf_iterator<char>(file), {});
    holdsProgram = static_cast<bool>(file);
    return holdsProgram;
  }
  // Writes the bytes of asmText unchanged, so line ends are the test's own. With saveFails set, an
  // existing file is not touched.
  bool SaveAsmText(const std::filesystem::path& path) override {
    if (saveFails) return false;  // as a full disk or a read-only folder
    std::ofstream file(path, std::ios::binary);
    file << asmText;
    return static_cast<bool>(file);
  }
  bool AsmTextOfFailedBuild() override { return failedBuild; }
  void ReloadAsmIncludes() override { ++includeReloads; }

  bool saveFails = false, failedBuild = false;
  bool holdsProgram = true;  // false: the assembler editor is closed
  int basicLines = 0, asmLines = 0, includeReloads = 0;
  std::vector<int> basicMoves, asmMoves;
  std::string basicLabel, asmLabel, asmText;
};

}  // namespace veldrano::ui::testing
