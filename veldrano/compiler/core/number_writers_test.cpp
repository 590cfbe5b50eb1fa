// Every number of the generated program is written by AsmNumber. This search
// of the compiler's sources finds a number put together by hand: glued to its
// radix's mark ("." + n, "0x" + digits, "b'" + bits, "D'" + n), a character
// put between apostrophes, a shift glued to its bit ("1<<" + n), binary
// digits built one by one, a "%X" format or vb::Hex; it allows only the
// writers listed below, each with what it writes.
#include <gtest/gtest.h>

#include <regex>

#include "veldrano/compiler/core/source_search_test_support.h"

namespace veldrano::compiler {
namespace {

using testing::AllowedLine;

const std::regex kHandWritten(
    R"re("[^"]*\."\s*\+|0[xX]"\s*\+|"[^"]*%[0-9]*[xXdu][^"]*"|vb::Hex\()re"
    R"re(|[bBdDhHoOqQ]'[0-9A-Fa-f]*"\s*\+)re"                  // a radix's mark and its digits
    R"re(|"'"\)?\s*\+|\+\s*"'"|(\+=?|\{)\s*'\\'')re"            // a character between apostrophes
    R"re(|<<"\s*\+)re"                                          // a shift and its bit
    R"re(|\?\s*'1'\s*:\s*'0')re");                              // binary digits one by one

const AllowedLine kAllowed[] = {
    {"core/asm_numbers.cpp", "AsmForm::Decimal: return", "the writer itself"},
    {"core/asm_numbers.cpp", "vb::Hex(value)", "the writer itself"},
    {"core/asm_numbers.cpp", "3 - digits.size()", "the writer itself"},
    {"core/asm_numbers.cpp", "mark + digits", "the writer itself"},
    {"core/asm_numbers.cpp", "? '1' : '0'", "the writer itself"},
    {"core/asm_numbers.cpp", "static_cast<char>(value)", "the writer itself"},
    {"core/asm_numbers.cpp", "\"1<<\" +", "the writer itself"},
    {"skeleton/skeleton_writer.cpp", "%02d", "the date and time of the heading comment"},
    {"glcd_fonts/builtin_fonts.cpp", "+ character + \"'\"", "the character a font row's comment shows"},
};

TEST(NumberWriters, OnlyAsmNumberWritesANumberIntoTheProgram) {
  const testing::SourceSearch search = testing::SearchCompilerSources(kHandWritten, kAllowed);
  EXPECT_TRUE(search.found.empty()) << "numbers written outside AsmNumber:\n" << search.Listed();
  // An entry that no longer matches is gone from the code: take it out here.
  for (const AllowedLine& a : kAllowed) EXPECT_TRUE(search.used.contains(&a)) << a.file << ": " << a.fragment;
}

// The forms a number has been written in by hand: the search finds each.
TEST(NumberWriters, TheSearchFindsEveryHandWrittenForm) {
  for (const char* line : {
           R"(c.out.Line(AsmInstruction("movlw", "b'" + tris[0] + "'"));)",
           R"(return "B'" + digits + "'";)",
           R"(t.FunctionSet = "b'001" + std::to_string(flags[1]) + "00'";)",
           R"(return AsmInstruction("retlw", "'" + code + "'");)",
           R"(return std::string("'") + ch + "'";)",
           R"(text += '\'';)",
           R"(const std::string serial = ",." + std::to_string(first);)",
           R"(Line(c, "movlw", "." + std::to_string(n));)",
           R"(Op(c, "ANDLW", "1<<" + std::to_string(p.bit));)",
           R"(Op(c, "movlw", "D'" + std::to_string(n) + "'");)",
           R"(return "0x" + digits;)",
           R"(for (int b = 7; b >= 0; --b) digits += (v >> b & 1) ? '1' : '0';)",
       })
    EXPECT_TRUE(std::regex_search(line, kHandWritten)) << line;
  // Text that holds no number.
  for (const char* line : {R"(c.out.Line("LABEL_" + std::to_string(n));)", R"(if (word[0] == '\'') return;)",
                           R"(AddError(c, line + " - " + name);)"})
    EXPECT_FALSE(std::regex_search(line, kHandWritten)) << line;
}

}  // namespace
}  // namespace veldrano::compiler
