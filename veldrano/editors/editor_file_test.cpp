/*
 * Tests the encoding check on byte strings in memory and the file reading on real files in a
 * scratch folder. Together they cover the three outcomes of a read: bytes, a refused encoding and
 * a file that cannot be opened.
 */
#include "veldrano/editors/editor_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/scratch_test_support.h"

namespace veldrano::editors {
namespace {

TEST(EditorFileTest, ByteOrderMarksOfWideEncodingsAreNamedAndSingleByteTextIsNot) {
  // The strings carry explicit lengths because they hold NUL bytes. Some literals are split after
  // a hex escape, which would otherwise take a following "D" or "E" as another hex digit.
  const struct {
    std::string bytes;
    const char* encoding;  // null: held as text
  } cases[] = {
      {std::string("\xFF\xFE" "D\0I\0M\0", 8), "UTF-16 (little-endian)"},
      {std::string("\xFE\xFF\0D\0I\0M", 8), "UTF-16 (big-endian)"},
      {std::string("\xFF\xFE\0\0D\0\0\0", 8), "UTF-32 (little-endian)"},
      {std::string("\0\0\xFE\xFF\0\0\0D", 8), "UTF-32 (big-endian)"},
      {"\xEF\xBB\xBF" "DIM a AS BYTE", nullptr},  // UTF-8's mark is three bytes of text
      {std::string("' a\0b\r\nEND\r\n", 11), nullptr},
      {"\xFF", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> encoding = WideEncodingOf(c.bytes);
    if (c.encoding) {
      EXPECT_EQ(encoding, std::string(c.encoding)) << c.encoding;
    } else {
      EXPECT_EQ(encoding, std::nullopt) << c.bytes;
    }
  }
}

TEST(EditorFileTest, ReadGivesEveryByteOrSaysWhyNot) {
  const std::filesystem::path folder = common::testing::ScratchFolder("editor_file_read");
  // The count of 14 takes in the NUL and both line ends, so a read that stopped at the NUL or
  // changed CR LF would fail the comparison.
  const std::string withNul("REM a\0b\r\nEND\r\n", 14);
  // The unnamed stream closes at the end of the statement, so the bytes are on disk before the
  // file is read.
  std::ofstream(folder / "nul.MPT", std::ios::binary) << withNul;
  std::ofstream(folder / "wide.MPT", std::ios::binary) << std::string("\xFF\xFE" "E\0N\0D\0", 8);

  const EditorFileRead held = ReadEditorFile(folder / "nul.MPT");
  EXPECT_EQ(held.bytes, withNul);
  EXPECT_EQ(held.problem, "");

  const EditorFileRead wide = ReadEditorFile(folder / "wide.MPT");
  EXPECT_EQ(wide.bytes, std::nullopt);
  EXPECT_EQ(wide.problem, (folder / "wide.MPT").string() +
                              " - the file is UTF-16 (little-endian) text, which the editor does not read: save it "
                              "as plain text and open it again.");

  // This file is never created, which makes the read itself fail.
  const EditorFileRead missing = ReadEditorFile(folder / "none.MPT");
  EXPECT_EQ(missing.bytes, std::nullopt);
  EXPECT_EQ(missing.problem, (folder / "none.MPT").string() + " - the file could not be read.");
}

}  // namespace
}  // namespace veldrano::editors
