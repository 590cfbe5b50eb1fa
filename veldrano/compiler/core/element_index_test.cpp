// An element's index as the generated program takes it.
#include "veldrano/compiler/core/element_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/postpass/post_passes.h"

namespace veldrano::compiler {
namespace {

using testing::CompileFixture;

// An element's constant index goes into the program as its value, whatever
// its form; any other index as written.
TEST(ElementIndex, ConstantsAreWrittenByTheirValue) {
  struct Case { const char* operand; const char* index; };
  const Case cases[] = {
      {"x(0)", "0x0"},       {"x(10)", "0xA"},        {"x(0012)", "0xC"},    {"x(3)+1", "0x3"},
      {"x(.92)", "0x5C"},    {"x(0x5c)", "0x5C"},     {"x(b'101')", "0x5"},  {"t('\\')", "0x5C"},
      {"t(''')", "0x27"},    {"t(',')", "0x2C"},      {"t(' ')", "0x20"},    {"t('\t')", "0x9"},
      // Digits of any length are a number, past every bound when too long.
      {"x(1234567890)", "0x499602D2"}, {"x(99999999999)", "0x100000000"}, {"x(i)", "i"}, {"buf(idx(1))", "idx(1)"},
      {"x(0x)", "0x"},       {"plain", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetArrayIndex(c.operand), c.index) << c.operand;
    EXPECT_EQ(IsVariablyIndexedElement(c.operand), c.index[0] == 'i') << c.operand;
  }
}

// Every form of index on an array of each width, on a 14-bit and an 18-series
// chip: the index text, the operand with its element size, and the line the
// array pass writes for an instruction on the element.
TEST(ElementIndex, OperandOfEveryIndexFormOnBothCores) {
  struct Case {
    const char* index;    // as the BASIC line writes it
    const char* written;  // as the program takes it
  };
  const Case cases[] = {
      {"5", "0x5"},     {"12", "0xC"},   {".12", "0xC"},  {"0x1f", "0x1F"},  {"b'101'", "0x5"},
      {"' '", "0x20"},  {"'''", "0x27"}, {"','", "0x2C"}, {"'\\'", "0x5C"},  {"'&'", "0x26"},
      {"'\t'", "0x9"},  {"i", "i"},
      // Past every bound: the check refuses it, the value stays out of every range.
      {"99999999999", "0x100000000"},
  };
  for (const char* chip : {"16F877A", "18F452"}) {
    CompileFixture f({"DIM b(20) AS BYTE", "DIM wd(20) AS WORD", "DIM l(10) AS LONG", "DIM i AS BYTE"}, -1, chip);
    CompileProject(*f.compiler);
    SymbolLookupContext lookup = f.compiler->Lookup();
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(chip) + " " + k.index);
      const std::string index = k.written;
      const auto element = [&k](const char* array) { return std::string(array) + "(" + k.index + ")"; };
      EXPECT_EQ(ArrayIndexOperand(lookup, element("b"), 0), index);
      EXPECT_EQ(ArrayIndexOperand(lookup, element("wd"), 0), index + "*2");
      EXPECT_EQ(ArrayIndexOperand(lookup, element("l"), 0), index + "*3");
      EXPECT_EQ(ArrayIndexOperand(lookup, element("l"), -1), index);
      const bool variable = index == "i";
      EXPECT_EQ(IsVariablyIndexedElement(element("wd")), variable);
      if (variable) continue;
      f.asmText.Clear();
      f.asmText.Append("; the pass starts below the first line");
      f.asmText.Append("        movf    " + element("wd") + ",0");
      f.asmText.Append("        clrf    " + element("l"));
      f.model->compiler.ErrorCount = 0;
      ExpandArrayOperands(*f.compiler);
      EXPECT_EQ(f.Asm(), (std::vector<std::string>{"; the pass starts below the first line",
                                                   "        movf    wd+" + index + "*2,0",
                                                   "        clrf    l+" + index + "*3"}));
      EXPECT_EQ(f.model->compiler.ErrorCount, 0);
    }
  }
}

}  // namespace
}  // namespace veldrano::compiler
