#include "veldrano/compiler/glcd_fonts/builtin_fonts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/scratch_test_support.h"
#include "veldrano/project/model/project_model.h"

using namespace veldrano;
using namespace veldrano::compiler;

namespace {

using Lines = std::vector<std::string>;

struct FontCase {
  int font;
  const char* label;
  std::size_t rows;
  const char* space;
  const char* zero;
  const char* letterA;
  const char* last;
};

const FontCase kFonts[] = {
    {0, "System_CHAR_7_8", 97, "        dt 0x00,0x00,0x00,0x00,0x00,0x00,0x00    ; ' '",
     "        dt 0x3E,0x7F,0x71,0x59,0x4D,0x7F,0x3E    ; '0'",
     "        dt 0x7C,0x7E,0x13,0x13,0x7E,0x7C,0x00    ; 'A'",
     "        dt 0x0E,0x9F,0x91,0xB1,0xFB,0x4A,0x00    ; '\xC7'"},
    {1, "System_CHAR_5_8:", 97, "        dt 0x00,0x00,0x00,0x00,0x00    ;' '",
     "        dt 0x3e,0x51,0x49,0x45,0x3e    ;'0'", "        dt 0x7e,0x11,0x11,0x11,0x7e    ;'A'",
     "        dt 0xff,0xff,0xff,0xff,0xff    ;'\x80'"},
    {2, "System_CHAR_3_6:", 65, "        dt 0x00,0x00,0x00    ;' '", "        dt 0x38,0x44,0x38    ;'0'",
     "        dt 0x78,0x14,0x78    ;'A'", "        dt 0x04,0x08,0x00    ;'`'"},
    {3, "System_CHAR_12_8", 224,
     "        dt 0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00    ; '    32",
     "        dt 0x00,0x7C,0xC6,0xCE,0xDE,0xF6,0xE6,0xC6,0xC6,0x7C,0x00,0x00    ;'0'    48",
     "        dt 0x00,0x38,0x6C,0xC6,0xC6,0xC6,0xFE,0xC6,0xC6,0xC6,0x00,0x00    ;'A'    65",
     "        dt 0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00    ;'\xFF'    255"},
};

// "        dt " then `width` bytes "0x" and two hex digits of one case, joined by
// ",", then four blanks and a comment.
bool RowLayoutFits(const std::string& row, int width, bool upper) {
  const std::string head = "        dt ";
  if (row.rfind(head, 0) != 0) return false;
  std::size_t at = head.size();
  for (int i = 0; i < width; ++i) {
    if (row.compare(at, 2, "0x") != 0 || at + 4 > row.size()) return false;
    for (std::size_t d = at + 2; d < at + 4; ++d) {
      const char ch = row[d];
      const bool digit = (ch >= '0' && ch <= '9') || (upper ? (ch >= 'A' && ch <= 'F') : (ch >= 'a' && ch <= 'f'));
      if (!digit) return false;
    }
    at += 4;
    if (i + 1 < width && row[at++] != ',') return false;
  }
  return row.compare(at, 5, "    ;") == 0;
}

}  // namespace

TEST(BuiltInGlcdFonts, TablesHaveTheirLabelRowCountsAndQuotedRows) {
  for (const FontCase& k : kFonts) {
    const Lines lines = GlcdFontTableLines(k.font);
    ASSERT_EQ(lines.size(), k.rows + 1) << k.font;
    EXPECT_EQ(lines[0], k.label);
    EXPECT_EQ(lines[1], k.space) << k.font;
    EXPECT_EQ(lines[1 + 16], k.zero) << k.font;
    EXPECT_EQ(lines[1 + 33], k.letterA) << k.font;
    EXPECT_EQ(lines.back(), k.last) << k.font;
    const BuiltInGlcdFont& f = *FindBuiltInGlcdFont(k.font);
    for (std::size_t i = 1; i < lines.size(); ++i)
      EXPECT_TRUE(RowLayoutFits(lines[i], f.width, f.upperCaseHex)) << k.font << ": " << lines[i];
  }
  EXPECT_TRUE(GlcdFontTableLines(4).empty());
}

TEST(BuiltInGlcdFonts, CommentsNameTheCharacterByItsCode) {
  const struct {
    int font;
    std::size_t row;
    const char* ending;
  } cases[] = {
      {0, 'B' - 31, "0x00    ; 'B'"},   {1, '~' - 31, "    ;'~'"},
      {1, 127 - 31, "    ;'\x7F'"},     {2, '_' - 31, "    ;'_'"},
      {3, 'B' - 31, "    ;'B'    66"}, {3, 130 - 31, "    ;'\x82'    130"},
  };
  for (const auto& k : cases) {
    const std::string row = GlcdFontTableLines(k.font)[k.row];
    EXPECT_TRUE(row.ends_with(k.ending)) << k.font << ": " << row;
  }
}

TEST(BuiltInGlcdFonts, GlyphsOutsideTheTableAreTheFirstCharacter) {
  EXPECT_EQ(BuiltInGlcdGlyph(1, 'A').size(), 5u);
  EXPECT_EQ(BuiltInGlcdGlyph(1, 'A')[0], 0x7e);
  EXPECT_EQ(BuiltInGlcdGlyph(2, 200).data(), BuiltInGlcdGlyph(2, 32).data());
  EXPECT_EQ(BuiltInGlcdGlyph(0, 31).data(), BuiltInGlcdGlyph(0, 32).data());
  EXPECT_NE(BuiltInGlcdGlyph(0, 128).data(), BuiltInGlcdGlyph(0, 32).data());
  EXPECT_TRUE(BuiltInGlcdGlyph(5, 'A').empty());
}

// The registry's defaults name the tables and give their row widths.
TEST(BuiltInGlcdFonts, DefaultsAgreeWithTheTables) {
  ProjectModel model;
  SetProjectDefaults(model);
  for (int n = 0; n < kBuiltInGlcdFonts; ++n) {
    std::string label = FindBuiltInGlcdFont(n)->labelLine;
    if (label.ends_with(":")) label.pop_back();
    EXPECT_EQ(model.FontIncludeFiles.Name[static_cast<std::size_t>(n)], label);
    EXPECT_EQ(model.FontIncludeFiles.Width[static_cast<std::size_t>(n)], FindBuiltInGlcdFont(n)->width);
  }
}

TEST(BuiltInGlcdFonts, ProgramWordsCountTheFontsInUse) {
  const struct {
    std::array<bool, 4> used;
    double words;
  } cases[] = {
      {{true, false, true, false}, 870},
      {{false, false, false, false}, 0},
      {{true, true, true, true}, 672 + 480 + 198 + 2676},
      {{false, false, false, true}, 2676},
  };
  for (const auto& k : cases) {
    ProjectModel model;
    SetProjectDefaults(model);
    for (std::size_t n = 0; n < 4; ++n) model.GLcd.font[n] = k.used[n];
    model.GLcd.font[5] = true;  // loaded fonts are not counted
    model.FontIncludeFiles.Width[5] = 100;
    EXPECT_EQ(GlcdFontProgramWords(model), k.words);
  }
}

// The committed tables are what the script makes of the drawings.
TEST(BuiltInGlcdFonts, GeneratedGlyphFileMatchesTheDrawings) {
  if (std::system("python3 --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  const std::filesystem::path source(VELDRANO_SOURCE_DIR);
  const std::filesystem::path out = common::testing::ScratchFolder("glcd_glyphs") / "glyphs.cpp";
  const std::string command = "python3 \"" + (source / "scripts/glcd_fonts/generate_font_tables.py").string() +
                              "\" \"" + out.string() + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const auto read = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  EXPECT_EQ(read(out), read(source / "veldrano/compiler/glcd_fonts/builtin_font_glyphs.cpp"));
}
