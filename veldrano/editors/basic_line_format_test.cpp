/*
 * Checks the line formatter in two ways: by comparing its text with expected lines, and by
 * compiling lines before and after formatting. Compiled supplies the second way, returning the
 * assembler text together with the diagnostics so that two results can be compared as a whole. The
 * compile checks catch a changed meaning that would look harmless in the text.
 */
#include "veldrano/editors/basic_line_format.h"

#include <gtest/gtest.h>

#include <vector>

#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/core/line_tokenizers.h"

namespace veldrano::editors {
namespace {

// The formatting tests use the compiler's own list, so they split lines at the operators it knows.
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
    // The result is an optional, so a refused line fails here as well, even where the expected
    // text is empty.
    EXPECT_EQ(FormatBasicLine(c.line, c.front, kOperators), c.formatted) << "[" << c.line << "]";
  }
}

TEST(FormatBasicLine, WithoutOperatorsOnlyBlanksShrink) {
  // With an empty operator list "x=y+1" stays one word, and only the run of blanks before "z"
  // shrinks.
  EXPECT_EQ(FormatBasicLine("  x=y+1   z", LineFront::Keep, ""), "  x=y+1 z");
}

TEST(FormatBasicLine, ALineOfMoreWordsThanTheSplitterKeepsIsLeftAlone) {
  std::string line;
  for (int i = 0; i < 15; ++i) line += "a+";
  line += "b";  // 31 words: still formatted
  // Fifteen times "a+" and a "b" are 31 words of one character, so joining adds 30 blanks and 31
  // characters become 61.
  EXPECT_EQ(FormatBasicLine(line, LineFront::Keep, kOperators)->size(), line.size() + 30);
  // Two more words make 33, and the splitter gives up on the whole line rather than on its tail.
  EXPECT_EQ(FormatBasicLine(line + "+c", LineFront::Keep, kOperators), std::nullopt);
}

// The program and the diagnostics the compiler makes of a line after declarations.
std::vector<std::string> Compiled(const std::string& line) {
  // The four declarations give the tested lines two bytes, a word and a bit to work on, so bit and
  // word assignments compile too.
  compiler::testing::CompileFixture f({"DIM x AS BYTE", "DIM y AS BYTE", "DIM z AS WORD", "DIM fl AS BIT", line});
  compiler::CompileProject(*f.compiler);
  std::vector<std::string> out;
  // The header names the scratch folder of each compile.
  for (const std::string& l : f.Asm())
    if (l.rfind("; File:", 0) != 0) out.push_back(l);
  // Diagnostics are part of the result, so a line the compiler rejects has to be rejected in the
  // same way after formatting.
  out.insert(out.end(), f.diagnostics.lines.begin(), f.diagnostics.lines.end());
  return out;
}

// Every character constant and every operator, typed spaced as the
// compiler reads them and typed glued: after spacing, either builds the
// program of the spaced line.
TEST(FormatBasicLine, SpacingKeepsWhatTheLineMeans) {
  struct Typed {
    std::string glued, spaced;
  };
  std::vector<Typed> lines;
  // Runs over the printable ASCII characters, blank and both quotes included, since a constant may
  // hold the very characters that split a line.
  for (int ch = 0x20; ch < 0x7F; ++ch) {
    const std::string k = std::string("'") + static_cast<char>(ch) + "'";
    lines.push_back({"x=" + k, "x = " + k});
    lines.push_back({"IF x<>" + k + " THEN x=.1", "IF x <> " + k + " THEN x = .1"});
  }
  // A "/" is no operator of the list: a glued one stays glued, as the compiler reads it.
  lines.push_back({"z = y / x", "z = y / x"});
  for (const std::string op : {"+", "-", "*", "&"}) {
    lines.push_back({"z=y" + op + "x", "z = y " + op + " x"});
    lines.push_back({"z=y" + op + "'A'", "z = y " + op + " 'A'"});
    // A binary constant next to an operator shows that its closing quote ends it and the operator
    // is still split off.
    lines.push_back({"z=b'101'" + op + "0x5", "z = b'101' " + op + " 0x5"});
  }
  // Word operators need their blanks even in the glued form, because "yANDx" would be one name.
  for (const std::string op : {"AND", "OR", "XOR"}) lines.push_back({"z = y " + op + " '='", "z = y " + op + " '='"});
  for (const std::string op : {"=", "<>", "<", ">", "<=", ">="}) {
    lines.push_back({"IF x" + op + "'&' THEN y=.1", "IF x " + op + " '&' THEN y = .1"});
    lines.push_back({"IF x" + op + "b'11' AND y" + op + "'=' THEN fl=.1", "IF x " + op + " b'11' AND y " + op + " '=' THEN fl = .1"});
  }
  lines.push_back({"x='+' ' a comment with '&' in it", "x = '+' ' a comment with '&' in it"});
  for (const Typed& t : lines) {
    const std::vector<std::string> meant = Compiled(t.spaced);
    // The spaced line is formatted as well, which shows that tidying a tidy line leaves its
    // program alone.
    for (const std::string& line : {t.spaced, t.glued}) {
      const std::optional<std::string> spaced = FormatBasicLine(line, LineFront::Drop, kOperators);
      // Stops the test on a refused line, because the next statement reads the value.
      ASSERT_TRUE(spaced) << line;
      EXPECT_EQ(Compiled(*spaced), meant) << "[" << line << "] became [" << *spaced << "]";
    }
  }
}

// Looks at the text itself: operators and a double quote inside single quotes are left as typed,
// while those between constants gain blanks.
TEST(FormatBasicLine, CharacterAndBinaryConstantsStayWhole) {
  EXPECT_EQ(FormatBasicLine("x='&'", LineFront::Drop, kOperators), "x = '&'");
  EXPECT_EQ(FormatBasicLine("x = '\"'", LineFront::Drop, kOperators), "x = '\"'");
  EXPECT_EQ(FormatBasicLine("x=y+'+'*'='", LineFront::Drop, kOperators), "x = y + '+' * '='");
  EXPECT_EQ(FormatBasicLine("x=b'1+1'", LineFront::Drop, kOperators), "x = b'1+1'");
}

}  // namespace
}  // namespace veldrano::editors
