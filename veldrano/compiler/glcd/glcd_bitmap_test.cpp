// LOADBMP: the picture reader, the include-file table and the drawing routine.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "veldrano/compiler/compile/statement_dispatcher.h"
#include "veldrano/compiler/core/operand_test_support.h"
#include "veldrano/compiler/expr/expr_test_support.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/glcd/glcd_bitmaps.h"
#include "veldrano/compiler/glcd/glcd_emitters.h"
#include "veldrano/compiler/glcd/glcd_test_support.h"
#include "veldrano/compiler/statements/project_include.h"
#include "veldrano/compiler/core/line_key_test_support.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::ExprDevice;
using veldrano::compiler::testing::FixtureColour;
using veldrano::compiler::testing::WriteBmp24;

namespace {

using Lines = std::vector<std::string>;

std::vector<std::string> Values(const std::string& row) {
  std::vector<std::string> values;
  std::stringstream in(row.substr(row.find("dt") + 2));
  for (std::string v; std::getline(in, v, ',');) values.push_back(v.substr(v.find_first_not_of(' ')));
  return values;
}

TEST(GlcdBitmapTable, PagesOfColumnBytesFromThePicture) {
  const std::filesystem::path folder = common::testing::ScratchFolder("glcd_bitmap_table");
  WriteBmp24(folder / "logo.bmp", 40, 20, FixtureColour);
  const std::optional<GlcdPicture> picture = ReadBmpPicture(folder / "logo.bmp");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 40);
  EXPECT_EQ(picture->height, 20);
  EXPECT_TRUE(picture->Set(5, 5)) << "light grey counts as set";
  EXPECT_FALSE(picture->Set(1, 1));
  EXPECT_TRUE(picture->Set(39, 19));
  EXPECT_FALSE(picture->Set(39, 20)) << "outside the picture is white";
  std::ofstream(folder / "text.bmp") << "BM not a picture";
  EXPECT_FALSE(ReadBmpPicture(folder / "text.bmp"));
  EXPECT_FALSE(ReadBmpPicture(folder / "none.bmp"));

  // Three pages of a first row of 33 values and a second of 7.
  const Lines rows = BitmapTableRows(*picture, "logo_bmp", 20, 40);
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[0], "Label_BMP_logo_bmp");
  for (std::size_t page = 0; page < 3; ++page) {
    EXPECT_EQ(rows[1 + 2 * page].rfind("        dt   0x", 0), 0u);
    EXPECT_EQ(rows[2 + 2 * page].rfind("        dt 0x", 0), 0u);
    EXPECT_EQ(Values(rows[1 + 2 * page]).size(), 33u);
    EXPECT_EQ(Values(rows[2 + 2 * page]).size(), 7u);
  }
  EXPECT_EQ(Values(rows[1])[0], "0x81");   // column 0: lines 0 and 7
  EXPECT_EQ(Values(rows[1])[5], "0x23");   // column 5: lines 0, 1 and the grey 5
  EXPECT_EQ(Values(rows[6]).back(), "0xF");  // column 39 of page 2: lines 16 to 19
  EXPECT_EQ(Values(rows[3])[1], "0x4");    // column 1 of page 1: line 10

  // A row ends after column 32 only when more columns follow.
  const Lines narrow = BitmapTableRows(*picture, "n", 0, 33);
  ASSERT_EQ(narrow.size(), 2u);
  EXPECT_EQ(Values(narrow[1]).size(), 33u);
  EXPECT_NE(narrow[1].back(), ',');
  EXPECT_EQ(BitmapLabel("my pic-1.bmp"), "my_pic_1_bmp");
}

class GlcdBitmapTest : public ::testing::Test {
 protected:
  GlcdBitmapTest() : x_("16F877A") {
    for (const char* name : {"GLCDCOL", "GLCDLIN"}) x_.Byte(name);
    for (const char* name : {"GLCDREG", "GLCDREG1", "GLCDREG2", "GLCDREG3", "WREG1"}) x_.Word(name);
    compiler::testing::WireGlcd(c().model);
    folder_ = std::filesystem::path(c().model.ProjectPath).parent_path();
    WriteBmp24(folder_ / "logo.bmp", 40, 20, FixtureColour);
  }
  Compiler& c() { return x_.c(); }
  Lines LoadBmp(const std::string& path, const std::string& lines, const std::string& columns) {
    x_.ClearOutput();
    auto& t = LineKeyForTests::Words(c());
    t.assign(t.size(), std::string());
    t[0] = "GLCD";
    t[1] = "LOADBMP";
    t[2] = path;
    t[3] = lines;
    t[4] = columns;
    CheckStatement(c());  // the operand reader's record, as a compile makes it
    // The code of a line its check refused is not written.
    if (c().StatementErrorFlag) return {};
    return x_.Capture(EmitGlcdStatement);
  }
  Lines Include() {
    Lines lines;
    std::ifstream in(ProjectIncludePath(c()));
    for (std::string l; std::getline(in, l);) lines.push_back(l.substr(0, l.find('\r')));
    return lines;
  }
  Lines Loads(const std::string& columns, const std::string& lines, const std::string& label) {
    Lines all;
    for (const auto& [dst, src] : {std::pair<std::string, std::string>{"GLCDREG1", columns},
                                   {"GLCDREG2", lines},
                                   {"GLCDREG3", "GLCDCOL"}}) {
      const Lines m = x_.Preview(
          [&, dst = dst, src = src](Compiler& k) { EmitMove(k, SpelledOperand(k, dst), SpelledOperand(k, src)); });
      all.insert(all.end(), m.begin(), m.end());
    }
    all.push_back("        CALL    LABEL_GLCD_BMP_" + label);
    return all;
  }
  ExprDevice x_;
  std::filesystem::path folder_;
};

// The first LOADBMP of a file writes the table and the routine; a second one
// of the same file, named another way and drawn smaller, only the loads and
// the call, and the routine steps the table by the width it was made with.
TEST_F(GlcdBitmapTest, TableAndRoutineOncePerFile) {
  c().records.LabelCounter = 30;
  const Lines first = LoadBmp((folder_ / "logo.bmp").string(), "20", "40");
  const Lines table = BitmapTableRows(*ReadBmpPicture(folder_ / "logo.bmp"), "logo_bmp", 20, 40);
  EXPECT_EQ(Include(), table);
  ASSERT_GT(first.size(), 20u);
  EXPECT_EQ(first.front(), "        GOTO    LABEL_GLCD_BMP_logo_bmp_F");
  EXPECT_EQ(first.at(1), "LABEL_GLCD_BMP_logo_bmp");
  const auto end = std::find(first.begin(), first.end(), "LABEL_GLCD_BMP_logo_bmp_F");
  ASSERT_NE(end, first.end());
  EXPECT_EQ(*(end - 1), "        Gt@char Label_BMP_logo_bmp,GLCDREG+1,GLCDREG");
  EXPECT_EQ(*(end - 2), "LABEL_bmpByte_logo_bmp");
  EXPECT_NE(std::find(first.begin(), end, "        sublw   .40"), end);
  EXPECT_NE(std::find(first.begin(), end, "LABEL_30"), end);
  EXPECT_NE(std::find(first.begin(), end, "        GOTO    LABEL_31"), end);
  EXPECT_EQ(c().records.LabelCounter, 32);
  EXPECT_EQ(Lines(end + 1, first.end()), Loads(".40", ".24", "logo_bmp"));

  EXPECT_EQ(LoadBmp("\"logo.bmp\"", "8", "30"), Loads(".30", ".8", "logo_bmp"));
  EXPECT_EQ(LoadBmp("logo.bmp", "0", "30"), Loads(".30", ".8", "logo_bmp"));
  EXPECT_EQ(Include(), table);
  ASSERT_EQ(c().records.GlcdBitmaps.size(), 1u);
  EXPECT_EQ(c().records.GlcdBitmaps[0].columns, 40);
  EXPECT_EQ(c().records.GlcdBitmaps[0].lines, 20);
  EXPECT_TRUE(x_.Diagnostics().empty());
}

// The check reads the picture once; the table is made of that reading,
// whatever becomes of the file before the code is written.
TEST_F(GlcdBitmapTest, TheTableIsMadeOfThePictureTheCheckRead) {
  const Lines table = BitmapTableRows(*ReadBmpPicture(folder_ / "logo.bmp"), "logo_bmp", 20, 40);
  auto& t = LineKeyForTests::Words(c());
  t.assign(t.size(), std::string());
  t[0] = "GLCD";
  t[1] = "LOADBMP";
  t[2] = "logo.bmp";
  t[3] = "20";
  t[4] = "40";
  CheckStatement(c());
  ASSERT_FALSE(c().StatementErrorFlag);
  std::filesystem::remove(folder_ / "logo.bmp");
  const Lines code = x_.Capture(EmitGlcdStatement);
  EXPECT_TRUE(x_.Diagnostics().empty());
  EXPECT_EQ(code.front(), "        GOTO    LABEL_GLCD_BMP_logo_bmp_F");
  EXPECT_EQ(Include(), table);
}

// An unreadable picture and a second file whose labels would be the same are
// counted errors naming the file; neither writes a table or a routine. A
// build converts as many pictures as it meets.
TEST_F(GlcdBitmapTest, UnreadablePicturesAndLabelClashesAreRefused) {
  std::ofstream(folder_ / "bad.bmp") << "BM not a picture";
  EXPECT_TRUE(LoadBmp("bad.bmp", "8", "8").empty());
  ASSERT_EQ(x_.Diagnostics().size(), 1u);
  EXPECT_NE(x_.Diagnostics()[0].find("bad.bmp - picture not readable"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(ProjectIncludePath(c())));

  LoadBmp("logo.bmp", "8", "8");
  const Lines table = Include();
  std::filesystem::create_directories(folder_ / "sub");
  WriteBmp24(folder_ / "sub" / "logo.bmp", 8, 8, FixtureColour);
  WriteBmp24(folder_ / "logo_bmp", 8, 8, FixtureColour);
  for (const char* other : {"sub/logo.bmp", "logo_bmp"}) {
    EXPECT_TRUE(LoadBmp(other, "8", "8").empty());
    ASSERT_EQ(x_.Diagnostics().size(), 1u);
    EXPECT_NE(x_.Diagnostics()[0].find(std::string(other) + " - Label_BMP_logo_bmp already names"), std::string::npos);
  }
  EXPECT_EQ(Include(), table);

  // A long name is cut to fit the assembler's 32-character labels.
  WriteBmp24(folder_ / "a_rather_long_picture_name.bmp", 8, 8, FixtureColour);
  EXPECT_EQ(LoadBmp("a_rather_long_picture_name.bmp", "8", "8").front(),
            "        GOTO    LABEL_GLCD_BMP_a_rather_long_1_F");
  const Lines withLong = Include();
  EXPECT_NE(std::find(withLong.begin(), withLong.end(), "Label_BMP_a_rather_long_1"), withLong.end());
  for (int k = 0; k < 12; ++k) {
    const std::string name = "p" + std::to_string(k) + ".bmp";
    WriteBmp24(folder_ / name, 8, 8, FixtureColour);
    EXPECT_EQ(LoadBmp(name, "8", "8").front(), "        GOTO    LABEL_GLCD_BMP_p" + std::to_string(k) + "_bmp_F");
  }
  EXPECT_EQ(c().records.GlcdBitmaps.size(), 14u);
}

}  // namespace
