/*
 * Exercises reading settings files into a colour table and view options, writing them back, and
 * deriving from them what an editor is given. The fixture starts each test with the built-in
 * tables, and its reads go into those same tables, so within one test a value set by one read is
 * the starting point of the next. Input text goes to numbered files in a scratch folder, while the
 * last test reads the installed files.
 */
#include "veldrano/editors/editor_settings.h"

#include <gtest/gtest.h>

#include <set>

#include "common/profile_file.h"
#include "common/scratch_test_support.h"

namespace veldrano::editors {
namespace {

using common::testing::ScratchFolder;
using common::testing::WriteText;

class EditorSettingsTest : public ::testing::Test {
 protected:
  std::filesystem::path Ini(const std::string& text) {
    const auto file = folder / ("f" + std::to_string(++count) + ".ini");
    WriteText(file, text);
    return file;
  }
  // The tables are not reset between calls, which the checks for kept values depend on.
  EditorFontSettings Read(const std::string& text) { return ReadEditorSettings(Ini(text), colors, options); }

  std::filesystem::path folder = ScratchFolder("editor_settings");
  int count = 0;
  EditorColorTable colors = DefaultEditorColors();
  EditorViewOptions options = kDefaultEditorViewOptions;
};

TEST_F(EditorSettingsTest, NoFileLeavesTheBuiltInSchemeAndNamesNoFont) {
  const EditorFontSettings font = ReadEditorSettings(folder / "absent.ini", colors, options);
  EXPECT_EQ(colors, DefaultEditorColors());
  EXPECT_EQ(options, kDefaultEditorViewOptions);
  // An optional converts to true when it holds a value, so a font flag read as false would fail
  // here too.
  EXPECT_FALSE(font.name || font.size || font.bold || font.italic || font.underline || font.strikethrough);
  // The built-in scheme is readable: black text on a white window.
  EXPECT_EQ(colors[16].fr, 0);
  EXPECT_EQ(colors[17].fr, 0xFFFFFF);
}

TEST_F(EditorSettingsTest, KeysMatchCaseBlindAndAKeyMissingOrNotANumberKeepsTheLastValueRead) {
  Read("[COLORS]\r\nCLR5FR=255\r\nclr5fnt=3\r\nclr17fr=65280\r\n[Options]\r\nwhitespace=1\r\nlinenumber=0\r\n");
  EXPECT_EQ(colors[5].fr, 255);
  EXPECT_EQ(colors[5].fnt, 3);
  EXPECT_EQ(options.whitespace, 1);
  // A second file (the other editor's) without those keys keeps them.
  Read("[Colors]\r\nclr5fr=abc\r\nclr17fr=\r\nclr0bg=-1\r\n[options]\r\nwhitespace=x\r\n");
  // "abc" and the empty clr17fr do not convert, so the values of the first read stay, not the
  // built-in ones; -1 does convert and is stored.
  EXPECT_EQ(colors[5].fr, 255);
  EXPECT_EQ(colors[17].fr, 65280);
  EXPECT_EQ(colors[0].bg, -1);
  EXPECT_EQ(colors[0].fr, DefaultEditorColors()[0].fr);
  EXPECT_EQ(options.whitespace, 1);
  EXPECT_EQ(options.linenumber, 0);
  // Entries 18 and 19 are no part of a file.
  Read("[Colors]\r\nclr18fr=5\r\n");
  EXPECT_EQ(colors[18].fr, 0);
}

TEST_F(EditorSettingsTest, FontSizeRoundsHalvesToEvenAndReadsEitherDecimalMark) {
  struct Case { const char* text; std::optional<int16_t> size; };
  // Rounding halves up would give 9 for 8.5; to even gives 8, while 9.5 goes to 10. "10,75" has to
  // read like "10.75".
  const Case cases[] = {{"8.25", 8}, {"8.5", 8}, {"9.5", 10}, {"10.75", 11}, {"10,75", 11},
                        {"12", 12},  {"big", std::nullopt}, {"", std::nullopt}};
  for (const Case& c : cases) {
    EXPECT_EQ(Read(std::string("[Font]\r\nSize=") + c.text + "\r\n").size, c.size) << c.text;
  }
}

TEST_F(EditorSettingsTest, FontFlagsReadTrueFalseOrNumbersAndNameIsText) {
  struct Case { const char* text; std::optional<bool> bold; };
  // A number counts as true when it is not 0, so -1 is true; "yes" is neither a known word nor a
  // number and leaves the flag empty, which differs from false.
  const Case cases[] = {{"true", true}, {"TRUE", true}, {"-1", true}, {"False", false},
                        {"0", false},   {"yes", std::nullopt}, {"", std::nullopt}};
  for (const Case& c : cases) {
    EXPECT_EQ(Read(std::string("[Font]\r\nBold=") + c.text + "\r\n").bold, c.bold) << c.text;
  }
  const EditorFontSettings font =
      Read("[font]\r\nname=DejaVu Sans Mono\r\nItalic=True\r\nUnderline=1\r\nStrikethrough=False\r\n");
  EXPECT_EQ(font.name, "DejaVu Sans Mono");
  EXPECT_EQ(font.italic, true);
  EXPECT_EQ(font.underline, true);
  EXPECT_EQ(font.strikethrough, false);
}

TEST_F(EditorSettingsTest, EveryColourIndexAndTokenClassIsDrivenOnceAndStylesAreMapped) {
  EditorColorTable table = DefaultEditorColors();
  // With style 1 everywhere, only the two out-of-range styles set next can come out as 0.
  for (int i = 0; i < kEditorColorEntryCount; ++i) table[static_cast<std::size_t>(i)].fnt = 1;
  table[5].fnt = 7;  // Keywords
  table[8].fnt = -1;  // Numbers
  std::set<int> indexes;
  // insert reports false for an index already seen. 31 different indexes with 30 as the highest
  // cover 0..30, given that none is negative.
  for (const ColorAssignment& a : ColorAssignments(table)) EXPECT_TRUE(indexes.insert(a.index).second) << a.index;
  EXPECT_EQ(indexes.size(), 31u);
  EXPECT_EQ(*indexes.rbegin(), 30);
  std::set<int> classes;
  for (const StyleAssignment& s : StyleAssignments(table)) {
    EXPECT_TRUE(classes.insert(s.tokenClass).second);
    // The || binds tighter than ?:, so classes 1 and 2 expect style 0, mapped from -1 and 7, and
    // the other classes expect 1.
    EXPECT_EQ(s.style, s.tokenClass == 2 || s.tokenClass == 1 ? 0 : 1) << s.tokenClass;
  }
  EXPECT_EQ(classes.size(), 12u);
  // Bookmarks: fr and bg drive the bookmark colours; Text drives index 4, 5 and class 0.
  const auto colorsOut = ColorAssignments(table);
  EXPECT_EQ(colorsOut.front(), (ColorAssignment{2, table[0].fr}));
  EXPECT_EQ(colorsOut[1], (ColorAssignment{3, table[0].bg}));
  EXPECT_EQ(colorsOut.back(), (ColorAssignment{0, table[17].fr}));

  struct MapCase { int32_t style; int32_t mapped; };
  const MapCase maps[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 0}, {7, 0}};
  for (const MapCase& m : maps) EXPECT_EQ(MapFontStyleIndex(m.style), m.mapped) << m.style;
}

TEST_F(EditorSettingsTest, ALoadSwitchesOnlyOnesOnAndOnlyALineNumberZeroOff) {
  struct Case { EditorViewOptions options; ViewSwitches loaded; };
  // All zeros turn off line numbering alone, all ones turn on the other three switches, and a 2
  // does neither, so its members stay empty.
  const Case cases[] = {
      {{0, 0, 0, 0, 0}, {std::nullopt, std::nullopt, false, std::nullopt}},
      {{1, 1, 1, 1, 1}, {true, true, std::nullopt, true}},
      {{0, 2, 2, 2, 2}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadedViewSwitches(c.options), c.loaded);
  // For the dialog a 2 counts as on, where a load would leave the switch alone.
  EXPECT_EQ(ChosenViewSwitches({0, 2, 0, 1, 0}), (ViewSwitches{true, false, true, false}));
}

TEST_F(EditorSettingsTest, WriteGivesFiftyFourColourKeysThenFiveOptionsAndKeepsTheFont) {
  const auto file = Ini("[Font]\r\nName=DejaVu Sans Mono\r\n");
  EditorColorTable table{};
  table[0] = {1, 2, 3};
  table[17] = {-5, 16777215, 7};
  table[18] = {9, 9, 9};
  ASSERT_TRUE(WriteEditorSettings(file, table, {1, 0, 1, 0, 1}));
  const auto keys = common::GetProfileKeys(file, "Colors");
  // Entries 0..17 with three keys each make 54, so entry 18, filled with nines above, is not
  // written.
  ASSERT_EQ(keys.size(), 54u);
  EXPECT_EQ(keys.front(), "clr0bg");
  EXPECT_EQ(keys[1], "clr0fr");
  EXPECT_EQ(keys[2], "clr0fnt");
  EXPECT_EQ(keys.back(), "clr17fnt");
  EXPECT_EQ(common::GetProfileString(file, "Colors", "clr17bg", ""), "-5");
  // The style is written as the table holds it: 7 stays 7, although MapFontStyleIndex turns it
  // into 0.
  EXPECT_EQ(common::GetProfileString(file, "Colors", "clr17fnt", ""), "7");
  EXPECT_EQ(common::GetProfileKeys(file, "Options"),
            (std::vector<std::string>{"highlight", "linenumber", "leftmargin", "whitespace", "selbounds"}));
  EXPECT_EQ(common::GetProfileString(file, "Options", "linenumber", ""), "0");
  EXPECT_EQ(common::GetProfileString(file, "Font", "Name", ""), "DejaVu Sans Mono");
  // Read back, the table comes out the same.
  EditorColorTable back = DefaultEditorColors();
  EditorViewOptions backOptions{};
  ReadEditorSettings(file, back, backOptions);
  for (int i = 0; i < kEditorColorEntryCount; ++i) EXPECT_EQ(back[static_cast<std::size_t>(i)], table[i]) << i;
  EXPECT_EQ(backOptions, (EditorViewOptions{1, 0, 1, 0, 1}));

  // Missing parent folders are not created; the write reports false.
  EXPECT_FALSE(WriteEditorSettings(folder / "no-such-folder" / "x" / "BasicEDIT.ini", table, {}));
}

TEST_F(EditorSettingsTest, TheInstalledFilesHoldTheBuiltInSchemeAndAMonospaceFont) {
  for (const char* name : {"BasicEDIT.ini", "AsmEDIT.ini"}) {
    // Reading starts from empty tables instead of the built-in ones, so a non-zero value that a
    // file lacks shows up as a difference.
    EditorColorTable table{};
    EditorViewOptions installed{};
    const EditorFontSettings font =
        ReadEditorSettings(std::filesystem::path(VELDRANO_DATA_DIR) / name, table, installed);
    EXPECT_EQ(table, DefaultEditorColors()) << name;
    EXPECT_EQ(installed, kDefaultEditorViewOptions) << name;
    EXPECT_EQ(font.name, "DejaVu Sans Mono") << name;
    EXPECT_EQ(font.size, 10) << name;
    EXPECT_EQ(font.bold, false) << name;
  }
  EXPECT_EQ(TargetOfKind("ASM"), EditorTarget::Asm);
  // The comparison minds case, so "asm" means the BASIC editor.
  for (const char* kind : {"BAS", "", "asm"}) EXPECT_EQ(TargetOfKind(kind), EditorTarget::Basic) << kind;
}

}  // namespace
}  // namespace veldrano::editors
