#pragma once
// Runs a whole source through the assembler and reads back its hex words and
// its error file.
#include <map>
#include <string>
#include <vector>

#include "common/profile_file.h"
#include "halvoren/run/run_shell.h"
#include "halvoren/run/test_fixture.h"

namespace halvoren::testing {

struct SourceRun {
  TempDir dir;
  RecordingMessageBoxes boxes;
  RunResult result;
  std::map<std::uint32_t, std::uint16_t> words;  // by byte address
  std::vector<std::string> errors;               // error-file lines without file and line

  SourceRun(const std::string& text, const std::string& options = "/q") {
    const std::string src = dir.Write("T.ASM", text);
    result = RunAssembler("halvoren " + options + " " + src, "", boxes);
    if (auto hex = common::ReadFileBytes(dir.path / "T.HEX")) ReadHex(common::SplitLines(*hex));
    if (auto err = common::ReadFileBytes(dir.path / "T.ERR"))
      for (const auto& line : common::SplitLines(*err)) {
        // "Error[106]   <path> 6 : text" -> "Error[106] text"
        const std::size_t colon = line.find(" : ");
        errors.push_back(line.substr(0, line.find(' ')) + " " + (colon == std::string::npos ? "" : line.substr(colon + 3)));
      }
  }
  // Words from address 0 upward while they are contiguous.
  std::vector<std::uint16_t> Words() const {
    std::vector<std::uint16_t> out;
    for (std::uint32_t a = 0; words.count(a); a += 2) out.push_back(words.at(a));
    return out;
  }
  bool HasError(const std::string& prefix) const {
    for (const auto& e : errors)
      if (e.rfind(prefix, 0) == 0) return true;
    return false;
  }

 private:
  void ReadHex(const std::vector<std::string>& lines) {
    std::uint32_t upper = 0;
    for (const auto& l : lines) {
      if (l.size() < 11 || l[0] != ':') continue;
      auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(std::stoul(l.substr(1 + 2 * i, 2), nullptr, 16)); };
      const std::uint32_t count = byte(0), address = (byte(1) << 8) | byte(2), type = byte(3);
      if (type == 4) upper = ((byte(4) << 8) | byte(5)) << 16;
      if (type != 0) continue;
      for (std::uint32_t i = 0; i + 1 < count; i += 2)
        words[upper + address + i] = static_cast<std::uint16_t>(byte(4 + i) | (byte(5 + i) << 8));
    }
  }
};

}  // namespace halvoren::testing
