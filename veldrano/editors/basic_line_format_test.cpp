#include "veldrano/editors/basic_line_format.h"

#include <gtest/gtest.h>

#include "veldrano/compiler/core/line_tokenizers.h"

namespace veldrano::editors {
namespace {

const std::string kOperators = compiler::kAsmOperatorList;

TEST(FormatBasicLine, SpacesAndNormalisesOperators) {
  struct Case {
    std::string line;
    LineFront front;
    std::string formatted;
  };
  const Case cases[] = {
      {"x=y+1", LineFront::Keep, "x = y + 1"},
      {"a=>b", LineFront::Keep, "a >= b"},
      {"a><b", LineFront::Keep, "a <> b"},
      {"a<>b", LineFront::Keep, "a <> b"},
      {"a=<b", LineFront::Drop, "a <= b"},
      {"If   a>1    Then", LineFront::Drop, "If a > 1 Then"},
      {" \t  x=1  ", LineFront::Keep, " \t  x = 1"},
      {"\t x = 1", LineFront::Keep, "\t x = 1"},
      {"  a=1", LineFront::Drop, "a = 1"},
      {"\tx=1", LineFront::Drop, "\tx = 1"},  // a tab is part of the first word
      {"Print \"a=b  +c\"&x", LineFront::Keep, "Print \"a=b  +c\" & x"},
      {"x=1 'a+b", LineFront::Keep, "x = 1 'a + b"},
      {"y=3.5*2", LineFront::Keep, "y = 3.5 * 2"},
      {"", LineFront::Keep, ""},
      {"    ", LineFront::Keep, "    "},
      {"    ", LineFront::Drop, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatBasicLine(c.line, c.front, kOperators), c.formatted) << "[" << c.line << "]";
  }
}

TEST(FormatBasicLine, WithoutOperatorsOnlyBlanksShrink) {
  EXPECT_EQ(FormatBasicLine("  x=y+1   z", LineFront::Keep, ""), "  x=y+1 z");
}

TEST(FormatBasicLine, ALineOfMoreWordsThanTheSplitterKeepsIsLeftAlone) {
  std::string line;
  for (int i = 0; i < 15; ++i) line += "a+";
  line += "b";  // 31 words: still formatted
  EXPECT_EQ(FormatBasicLine(line, LineFront::Keep, kOperators)->size(), line.size() + 30);
  EXPECT_EQ(FormatBasicLine(line + "+c", LineFront::Keep, kOperators), std::nullopt);
}

}  // namespace
}  // namespace veldrano::editors
