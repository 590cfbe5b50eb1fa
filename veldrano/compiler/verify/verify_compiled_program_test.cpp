// The check of the finished program within a compile: it reads the array
// macros this compile wrote, never a macro file it finds beside the project.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/postpass/array_macro_file.h"

namespace veldrano::compiler {
namespace {

using testing::CompileFixture;

bool IsProgramCheckFault(const std::string& text) {
  return text.find("skip") != std::string::npos || text.find("a path reaches") != std::string::npos;
}

// A macro file left beside the project, holding a macro that calls itself;
// the program uses that name, with or without arrays of its own.
TEST(VerifyCompiledProgram, LeavesAMacroFileItDidNotWriteUnread) {
  const std::vector<std::vector<std::string>> programs = {
      {"DIM a AS BYTE", "ASM FOO", "a = .1"},
      {"DIM a AS BYTE", "DIM t(4) AS BYTE", "DIM i AS BYTE", "i = .2", "ASM FOO", "t(i) = a", "a = t(i)"},
  };
  for (const std::vector<std::string>& program : programs) {
    SCOPED_TRACE(program.size());
    CompileFixture f(program, -1, "16F877A");
    {
      std::ofstream out(ArrayMacroFilePath(f.model->ProjectPath), std::ios::binary);
      out << "FOO     macro\r\n        FOO\r\n        endm\r\n";
    }
    CompileProject(*f.compiler);
    for (const std::string& line : f.diagnostics.lines) EXPECT_FALSE(IsProgramCheckFault(line)) << line;
  }
}

// ASM lines whose addresses and offsets lie past every program memory: the
// compile ends and leaves them to the assembler.
TEST(VerifyCompiledProgram, AddressesPastEveryMemoryLeftToTheAssembler) {
  struct Case {
    const char* device;
    std::vector<std::string> program;
  };
  const std::vector<Case> cases = {
      {"16F877A", {"DIM a AS BYTE", "ASM org 0xFFFFFFFFFFFFFFFFFFFF", "ASM nop", "a = .1"}},
      {"16F877A", {"DIM a AS BYTE", "ASM org 0x7FFFFFFFFFFFFFFF", "ASM nop", "ASM nop", "a = .1"}},
      {"18F452", {"DIM a AS BYTE", "a = .1", "ASM bra $+9223372036854775807", "a = .2"}},
      {"16F877A", {"DIM a AS BYTE", "a = .1", "ASM pagesel $+9223372036854775807", "a = .2"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.program[2]);
    CompileFixture f(k.program, -1, k.device);
    CompileProject(*f.compiler);
    for (const std::string& line : f.diagnostics.lines) EXPECT_FALSE(IsProgramCheckFault(line)) << line;
  }
}

}  // namespace
}  // namespace veldrano::compiler
