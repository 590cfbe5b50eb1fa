/*
 * Walks a HID report descriptor item by item and adds up the bits of its input and output reports.
 * Global items set the size, count and identifier that later main items use; push and pop save and
 * restore them. The sums are kept per identifier, and Bytes turns the largest one of each kind
 * into a length.
 */
#include "veldrano/ui/tools/hid_terminal/report_descriptor.h"

#include <algorithm>
#include <map>
#include <utility>

namespace veldrano::tools {

namespace {

// Item types and tags of the short items that size a report.
constexpr int kMain = 0;
constexpr int kGlobal = 1;
constexpr int kInputTag = 8;
constexpr int kOutputTag = 9;
constexpr int kReportSizeTag = 7;
constexpr int kReportIdTag = 8;
constexpr int kReportCountTag = 9;
constexpr int kPushTag = 10;
constexpr int kPopTag = 11;
constexpr std::uint8_t kLongItem = 0xFE;

struct Globals {
  std::uint32_t reportSize = 0;
  std::uint32_t reportCount = 0;
  std::uint32_t reportId = 0;
};

int Bytes(const std::map<std::uint32_t, std::uint64_t>& bitsById) {
  std::uint64_t longest = 0;
  for (const auto& [id, bits] : bitsById) longest = std::max(longest, bits);
  // No item of this kind gives 0, while a report of zero bits still gives 1, for the identifier
  // byte.
  if (bitsById.empty()) return 0;
  // 512 bits give (512 + 7) / 8 = 64 bytes, plus 1 for the identifier: 65. 9 bits round up to 2
  // bytes, so 3.
  return static_cast<int>((longest + 7) / 8) + 1;
}

}  // namespace

ReportLengths ParseReportLengths(const std::vector<std::uint8_t>& descriptor) {
  std::map<std::uint32_t, std::uint64_t> inputBits;
  std::map<std::uint32_t, std::uint64_t> outputBits;
  std::vector<Globals> stack;
  Globals globals;
  bool numbered = false;
  std::size_t at = 0;
  while (at < descriptor.size()) {
    const std::uint8_t prefix = descriptor[at];
    if (prefix == kLongItem) {
      if (at + 1 >= descriptor.size()) break;
      // A long item is the prefix, a size byte, a tag byte and then the data, hence 3 plus the
      // size.
      at += 3 + descriptor[at + 1];
      continue;
    }
    const std::size_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
    if (at + 1 + size > descriptor.size()) break;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value |= static_cast<std::uint32_t>(descriptor[at + 1 + i]) << (8 * i);
    const int type = (prefix >> 2) & 3;
    const int tag = prefix >> 4;
    at += 1 + size;
    if (type == kGlobal) {
      if (tag == kReportSizeTag) globals.reportSize = value;
      if (tag == kReportCountTag) globals.reportCount = value;
      if (tag == kReportIdTag) {
        globals.reportId = value;
        numbered = true;
      }
      if (tag == kPushTag) stack.push_back(globals);
      if (tag == kPopTag && !stack.empty()) {
        globals = stack.back();
        stack.pop_back();
      }
    } else if (type == kMain && (tag == kInputTag || tag == kOutputTag)) {
      auto& bits = tag == kInputTag ? inputBits : outputBits;
      // One report may be spread over several main items, so their bits add up.
      bits[globals.reportId] += static_cast<std::uint64_t>(globals.reportSize) * globals.reportCount;
    }
  }
  return {Bytes(inputBits), Bytes(outputBits), numbered};
}

}  // namespace veldrano::tools
