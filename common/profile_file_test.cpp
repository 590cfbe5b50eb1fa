/*
 * Checks the INI functions through real files: what a look-up returns, which bytes an edit leaves
 * alone, and how lines are split. The tests share one scratch folder, so those that create files
 * use names of their own.
 */
#include "common/profile_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/scratch_test_support.h"

namespace fs = std::filesystem;
using namespace common;

namespace {
fs::path TempFile(const std::string& name) {
  static const fs::path folder = common::testing::ScratchFolder("profile_test");
  return folder / name;
}
}  // namespace

TEST(ProfileFile, ReadRulesCaseTrimQuotesAndDefaults) {
  fs::path f = TempFile("read.ini");
  // The text mixes CR LF, LF and a bare CR, so these look-ups also show that each of them ends a
  // line.
  ASSERT_TRUE(WriteFileAtomically(f, "; comment\r\n[Main]\r\nName =  \"quoted value\"  \r\nEmpty=\r\nNum= 42abc\n[Other]\rName=x\r\n"));
  EXPECT_EQ(GetProfileString(f, "main", "NAME", "d"), "quoted value");
  EXPECT_EQ(GetProfileString(f, "Main", "Empty", "d"), "");  // present but empty: no default
  EXPECT_EQ(GetProfileString(f, "Main", "Missing", "d"), "d");
  EXPECT_EQ(GetProfileString(f, "Nope", "Name", "d"), "d");
  EXPECT_EQ(GetProfileString(f, "other", "name", "d"), "x");
  // The digits stop at the "a" of "42abc".
  EXPECT_EQ(GetProfileInt(f, "Main", "Num", 7), 42);
  EXPECT_EQ(GetProfileInt(f, "Main", "Missing", 7), 7);
  EXPECT_EQ(GetProfileString(TempFile("absent.ini"), "Main", "Name", "d"), "d");
}

TEST(ProfileFile, WriteKeepsOtherLinesByteForByte) {
  fs::path f = TempFile("write.ini");
  const std::string before = "; keep me\r\n[A]\r\nx=1\r\n  ; indented comment\n[B]\r\ny=2\r\n";
  ASSERT_TRUE(WriteFileAtomically(f, before));
  ASSERT_TRUE(WriteProfileString(f, "a", "X", "5"));     // replaced in place
  ASSERT_TRUE(WriteProfileString(f, "B", "z", "3"));     // appended to its section
  ASSERT_TRUE(WriteProfileString(f, "C", "w", "9"));     // new section at the end
  // The key takes the new spelling, x to X, while the lone LF after the indented comment survives;
  // z lands behind y, ahead of the new section.
  EXPECT_EQ(*ReadFileBytes(f),
            "; keep me\r\n[A]\r\nX=5\r\n  ; indented comment\n[B]\r\ny=2\r\nz=3\r\n[C]\r\nw=9\r\n");
  EXPECT_EQ(GetProfileKeys(f, "b"), (std::vector<std::string>{"y", "z"}));
  ASSERT_TRUE(DeleteProfileKey(f, "B", "y"));
  EXPECT_EQ(GetProfileString(f, "B", "y", "gone"), "gone");
}

TEST(ProfileFile, LongValueIsCutTo254OnRead) {
  fs::path f = TempFile("long.ini");
  std::string value(300, 'v');
  // Index 253 is the last character that the cut keeps, so a limit one lower would lose the L.
  value[253] = 'L';
  ASSERT_TRUE(WriteProfileString(f, "S", "K", value));
  std::string read = GetProfileString(f, "S", "K", "");
  EXPECT_EQ(read.size(), 254u);
  EXPECT_EQ(read, value.substr(0, 254));
}

TEST(ProfileFile, FailedWriteLeavesNothing) {
  // The folder is missing, so no temporary file can be created in it.
  EXPECT_FALSE(WriteProfileString("/nonexistent-dir/x.ini", "S", "K", "v"));
  EXPECT_FALSE(WriteFileAtomically("/nonexistent-dir/x.ini", "v"));
}

TEST(ProfileFile, SplitLinesAcceptsEveryLineEnd) {
  EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\r\n\r\n"), (std::vector<std::string>{"a", ""}));
}
