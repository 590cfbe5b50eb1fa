#pragma once
// A compiler whose device is loaded and whose DIM lines are allocated, with
// the generated program replaced by lines of the test's choosing.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"

namespace veldrano::compiler::testing {

using Lines = std::vector<std::string>;

struct PassFixture {
  explicit PassFixture(const std::string& device, Lines dims = {}) : f(std::move(dims), -1, device) {
    CompileProject(*f.compiler);
    c().records.ErrorCount = 0;
    c().records.LabelCounter = 0;
  }
  Compiler& c() { return *f.compiler; }
  void SetProgram(const Lines& lines) {
    f.asmText.Clear();
    for (const auto& l : lines) f.asmText.Append(l);
  }
  const Lines& Program() const { return f.Asm(); }
  int Errors() const { return f.model->compiler.ErrorCount; }
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(f.folder / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  CompileFixture f;
};

}  // namespace veldrano::compiler::testing
