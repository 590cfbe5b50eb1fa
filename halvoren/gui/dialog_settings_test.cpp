// The settings file and the command line built from the dialog's choices.
#include <gtest/gtest.h>

#include "common/profile_file.h"
#include "halvoren/gui/command_line_builder.h"
#include "halvoren/gui/dialog_settings.h"
#include "halvoren/gui/gui_test_support.h"

namespace halvoren::gui {
namespace {

using testing::ScratchFolder;

// Each member differs from its default and each number lies within its accepted range. A key
// forgotten in saving or loading would come back as the default and break the comparison.
DialogSettings EveryKeyChanged() {
  DialogSettings s;
  s.sourceFile = "/home/u/src/MAIN.ASM";
  s.radix = 2;
  s.warningLevel = 3;
  s.hexOutput = 1;
  s.errorFile = false;
  s.listFile = false;
  s.xrefFile = true;
  s.objectFile = true;
  s.caseSensitive = false;
  s.enhancedMode = true;
  s.macroExpansion = 2;
  s.processor = "18F452";
  s.tabSize = 4;
  s.extraOptions = "/dDEBUG /dCOUNT=10";
  s.top = 120;
  s.left = 33;
  return s;
}

// The scratch folder starts empty, so the file does not exist and the values must come from the
// defaults.
TEST(DialogSettingsFile, MissingFileGivesTheDefaults) {
  ScratchFolder dir;
  const DialogSettings s = LoadDialogSettings(dir.Path() / "TOVIN.INI");
  EXPECT_EQ(s, DialogSettings{});
  EXPECT_EQ(s.processor, "Default");
  EXPECT_EQ(s.top, -1);
}

TEST(DialogSettingsFile, WrittenSettingsReadBackTheSame) {
  ScratchFolder dir;
  const auto file = dir.Path() / "TOVIN.INI";
  // A foreign section is there before the save, to show that writing the dialog's keys leaves it
  // alone.
  dir.Write("TOVIN.INI", "[Other]\r\nKeep=1\r\n");
  ASSERT_TRUE(SaveDialogSettings(file, EveryKeyChanged()));
  EXPECT_EQ(LoadDialogSettings(file), EveryKeyChanged());

  const std::string text = dir.Read("TOVIN.INI");
  EXPECT_NE(text.find("[Other]\r\nKeep=1\r\n"), std::string::npos);
  // Pins the order of the first keys as well as the CR LF line ends.
  EXPECT_NE(text.find("[HALVOREN]\r\nSourceFile=/home/u/src/MAIN.ASM\r\nRadix=2\r\n"), std::string::npos);
  for (const char* line : {"ErrorFile=OFF", "XrefFile=ON", "MacroExpansion=2", "Processor=18F452", "TabSize=4",
                           "Top=120", "Left=33"})
    EXPECT_NE(text.find(std::string(line) + "\r\n"), std::string::npos) << line;
}

TEST(DialogSettingsFile, OnOffKeysAreOnOnlyForUpperCaseOn) {
  ScratchFolder dir;
  const auto file = dir.Path() / "TOVIN.INI";
  // The empty text counts as a present value and reads as off, without falling back to the
  // default. The quoted ON is accepted because the profile functions drop the quotes; the
  // comparison in LoadDialogSettings would not.
  const std::pair<const char*, bool> cases[] = {{"ON", true}, {"on", false}, {"On", false},
                                                {"1", false}, {"", false},   {"\"ON\"", true}};
  for (const auto& [text, on] : cases) {
    ASSERT_TRUE(common::WriteProfileString(file, "HALVOREN", "XrefFile", text));
    // XrefFile is off by default and ErrorFile on, so a result that merely came from the default
    // would fail for one of the two.
    ASSERT_TRUE(common::WriteProfileString(file, "HALVOREN", "ErrorFile", text));
    const DialogSettings s = LoadDialogSettings(file);
    EXPECT_EQ(s.xrefFile, on) << text;
    EXPECT_EQ(s.errorFile, on) << text;
  }
}

TEST(DialogSettingsFile, NumbersThatAreNotWholeOrOutOfRangeGiveTheDefault) {
  ScratchFolder dir;
  const auto file = dir.Path() / "TOVIN.INI";
  struct Case {
    const char* key;
    const char* text;
    int DialogSettings::*field;
    int want;
  };
  // Radix 3 and TabSize 20 are the upper limits and still accepted, while 4 and 0 lie one step
  // outside. The blanks around 12 must be gone before ReadWholeNumber sees the text, since it
  // refuses them. The last number is too large for an int.
  const Case cases[] = {
      {"Radix", "3", &DialogSettings::radix, 3},          {"Radix", "2x", &DialogSettings::radix, 0},
      {"Radix", "4", &DialogSettings::radix, 0},          {"Radix", "", &DialogSettings::radix, 0},
      {"MacroExpansion", "3", &DialogSettings::macroExpansion, 0},
      {"TabSize", "20", &DialogSettings::tabSize, 20},    {"TabSize", "0", &DialogSettings::tabSize, 8},
      {"TabSize", " 12 ", &DialogSettings::tabSize, 12},  {"Top", "-40", &DialogSettings::top, -40},
      {"Top", "1.5", &DialogSettings::top, -1},           {"Left", "99999999999", &DialogSettings::left, -1},
  };
  for (const Case& c : cases) {
    // Starting without a file leaves the case's own key as the one thing in it.
    std::filesystem::remove(file);
    // The section is written in lower case here and read as HALVOREN, so the test also relies on
    // section names matching without regard to case.
    ASSERT_TRUE(common::WriteProfileString(file, "halvoren", c.key, c.text));
    EXPECT_EQ(LoadDialogSettings(file).*c.field, c.want) << c.key << "=" << c.text;
  }
}

TEST(DialogSettingsFile, TextsAreCutTo249Characters) {
  ScratchFolder dir;
  const auto file = dir.Path() / "TOVIN.INI";
  // 252 characters are three more than the limit, so the cut has to take off exactly those.
  ASSERT_TRUE(common::WriteProfileString(file, "HALVOREN", "ExtraOptions", std::string(252, 'x')));
  EXPECT_EQ(LoadDialogSettings(file).extraOptions, std::string(249, 'x'));
}

TEST(DialogSettingsFile, UnwritableFileIsReported) {
  ScratchFolder dir;
  // The folder named "missing" is never made, so the file cannot be created in it.
  EXPECT_FALSE(SaveDialogSettings(dir.Path() / "missing" / "TOVIN.INI", DialogSettings{}));
}

// The order of the steps matters: the read path is asked for while the user folder is still empty,
// and again once it holds a copy. Both variables are unset at the end so that later tests do not
// see these folders.
TEST(DialogSettingsFile, IsWrittenToTheUserFolderAndReadFromThereFirst) {
  ScratchFolder home, config;
  ::setenv("HALVOREN_HOME", home.Path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
  const std::string installed = "[HALVOREN]\r\nTabSize=5\r\n";
  home.Write("TOVIN.INI", installed);
  EXPECT_EQ(SettingsPathForRead(), home.Path() / "TOVIN.INI");
  // The first write starts from the installed file and leaves it as it was.
  const auto user = config.Path() / "halvoren" / "TOVIN.INI";
  EXPECT_EQ(SettingsPathForWrite(), user);
  // The value 5 is neither the default 8 nor written by this test to the user's file, so the
  // installed file was already copied when the write path was asked for.
  EXPECT_EQ(LoadDialogSettings(user).tabSize, 5);
  ASSERT_TRUE(common::WriteProfileString(user, "HALVOREN", "TabSize", "3"));
  EXPECT_EQ(SettingsPathForRead(), user);
  EXPECT_EQ(LoadDialogSettings(SettingsPathForRead()).tabSize, 3);
  EXPECT_EQ(common::ReadFileBytes(home.Path() / "TOVIN.INI").value(), installed);
  ::unsetenv("HALVOREN_HOME");
  ::unsetenv("XDG_CONFIG_HOME");
}

// The path has backslashes but no blank, so it stays unquoted.
TEST(DialogCommandLine, DefaultsGiveTheSwitchesAndTabSize) {
  DialogSettings s;
  s.sourceFile = "C:\\A\\T.ASM";
  EXPECT_EQ(BuildCommandLine(s), "C:\\A\\T.ASM /c+ /y- /e+ /l+ /x- /o- /t8 ");
}

TEST(DialogCommandLine, ChoicesFollowInTheirOrder) {
  struct Case {
    void (*change)(DialogSettings&);
    const char* want;
  };
  // The lambdas capture nothing, which lets them convert to the plain function pointer in Case.
  // Cases with several changes prove the order of the parts; those with one show that the other
  // choices add nothing. Items count from 1, so warning level 1 gives /w0.
  const Case cases[] = {
      {[](DialogSettings& s) { s.radix = 1; }, "T.ASM /c+ /y- /e+ /l+ /x- /o- /rHex /t8 "},
      {[](DialogSettings& s) { s.radix = 3; }, "T.ASM /c+ /y- /e+ /l+ /x- /o- /rOct /t8 "},
      {[](DialogSettings& s) { s.warningLevel = 1; }, "T.ASM /c+ /y- /e+ /l+ /x- /o- /w0 /t8 "},
      {[](DialogSettings& s) { s.hexOutput = 2; }, "T.ASM /c+ /y- /e+ /l+ /x- /o- /aINHX8S /t8 "},
      {[](DialogSettings& s) { s.macroExpansion = 1; }, "T.ASM /c+ /y- /e+ /l+ /x- /o- /m+ /t8 "},
      {[](DialogSettings& s) {
         s.radix = 2;
         s.warningLevel = 3;
         s.hexOutput = 3;
         s.macroExpansion = 2;
       },
       "T.ASM /c+ /y- /e+ /l+ /x- /o- /rDec /w2 /aINHX32 /m- /t8 "},
      {[](DialogSettings& s) {
         s.caseSensitive = false;
         s.enhancedMode = true;
         s.errorFile = false;
         s.listFile = false;
         s.xrefFile = true;
         s.objectFile = true;
       },
       "T.ASM /c- /y+ /e- /l- /x+ /o+ /t8 "},
      {[](DialogSettings& s) {
         s.processor = "16F84A";
         s.tabSize = 12;
         s.extraOptions = "/dX=1";
       },
       "T.ASM /c+ /y- /e+ /l+ /x- /o- /p16F84A /t12 /dX=1"},
      {[](DialogSettings& s) { s.processor = ""; }, "T.ASM /c+ /y- /e+ /l+ /x- /o- /t8 "},
  };
  for (const Case& c : cases) {
    // Fresh settings for each case keep one case's changes out of the next.
    DialogSettings s;
    s.sourceFile = "T.ASM";
    c.change(s);
    EXPECT_EQ(BuildCommandLine(s), c.want);
  }
}

TEST(DialogCommandLine, SourceWithABlankIsQuotedAndTheLineCutAt255) {
  DialogSettings s;
  s.sourceFile = "/home/u/my src/T.ASM";
  EXPECT_EQ(BuildCommandLine(s), "\"/home/u/my src/T.ASM\" /c+ /y- /e+ /l+ /x- /o- /t8 ");
  s.sourceFile = "T.ASM";
  // The text before the extra options is 34 characters long, so the full line would have 334, and
  // 221 of the 300 letters remain after the cut.
  s.extraOptions = std::string(300, 'd');
  EXPECT_EQ(BuildCommandLine(s).size(), 255u);
}

}  // namespace
}  // namespace halvoren::gui
