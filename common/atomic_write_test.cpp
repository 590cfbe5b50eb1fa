/*
 * Checks the atomic write against a real file system: which permission bits the result has, what
 * happens to links on the way, and what is left after a failed write. Each test works in a Folder
 * of its own, whose entry count can show whether a temporary file stayed behind and whose
 * destructor clears it away.
 */
#include "common/atomic_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/profile_file.h"

namespace fs = std::filesystem;
using common::ReadFileBytes;
using common::WriteFileAtomically;

namespace {

// The process number keeps test programs running at once apart, and the serial number keeps
// folders within one program apart.
struct Folder {
  fs::path path = fs::temp_directory_path() / ("atomic_test_" + std::to_string(::getpid()) + "_" +
                                               std::to_string(serial()++));
  Folder() { fs::create_directories(path); }
  ~Folder() {
    std::error_code ec;
    // A test may end with the folder still read-only, and its entries could then not be removed.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path, ec);
  }
  static int& serial() {
    static int n = 0;
    return n;
  }
  std::size_t Entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(path), fs::directory_iterator()));
  }
};

mode_t ModeOf(const fs::path& p) {
  struct stat info {};
  ::stat(p.c_str(), &info);
  return info.st_mode & 07777;
}

}  // namespace

TEST(AtomicWrite, KeepsPermissionsOfTheFileItReplaces) {
  for (mode_t mode : {0600, 0640, 0755}) {
    Folder d;
    const fs::path f = d.path / "x.ini";
    ASSERT_TRUE(WriteFileAtomically(f, "old"));
    ASSERT_EQ(::chmod(f.c_str(), mode), 0);
    ASSERT_TRUE(WriteFileAtomically(f, "new"));
    EXPECT_EQ(*ReadFileBytes(f), "new");
    EXPECT_EQ(ModeOf(f), mode) << std::oct << mode;
    EXPECT_EQ(d.Entries(), 1u);  // no temporary file stays behind
  }
  // A new file gets what the umask allows.
  Folder d;
  // A fixed mask makes the expected mode certain: 0666 without 022 is 0644.
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(WriteFileAtomically(d.path / "new.ini", "v"));
  ::umask(mask);
  EXPECT_EQ(ModeOf(d.path / "new.ini"), 0644u);
}

TEST(AtomicWrite, WritesThroughLinksAndKeepsThemLinks) {
  Folder d;
  fs::create_directories(d.path / "real");
  const fs::path target = d.path / "real" / "prog.vdk";
  ASSERT_TRUE(WriteFileAtomically(target, "old"));
  fs::create_symlink("real/prog.vdk", d.path / "relative.vdk");  // relative link
  fs::create_symlink(d.path / "relative.vdk", d.path / "chain.vdk");  // link to a link
  const struct {
    const char* link;
    const char* text;
  } rows[] = {{"relative.vdk", "one"}, {"chain.vdk", "two"}};
  for (const auto& row : rows) {
    ASSERT_TRUE(WriteFileAtomically(d.path / row.link, row.text)) << row.link;
    EXPECT_TRUE(fs::is_symlink(d.path / row.link)) << row.link;
    // The text is read from the real file, which shows that the bytes went through the link; for
    // chain.vdk that takes two hops.
    EXPECT_EQ(*ReadFileBytes(target), row.text) << row.link;
  }
  EXPECT_TRUE(fs::is_symlink(d.path / "relative.vdk"));
  // A dangling link creates its target.
  fs::create_symlink("made.vdk", d.path / "dangling.vdk");
  ASSERT_TRUE(WriteFileAtomically(d.path / "dangling.vdk", "made"));
  EXPECT_TRUE(fs::is_symlink(d.path / "dangling.vdk"));
  EXPECT_EQ(*ReadFileBytes(d.path / "made.vdk"), "made");
  // A loop of links is refused.
  fs::create_symlink("loop2", d.path / "loop1");
  fs::create_symlink("loop1", d.path / "loop2");
  // loop1 and loop2 name each other, so the hop limit is what ends the search.
  EXPECT_FALSE(WriteFileAtomically(d.path / "loop1", "x"));
}

TEST(AtomicWrite, FailureLeavesTheOldFileWhole) {
  if (::geteuid() == 0) GTEST_SKIP() << "a read-only folder does not stop root";
  Folder d;
  const fs::path f = d.path / "keep.ini";
  ASSERT_TRUE(WriteFileAtomically(f, "old"));
  fs::permissions(d.path, fs::perms::owner_write, fs::perm_options::remove);
  // Without write permission on the folder no temporary file can be created in it, so the write
  // fails before it touches the old file.
  EXPECT_FALSE(WriteFileAtomically(f, "new"));
  fs::permissions(d.path, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(*ReadFileBytes(f), "old");
  EXPECT_EQ(d.Entries(), 1u);
}
