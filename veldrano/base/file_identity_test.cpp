#include "veldrano/base/file_identity.h"
#include "veldrano/base/path_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

using namespace veldrano;

namespace {

std::filesystem::path Scratch(const std::string& name) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("file_identity_" + name);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

void Write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

TEST(FilesOnDisk, ChangedOnlyWhenTheContentsChangedSinceRemembered) {
  const std::filesystem::path folder = Scratch("changes");
  const std::filesystem::path file = folder / "a.MPT";
  Write(file, "LED = 1\r\n");
  FilesOnDisk files;
  EXPECT_FALSE(files.ChangedOnDisk(file)) << "never remembered";
  files.Remember(file);
  EXPECT_FALSE(files.ChangedOnDisk(file));
  EXPECT_FALSE(files.ChangedOnDisk(folder / "." / "a.MPT")) << "the same file by another spelling";

  // Only the time changes: the contents are the same.
  std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::hours(1));
  EXPECT_FALSE(files.ChangedOnDisk(file));

  // Same size, other bytes, within the same clock tick.
  Write(file, "LED = 2\r\n");
  EXPECT_TRUE(files.ChangedOnDisk(file));
  files.Remember(file);
  EXPECT_FALSE(files.ChangedOnDisk(file));

  std::filesystem::remove(file);
  EXPECT_TRUE(files.ChangedOnDisk(file)) << "removed";
  Write(file, "LED = 2\r\n");
  EXPECT_FALSE(files.ChangedOnDisk(file)) << "put back as it was";

  files.Forget(file);
  Write(file, "other");
  EXPECT_FALSE(files.ChangedOnDisk(file));
}

TEST(PathAsText, SystemPathInWindows1252) {
  struct Case {
    std::string path, text;
  } const cases[] = {
      {"/home/u/plain.MPT", "/home/u/plain.MPT"},
      {"/tmp/dir \xC3\xBC/pr\xC3\xBC" "f \xC3\xB1" "ame.ASM", "/tmp/dir \xFC/pr\xFC" "f \xF1" "ame.ASM"},
      {"\xE2\x82\xAC \xC5\x93", "\x80 \x9C"},          // euro sign, oe: in the 0x80 block
      {"\xCE\xB1\xCE\xB2.MPT", "??.MPT"},              // Greek: no Windows-1252 character
      {"\xF0\x9F\x98\x80", "?"},                       // beyond the basic plane
      {"a\xFC" "b", "a?b"},                            // a Latin-1 byte is no UTF-8
      {"\xC3", "?"},                                   // cut sequence
      {"\xC0\xAF", "??"},                              // overlong
      {"\xC2\x81", "\x81"},                            // a C1 control: the unassigned byte of its value
  };
  for (const Case& c : cases) EXPECT_EQ(PathAsText(c.path), c.text) << c.path;
}

// Every "?" that PathAsText writes for a character is named, each once.
TEST(PathAsText, NamesWhatItCannotKeep) {
  struct Case {
    std::string path, lost;
  } const cases[] = {
      {"/tmp/dir \xC3\xBC/\xE2\x82\xAC.MPT", ""},                             // in Windows-1252
      {"/tmp/\xD0\xBF\xD1\x80\xD0\xBF/a?.MPT", "U+043F U+0440"},             // Cyrillic, a "?" of its own
      {"/tmp/\xE4\xB8\xAD/\xF0\x9F\x98\x80.MPT", "U+4E2D U+1F600"},        // CJK, beyond the basic plane
      {"a\xFC" "b\xCE\xB1", "U+03B1 bytes that are no UTF-8"},
  };
  for (const Case& c : cases) EXPECT_EQ(PathTextLosses(c.path), c.lost) << c.path;
}
