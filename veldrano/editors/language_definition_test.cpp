/*
 * Checks the two definition builders and the names that CollectUserIdentifiers takes from program
 * lines. The builders are called with small word lists to compare their members, then with empty
 * ones so that just the constant tables remain, which are split back into entries and checked for
 * count, order and blanks. Adding or removing a keyword therefore means adjusting the sizes and
 * positions expected here. The identifier cases run through a table of lines and the names they
 * yield.
 */
#include "veldrano/editors/language_definition.h"

#include <gtest/gtest.h>

#include <vector>

#include "veldrano/compiler/core/line_tokenizers.h"
#include "veldrano/editors/user_identifiers.h"

namespace veldrano::editors {
namespace {

// Undoes the joining without hiding stray separators: "a\nb" gives two entries, "a\n" gives "a"
// and an empty one, and an empty list gives one empty entry. A line feed too many therefore raises
// the counts tested below.
std::vector<std::string> Entries(const std::string& list) {
  std::vector<std::string> entries;
  std::size_t from = 0;
  while (true) {
    const std::size_t end = list.find('\n', from);
    entries.push_back(list.substr(from, end == std::string::npos ? std::string::npos : end - from));
    if (end == std::string::npos) return entries;
    from = end + 1;
  }
}

TEST(LanguageDefinition, MembersOfTheTwoLanguages) {
  // The leading empty line and the "0/6" line must come through unchanged, since the builders do
  // not filter the lists.
  const LanguageDefinition basic = BasicLanguageDefinition("\n0/6\nPORTB\n", "WREG1\n", "counter\n");
  const LanguageDefinition assembler = AsmLanguageDefinition("\n0/6\nPORTB\n", "WREG1\n", "\n0/32\ncounter\n");
  struct Case {
    const char* member;
    std::string basic, assembler;
  };
  const Case cases[] = {
      {"case sensitivity", std::to_string(basic.caseSensitive), std::to_string(assembler.caseSensitive)},
      {"style", std::to_string(basic.style), std::to_string(assembler.style)},
      {"line comment", basic.lineCommentStart, assembler.lineCommentStart},
      {"block start", basic.blockCommentStart, assembler.blockCommentStart},
      {"block end", basic.blockCommentEnd, assembler.blockCommentEnd},
      {"scope 1", basic.scopeWords1, assembler.scopeWords1},
      {"scope 2", basic.scopeWords2, assembler.scopeWords2},
      {"strings", basic.stringDelimiters, assembler.stringDelimiters},
      {"escape", basic.escapeCharacter, assembler.escapeCharacter},
      {"terminator", basic.statementTerminator, assembler.statementTerminator},
      {"special", basic.specialWords, assembler.specialWords},
      {"reserved", basic.reservedWords, assembler.reservedWords},
      {"work", basic.workWords, assembler.workWords},
  };
  const Case expected[] = {
      {"case sensitivity", "0", "0"},
      {"style", "0", "0"},
      {"line comment", "'", ";"},
      {"block start", "'/", "'"},
      {"block end", "/'", "'"},
      {"scope 1", "", "#Define"},
      {"scope 2", "", "#Include"},
      {"strings", "\"\n\"", "\"\n\""},
      {"escape", "\\", "\\"},
      {"terminator", "\r", "\r"},
      {"special", "\n0/6\nPORTB\n", "\n0/6\nPORTB\n"},
      {"reserved", "WREG1\n", "WREG1\n"},
      {"work", "counter\n", "\n0/32\ncounter\n"},
  };
  // Rows are paired by position, and the member names of the two tables are not compared, so a new
  // row has to go to the same place in both.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].basic, expected[i].basic) << cases[i].member;
    EXPECT_EQ(cases[i].assembler, expected[i].assembler) << cases[i].member;
  }
}

TEST(LanguageDefinition, KeywordAndOperatorListsInTheirOrder) {
  const LanguageDefinition basic = BasicLanguageDefinition("", "", "");
  const LanguageDefinition assembler = AsmLanguageDefinition("", "", "");
  const auto basicKeywords = Entries(basic.keywords);
  const auto asmKeywords = Entries(assembler.keywords);
  const auto basicOperators = Entries(basic.operators);
  EXPECT_EQ(basicKeywords.size(), 135u);
  EXPECT_EQ(asmKeywords.size(), 106u);
  EXPECT_EQ(basicOperators.size(), 18u);
  EXPECT_EQ(basicKeywords.front(), "Asm");
  // A phrase with a blank counts as one entry.
  EXPECT_EQ(basicKeywords[17], "End Sub");
  EXPECT_EQ(basicKeywords.back(), "HID Detach");
  EXPECT_EQ(asmKeywords.front(), "ADDWF");
  EXPECT_EQ(asmKeywords[66], "TBLRD+*");
  EXPECT_EQ(asmKeywords.back(), "SPI@BUSY");
  EXPECT_EQ(basicOperators[9], " AND ");
  EXPECT_EQ(basicOperators[16], " b");
  // The assembler operators are the re-tokenizer's operator list, no line
  // feed before the first or after the last.
  EXPECT_EQ(assembler.operators, "/\n*\n-\n+\n**\n=>\n&\n<=\n<>\nAND\n=\nOR\nXOR\n<\n>\n b\n0x");
  // Ties the editor to the compiler's constant, while the text above pins its content: a changed
  // constant fails that check, not this one.
  EXPECT_EQ(assembler.operators, compiler::kAsmOperatorList);
}

TEST(CollectUserIdentifiers, DeclaredNamesInLineOrder) {
  struct Case {
    std::vector<std::string> lines;
    const char* names;
  };
  // Names keep the case they are written in, and each ends with a line feed, the last one too; no
  // name gives an empty string.
  const Case cases[] = {
      {{}, ""},
      {{"Dim counter As Byte"}, "counter\n"},
      {{"dim counter as byte"}, "counter\n"},
      {{"Dim a, b As Byte"}, "a\n"},                  // only the first name
      {{"XDIM Y AS Z"}, "Y\n"},                        // substring tests
      {{"' DIM x AS BYTE"}, "DIM\n"},                  // the apostrophe is token 0, DIM token 1
      {{"Dim a As Byte", "x = 1", "", "DIM b AS WORD"}, "a\nb\n"},
      {{"Function Sum(a As Byte) As Word"}, "Sum\n"},  // "(" is a token of its own
      {{"DIM x AS FUNCTION y AS BYTE"}, "x\ny\n"},      // both tests pass: DIM's name first
      {{"MYFUNCTION x AS y"}, ""},                     // no FUNCTION token
      {{"DIM AS"}, ""},                                // no " AS " with its blank
  };
  for (const Case& c : cases) {
    // front() is not allowed on the empty vector of the first case.
    EXPECT_EQ(CollectUserIdentifiers(c.lines), c.names) << (c.lines.empty() ? "" : c.lines.front());
  }
}

}  // namespace
}  // namespace veldrano::editors
