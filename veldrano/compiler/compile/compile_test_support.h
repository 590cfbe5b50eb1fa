#pragma once
// A compiler over in-memory windows and a project in a fresh temporary folder,
// with the device data of the source tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/scratch_test_support.h"
#include "veldrano/compiler/core/compiler_state.h"

namespace veldrano::compiler::testing {

// With VELDRANO_TEST_ASM_DUMP=<folder> set, each fixture's generated program
// is written there as "<test program>__<suite>.<test>__<n>.asm", so the
// programs of two builds can be compared file by file.
inline void DumpGeneratedProgram(const std::vector<std::string>& lines) {
  const char* dir = std::getenv("VELDRANO_TEST_ASM_DUMP");
  if (dir == nullptr || *dir == '\0' || lines.empty()) return;
  static int serial = 0;
  std::string name;
  std::error_code ec;
  name = std::filesystem::read_symlink("/proc/self/exe", ec).filename().string();
  if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
    name += std::string("__") + info->test_suite_name() + "." + info->name();
  for (char& ch : name)
    if (ch == '/' || ch == ' ') ch = '_';
  name += "__" + std::to_string(++serial) + ".asm";
  std::filesystem::create_directories(dir, ec);
  std::ofstream out(std::filesystem::path(dir) / name, std::ios::binary);
  for (const std::string& l : lines) out << l << "\n";
}

struct CompileFixture {
  explicit CompileFixture(std::vector<std::string> source = {}, long abortAfterReports = -1,
                          const std::string& device = "16F877A",
                          const std::filesystem::path& programFolder = VELDRANO_DATA_DIR)
      : progress(abortAfterReports), document(std::move(source)), clock(DateTime{2024, 5, 6, 7, 8, 9, 1}) {
    static int serial = 0;
    folder = common::testing::ScratchFolder("compile_" + std::to_string(++serial));
    model = std::make_unique<ProjectModel>();
    SetProjectDefaults(*model);
    model->DeviceName = device;
    model->OscillatorHz = "4000000";
    model->ProjectPath = (folder / "prog.MPT").string();
    compiler = std::make_unique<Compiler>(
        *model, CompilerIo{asmText, diagnostics, progress, messages, document, clock, observer, windows,
                           programFolder});
  }
  ~CompileFixture() {
    DumpGeneratedProgram(asmText.Lines());
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  CompileFixture(const CompileFixture&) = delete;
  CompileFixture& operator=(const CompileFixture&) = delete;

  const std::vector<std::string>& Asm() const { return asmText.Lines(); }
  // The generated program without its comments and blank lines.
  std::vector<std::string> Code() const {
    std::vector<std::string> code;
    for (std::string line : Asm()) {
      line = line.substr(0, line.find(';'));
      line.erase(line.find_last_not_of(" \t\r") + 1);
      if (line.find_first_not_of(" \t") != std::string::npos) code.push_back(line);
    }
    return code;
  }

  std::filesystem::path folder;
  MemoryLineBuffer asmText;
  MemoryDiagnostics diagnostics;
  MemoryProgress progress;
  MemoryMessageBox messages;
  MemorySourceDocument document;
  FixedClock clock;
  NullProjectObserver observer;
  CompileWindows windows;
  std::unique_ptr<ProjectModel> model;
  std::unique_ptr<Compiler> compiler;
};

// The files of the compile's folder copied into `folder`, emptied first,
// with `program` as prog.ASM in CR LF lines; the path of that file.
inline std::filesystem::path CopyWithProgram(const CompileFixture& f, const std::filesystem::path& folder,
                                             const std::vector<std::string>& program) {
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  for (const auto& entry : std::filesystem::directory_iterator(f.folder))
    if (entry.is_regular_file())
      std::filesystem::copy_file(entry.path(), folder / entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
  const std::filesystem::path asmFile = folder / "prog.ASM";
  std::ofstream out(asmFile, std::ios::binary);
  for (const std::string& l : program) out << l << "\r\n";
  return asmFile;
}

}  // namespace veldrano::compiler::testing
