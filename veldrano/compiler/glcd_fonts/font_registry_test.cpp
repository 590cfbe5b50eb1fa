#include "veldrano/compiler/glcd_fonts/font_registry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/glcd/glcd_test_support.h"
#include "veldrano/compiler/glcd_fonts/builtin_fonts.h"
#include "veldrano/compiler/statements/project_include.h"

using namespace veldrano;
using namespace veldrano::compiler;

namespace {

using Lines = std::vector<std::string>;

struct RegistryFixture : veldrano::compiler::testing::CompileFixture {
  explicit RegistryFixture(Lines source = {}) : CompileFixture(std::move(source), -1, "18F452") {
    veldrano::compiler::testing::WireGlcd(*model);
  }
  ProjectModel& m() { return *model; }
  // The project include file's lines (CR LF each); empty when there is none.
  Lines Include() const {
    std::ifstream in(folder / "prog.inc", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    Lines lines;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
      lines.push_back(text.substr(start, at - start));
    return lines;
  }
  void AskForFonts() {
    WriteGlcdFontTables(*compiler);
  }
};

Lines Joined(std::initializer_list<int> fonts) {
  Lines all;
  for (int f : fonts) {
    const Lines t = GlcdFontTableLines(f);
    all.insert(all.end(), t.begin(), t.end());
  }
  return all;
}

}  // namespace

TEST(GlcdFontRegistry, IncludeFileGetsTheFontsInUseInOrder) {
  RegistryFixture f;
  f.m().GLcd.font = {false, true, false, true};
  f.AskForFonts();
  const Lines file = f.Include();
  ASSERT_EQ(file.size(), 1 + 97 + 1 + 224u);
  EXPECT_EQ(file[0], "System_CHAR_5_8:");
  EXPECT_EQ(file[98], "System_CHAR_12_8");
  EXPECT_EQ(file, Joined({1, 3}));

  RegistryFixture odd;  // only the fonts in use are written
  odd.m().GLcd.font = {false, false, true, false};
  odd.AskForFonts();
  EXPECT_EQ(odd.Include(), Joined({2}));
}

TEST(GlcdFontRegistry, LoadFontRegistersTheFontAndWritesNoCode) {
  RegistryFixture f;
  EmitGlcdLoadFont(*f.compiler, "fonts/big.inc", "\"Big\"Font\"", 10, 5);
  const FontIncludeFileTable& fonts = f.m().FontIncludeFiles;
  EXPECT_EQ(fonts.IncludeFile[5], "fonts/big.inc");
  EXPECT_EQ(fonts.Name[5], "BigFont");
  EXPECT_EQ(fonts.Width[5], 10);
  EXPECT_TRUE(fonts.Loaded[5]);
  EXPECT_TRUE(f.m().GLcd.font[5]);
  EXPECT_TRUE(f.Asm().empty());

  // The same number again: the later statement wins.
  EmitGlcdLoadFont(*f.compiler, "other.inc", "Small", 127, 5);
  EXPECT_EQ(fonts.IncludeFile[5], "other.inc");
  EXPECT_EQ(fonts.Name[5], "Small");
  EXPECT_EQ(fonts.Width[5], 127);

  // Plain decimal numbers; outside a byte or the user fonts the statement fails.
  EmitGlcdLoadFont(*f.compiler, "a.inc", "A", 8, 4);
  EXPECT_EQ(fonts.Width[4], 8);
  EXPECT_THROW(EmitGlcdLoadFont(*f.compiler, "a.inc", "A", 8, 3), StatementFailure);
  EXPECT_THROW(EmitGlcdLoadFont(*f.compiler, "a.inc", "A", -1, 6), StatementFailure);
  EXPECT_FALSE(fonts.Loaded[6]);
}

// The loaded fonts' files are included in font order before the end, by
// their names in the project folder (a full path too); the next build
// without LOADFONT includes none.
TEST(GlcdFontRegistry, BuildIncludesTheLoadedFontsBeforeItsEnd) {
  RegistryFixture f;
  f.document.lines = {"GLCD LOADFONT \"" + (f.folder / "seven.inc").string() + "\" Seven 8 7",
                      "GLCD LOADFONT \"fonts/four.inc\" Four 6 4"};
  std::ofstream(f.folder / "seven.inc") << "Seven\n";
  std::filesystem::create_directories(f.folder / "fonts");
  std::ofstream(f.folder / "fonts" / "four.inc") << "Four\n";
  ASSERT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
  const Lines& a = f.Asm();
  const auto end = std::find(a.begin(), a.end(), "        end");
  ASSERT_GE(end - a.begin(), 2);
  EXPECT_EQ(*(end - 2), "#include \"fonts/four.inc\"");
  EXPECT_EQ(*(end - 1), "#include \"seven.inc\"");
  EXPECT_EQ(f.m().FontIncludeFiles.Name[7], "Seven");
  EXPECT_EQ(f.m().FontIncludeFiles.Width[4], 6);

  f.document.lines = {"DIM v AS BYTE"};
  ASSERT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
  for (const char* line : {"#include \"fonts/four.inc\"", "#include \"seven.inc\""})
    EXPECT_EQ(std::find(f.Asm().begin(), f.Asm().end(), line), f.Asm().end()) << line;
  EXPECT_TRUE(f.m().GLcd.font[7]) << "the used flag stays";
}
