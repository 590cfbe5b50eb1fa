// Every seed of the fuzz corpora and every input that once crashed a target
// runs through the target's entry point, so a fixed fault stays fixed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/fuzz/fuzz_entries.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFuzzFolder = fs::path(VELDRANO_SOURCE_DIR) / "tests" / "fuzz";

std::vector<std::uint8_t> Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replays corpus/<target> and crashes/<target>; returns the inputs run.
int Replay(const std::string& target) {
  const fuzz::Entry entry = fuzz::EntryByName(target);
  EXPECT_NE(entry, nullptr) << target;
  if (!entry) return 0;
  int count = 0;
  for (const char* kind : {"corpus", "crashes"}) {
    const fs::path folder = kFuzzFolder / kind / target;
    if (!fs::is_directory(folder)) continue;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      SCOPED_TRACE(file.string());
      const std::vector<std::uint8_t> bytes = Bytes(file);
      EXPECT_NO_THROW(entry(bytes.data(), bytes.size()));
      EXPECT_FALSE(fs::exists(fuzz::ProcessScratchFolder())) << "an input left its folder behind";
      ++count;
    }
  }
  return count;
}

TEST(CorpusReplay, HalvorenCore) { EXPECT_GT(Replay("halvoren"), 0); }
TEST(CorpusReplay, CompileProject) { EXPECT_GT(Replay("compile"), 0); }
TEST(CorpusReplay, SettingsReaders) { EXPECT_GT(Replay("settings"), 0); }
TEST(CorpusReplay, DeviceDataReader) { EXPECT_GT(Replay("device_data"), 0); }

}  // namespace
