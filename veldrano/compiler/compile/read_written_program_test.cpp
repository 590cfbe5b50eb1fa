// The compile's one reading of its written program: made with the chip's
// register map, the lines' origins and the assembler's layout, and kept
// until the text changes.
#include "veldrano/compiler/core/read_written_program.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"

namespace {

using namespace veldrano::compiler;
using veldrano::compiler::testing::CompileFixture;

// The program lines of the user's ASM statements.
std::vector<std::size_t> UserLines(const Compiler& c) {
  std::vector<std::size_t> lines;
  for (std::size_t line = 0; line < c.io.asmText.Count(); ++line)
    if (c.asmOrigins.UserText(line)) lines.push_back(line);
  return lines;
}

TEST(ReadWrittenProgram, OneReadingWithTheMapTheOriginsAndTheLayoutUntilTheTextChanges) {
  for (const char* device : {"16F628A", "16F877A", "18F452"}) {
    CompileFixture f({"DIM x AS BYTE", "x = .5", "ASM movwf x", "ASM BANKSEL x"}, -1, device);
    CompileProject(*f.compiler);
    Compiler& c = *f.compiler;
    const std::shared_ptr<const WrittenProgram> first = ReadWrittenProgram(c);
    ASSERT_EQ(first->Size(), f.asmText.Count()) << device;
    // The same text is read once, whichever caller asks.
    EXPECT_EQ(ReadWrittenProgram(c), first) << device;
    EXPECT_EQ(ReadWrittenProgram(c, f.asmText.CopyAll()), first) << device;

    // The chip's map knows the program's variables; the layout sizes the
    // user's selection directive.
    EXPECT_TRUE(first->AddressOf("x")) << device;
    const std::vector<std::size_t> user = UserLines(c);
    ASSERT_EQ(user.size(), 2u) << device;
    const std::optional<PlacedCode> selection = first->Placed(user[1]);
    ASSERT_TRUE(selection) << device;
    EXPECT_TRUE(selection->known) << device;

    // Another count of words for the compiler's unknown macros is another reading.
    EXPECT_NE(ReadWrittenProgram(c, f.asmText.CopyAll(), 0), first) << device;
    // A change of the text is read again.
    f.asmText.Append("\tnop");
    const std::shared_ptr<const WrittenProgram> changed = ReadWrittenProgram(c);
    EXPECT_NE(changed, first) << device;
    EXPECT_EQ(changed->Size(), first->Size() + 1) << device;
    EXPECT_EQ(changed->Text(changed->Size() - 1), "\tnop") << device;
  }
}

}  // namespace
