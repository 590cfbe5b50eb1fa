#pragma once
// A pass-2 assembler for unit tests: diagnostics are collected as listing lines.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "halvoren/run/assembler.h"

namespace halvoren::testing {

struct AssemblerFixture {
  // Collects the diagnostic lines the listing would show.
  struct DiagnosticLines : OutputStreamer {
    std::vector<std::string> lines;
    void DiagnosticLine(const std::string& line) override { lines.push_back(line); }
  };
  RecordingMessageBoxes boxes;
  Assembler a{boxes};
  DiagnosticLines collected;
  std::vector<std::string>& lines = collected.lines;  // "Error[113]  : ..." as the listing shows them

  AssemblerFixture() {
    a.state.PassOne = false;
    a.streams.Add(collected);
  }
  bool Has(const std::string& prefix) const {
    for (const auto& l : lines)
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }
  std::int32_t Eval(const std::string& text) { return a.Evaluate(text); }
  void Select(const std::string& device) {
    std::string name = device;
    a.processors.Select(name);
  }
};

// A scratch folder removed at the end of the test.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    path = std::filesystem::temp_directory_path() /
           ("hcore_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
    std::filesystem::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string Write(const std::string& name, const std::string& text) const {
    std::ofstream(path / name, std::ios::binary) << text;
    return (path / name).string();
  }
  static int& counter() {
    static int c = 0;
    return c;
  }
};

}  // namespace halvoren::testing
