/*
 * Writes the sorted symbol table in three forms: listing lines, fixed-size records and
 * variable-length records. Both record writers skip defines and macros, fill one block in memory
 * and append it to the image when the next record needs room or the symbols end. They note the
 * first and last block numbers in the image's current directory, so that directory must still be
 * written out afterwards.
 */
#include "halvoren/output/symbol_listing.h"

#include <algorithm>
#include <cstring>

#include "halvoren/eval/symbol_table.h"
#include "halvoren/output/line_kind.h"
#include "halvoren/output/listing_file.h"
#include "halvoren/output/program_image.h"
#include "halvoren/run/assembler_state.h"
#include "halvoren/source/define_table.h"
#include "halvoren/source/text_utils.h"

namespace halvoren {
namespace {

constexpr std::size_t kShortRecordSize = 16;
constexpr std::size_t kShortNameLimit = 12;
constexpr std::size_t kValueColumn = 34;

bool IsDefineOrMacro(int type) {
  return type == sym::kDefineWithParams || type == sym::kMacro || type == sym::kDefine;
}

}  // namespace

void SymbolListing::WriteListingSymbolTable() {
  ListingFile& listing = listing_;
  if (!listing.showSymbolTable || !listing.IsOpen()) return;
  state_.LineKind = kLineListingOnly;
  listing.SetHeadings("SYMBOL TABLE", "  LABEL" + std::string(27, ' ') + "  VALUE ");
  listing.NewPage(0);
  std::string line;
  for (const auto& [name, node] : symbols_.Sorted()) {
    line.assign(name);
    // Values line up at column 34 unless the name is too long: a name of 40 characters pads to 42,
    // which keeps two blanks.
    line.resize(std::max(kValueColumn, name.size() + 2), ' ');
    if (node.type == sym::kDefineWithParams || node.type == sym::kDefine) {
      if (const DefineEntry* define = defines_.Find(name)) line += define->body;
    } else if (node.type != sym::kMacro) {
      line += HexLong(static_cast<std::uint32_t>(node.value));
    }
    listing.ListLine(line);
  }
}

void SymbolListing::WriteCodShortSymbols() {
  ProgramImage& image = image_;
  // Taken before anything is appended, because the first flush will write its block at this
  // number.
  PutWord(image.Directory(), cod::kShortSymbolsFirst, image.NextFreeBlock());
  CodBlock block{};
  std::size_t records = 0;
  auto flush = [&] {
    PutWord(image.Directory(), cod::kShortSymbolsLast, image.AppendBlock(block));
    block.fill(0);
    records = 0;
  };
  for (const auto& [name, node] : symbols_.Sorted()) {
    if (IsDefineOrMacro(node.type)) continue;
    const std::size_t at = records * kShortRecordSize;
    const std::size_t n = std::min(name.size(), kShortNameLimit);
    block[at] = static_cast<std::uint8_t>(n);
    std::memcpy(block.data() + at + 1, name.data(), n);
    block[at + 13] = static_cast<std::uint8_t>(node.type);
    // Keeps the low 16 bits only: 0x12345 is stored as 0x2345. The long records hold all 32.
    PutWord(block, at + 14, static_cast<std::uint16_t>(node.value & 0xFFFF));
    if (++records == kCodBlockSize / kShortRecordSize) flush();
  }
  if (records > 0) flush();
}

void SymbolListing::WriteCodLongSymbols() {
  ProgramImage& image = image_;
  PutWord(image.Directory(), cod::kLongSymbolsFirst, image.NextFreeBlock());
  CodBlock block{};
  std::size_t used = 0;
  auto flush = [&] {
    PutWord(image.Directory(), cod::kLongSymbolsLast, image.AppendBlock(block));
    block.fill(0);
    used = 0;
  };
  for (const auto& [name, node] : symbols_.Sorted()) {
    if (IsDefineOrMacro(node.type)) continue;
    const std::size_t n = std::min(name.size(), kNameLimit);
    // A record takes n + 7 bytes (length, name, type, a zero, four value bytes) and is not split:
    // with 512-byte blocks, 500 used and a 6-character name make 513, so a new block starts.
    if (used + n + 7 > kCodBlockSize) flush();
    block[used] = static_cast<std::uint8_t>(n);
    std::memcpy(block.data() + used + 1, name.data(), n);
    block[used + n + 1] = static_cast<std::uint8_t>(node.type);
    block[used + n + 2] = 0;
    const std::uint32_t v = static_cast<std::uint32_t>(node.value);
    // The value goes in high byte first: 0x12345678 is stored as 12 34 56 78.
    for (int i = 0; i < 4; ++i) block[used + n + 3 + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    used += n + 7;
  }
  if (used > 0) flush();
}

}  // namespace halvoren
