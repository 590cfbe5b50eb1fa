/*
 * Turns the words and bytes of a program into the blocks of a code file, or passes them to the
 * object writers in object mode. StoreWord and StoreByte check the address, advance the location
 * counter in both passes and emit only in pass 2. StoreCodeByte puts each byte in one of two
 * cached blocks, found through the directory of the current 64K range. One directory and one
 * used-address map are in memory at a time, so SwitchRange writes out the old range before it
 * loads or starts another. InitCodeFile must run before bytes are stored, because it sets up range
 * 0 and the block numbering.
 */
#include "halvoren/output/program_image.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "halvoren/output/cod_map_runs.h"
#include "halvoren/output/hex_format.h"
#include "halvoren/output/line_kind.h"

namespace halvoren {
namespace {

constexpr int kErrorOutOfMemory = 102;       // Error[102]
constexpr int kErrorWrapped = 117;          // Error[117]
constexpr int kErrorFragmented = 119;       // Error[119]
constexpr int kErrorNeedsInhx32 = 133;      // Error[133]
constexpr int kWarningBeyondMaximum = 220;  // Warning[220]

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Hex formats that can hold addresses from 0x10000 and from 0x20000 on.
bool FormatReaches64K(int format) {
  return format == kHexInhx32 || format == kHexInhx8s || format == kHexInhx8sHigh || format == kHexInhx16 ||
         format == kHexAscii;
}
// Each format here is also in FormatReaches64K. INHX16 is only in that list, so a word at 0x1FFFE
// passes with it and one at 0x20000 gets Error[133].
bool FormatReaches128K(int format) { return format == kHexInhx32 || format == kHexAscii; }

bool InDataEeprom(const StoreContext& c) {
  if (c.eepromSizeMinus1 == 0) return false;
  uint32_t start = c.coreCode == Core::Qor18 ? 0xF00000u : 0x2100u;
  // With eepromSizeMinus1 at 0xFF, Qor18 matches location counters 0xF00000 to 0xF000FF. Other
  // cores compare word addresses 0x2100 to 0x21FF, which are location counters 0x4200 to 0x43FF.
  uint32_t address = c.coreCode == Core::Qor18 ? c.locationCounter : c.locationCounter / 2;
  return address >= start && address <= start + static_cast<uint32_t>(c.eepromSizeMinus1);
}

// The program address a store is checked with: word address on unit 1.
uint32_t CheckedAddress(const StoreContext& c) {
  return c.addressUnit == 1 ? c.locationCounter / 2 : c.locationCounter;
}

}  // namespace

// Configuration words lie beyond the end on some cores and are stored.
bool ProgramImage::PastAddressEnd(StoreContext& c, uint32_t bytes) {
  if (c.locationCounter + bytes <= ProgramAddressEnd(c.coreCode) || c.configEmission) return false;
  // Pass 1 wraps to address 0 without a message and lets the store go on from there; pass 2
  // reports the error and the caller stores nothing.
  if (c.passOne) {
    c.locationCounter = 0;
    return false;
  }
  reporter_.Report(kErrorWrapped, "");
  return true;
}

void ProgramImage::InitCodeFile(const CodTimestamp& stamp, std::string_view version) {
  directory_.fill(0);
  char date[16];
  // Clamped so that the index into kMonths stays in range. 5 March 2024 at 14:05 gives the date
  // 05Mar24 and the time 1405.
  int month = std::clamp(stamp.month, 1, 12);
  std::snprintf(date, sizeof date, "%02d%s%02d", stamp.day % 100, kMonths[month - 1], stamp.year % 100);
  PutCountedString(directory_, cod::kDate, cod::kDateSize, date);
  PutWord(directory_, cod::kTime, static_cast<uint16_t>(stamp.hour * 100 + stamp.minute));
  PutCountedString(directory_, cod::kVersion, cod::kVersionSize, version);
  PutCountedString(directory_, cod::kProduct, cod::kProductSize, "Zelko");
  directory_[cod::kAddressSize] = 4;
  // Range 0 has its directory in block 0, so other blocks are numbered from 1 and a 0 in the code
  // index or map fields can mean that no block exists yet.
  ranges_.assign(1, RangeEntry{0, 0});
  cache_.clear();
  buffers_[0].fill(0);
  buffers_[1].fill(0);
  nextFree_ = 1;
}

bool ProgramImage::OpenCodeFile(const std::filesystem::path& path) {
  path_ = path;
  return file_.Create(path);
}

bool ProgramImage::CloseCodeFile() { return file_.Close(); }

void ProgramImage::DeleteCodeFile() {
  file_.Close();
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove(path_, ignored);
}

void ProgramImage::SetProcessorName(std::string_view name) {
  PutCountedString(directory_, cod::kProcessor, cod::kProcessorSize, name.substr(0, 8));
}

bool ProgramImage::StoreWord(StoreContext& c, uint16_t word) {
  uint32_t& lc = c.locationCounter;
  bool withinLimit = static_cast<int64_t>(CheckedAddress(c)) <= c.maxProgramAddress;
  if (!c.objectMode && withinLimit) {
    if (c.addressUnit == 1) {
      maps_.CheckRomAddress(lc / 2);
    } else {
      maps_.CheckRomAddress(lc);
      maps_.CheckRomAddress(lc + 1);
    }
  }
  if (!withinLimit && !InDataEeprom(c) && !c.configEmission) reporter_.Report(kWarningBeyondMaximum, "");
  if (PastAddressEnd(c, WordBytes(c.coreCode))) return false;
  if (!c.objectMode && ((lc >= 0x10000 && !FormatReaches64K(c.hexFormat)) ||
                        (lc >= 0x20000 && !FormatReaches128K(c.hexFormat)))) {
    reporter_.Report(kErrorNeedsInhx32, "");
    return true;
  }
  if (!c.passOne && c.objectMode && objectStreams_) objectStreams_->Word(lc, word);

  uint8_t low = static_cast<uint8_t>(word & 0xFF);
  uint8_t high = static_cast<uint8_t>(word >> 8);
  uint8_t bytes[2] = {low, high};
  const int count = static_cast<int>(WordBytes(c.coreCode));
  // For the word 0x1234 this branch sends 0x12 and then 0x34; without it 0x34 comes first.
  if (c.coreCode != Core::Data8 && c.addressUnit == 0) {
    bytes[0] = high;
    bytes[1] = low;
  }
  for (int i = 0; i < count; ++i) {
    if (!c.passOne) {
      if (c.objectMode) {
        if (objectStreams_) objectStreams_->ContentByte(bytes[i]);
      } else {
        StoreCodeByte(c, bytes[i]);
      }
    }
    ++lc;
  }
  return true;
}

bool ProgramImage::StoreByte(StoreContext& c, uint8_t value) {
  if (PastAddressEnd(c, 1)) return false;
  if (!c.objectMode && static_cast<int64_t>(CheckedAddress(c)) <= c.maxProgramAddress)
    maps_.CheckRomAddress(CheckedAddress(c));
  if (!c.passOne) {
    if (c.objectMode) {
      if (objectStreams_) objectStreams_->ContentByte(value);
    } else {
      StoreCodeByte(c, value);
    }
  }
  // Advanced in both passes, so labels after data bytes agree between them.
  ++c.locationCounter;
  return true;
}

void ProgramImage::StoreCodeByte(StoreContext& c, int value) {
  if (c.passOne) return;
  c.lineKind = static_cast<uint8_t>(c.lineKind & ~kLineStoredNoByte);
  uint8_t byte = static_cast<uint8_t>(value & 0xFF);
  uint32_t lc = c.locationCounter;
  uint16_t highWord = static_cast<uint16_t>(lc >> 16);
  // The high word held in directory_ tells which range is in memory. If the switch fails, the byte
  // is dropped and the directory stays with its old range.
  if (highWord != GetWord(directory_, cod::kHighWord) && !SwitchRange(highWord)) return;

  int k = static_cast<int>((lc & 0xFFFF) / kCodBlockSize);
  auto cached = std::find_if(cache_.begin(), cache_.end(), [k](const CacheEntry& e) { return e.index == k; });
  if (cached == cache_.end() || GetWord(directory_, cod::kCodeIndex + 2 * k) == 0) {
    // When both buffers are taken, both blocks are written out and the cache starts again with
    // buffer 0. With one entry cached, the new block gets the other buffer. Flushing before the
    // read below matters, since the block wanted now may have been written only by an earlier
    // flush.
    if (cache_.size() == 2) FlushCodeBlocks();
    int buffer = cache_.empty() ? 0 : 1 - cache_.front().buffer;
    cache_.insert(cache_.begin(), CacheEntry{k, buffer});
    uint16_t block = GetWord(directory_, cod::kCodeIndex + 2 * k);
    if (block == 0) {
      PutWord(directory_, cod::kCodeIndex + 2 * k, nextFree_++);
      buffers_[buffer].fill(0);
    } else {
      file_.Read(block, buffers_[buffer]);
    }
    cached = cache_.begin();
  }
  maps_.MarkUsed(lc, c.addressUnit == 1);
  buffers_[cached->buffer][lc % kCodBlockSize] = byte;
  // Moves the block just used to the front without changing which buffer it owns.
  std::rotate(cache_.begin(), cached, cached + 1);
}

bool ProgramImage::SwitchRange(uint16_t highWord) {
  auto found = std::lower_bound(ranges_.begin(), ranges_.end(), highWord,
                                [](const RangeEntry& e, uint16_t h) { return e.highWord < h; });
  const bool known = found != ranges_.end() && found->highWord == highWord;
  // A range that cannot be added leaves the current one as it is, unflushed:
  // every byte of it comes here again.
  if (!known && ranges_.size() >= kMaxRanges) {
    reporter_.Report(kErrorOutOfMemory, "");
    return false;
  }
  // The order matters. Flushing looks up block numbers in the old directory, and writing the map
  // stores its first and last block there, so both must come before that directory is written and
  // then replaced.
  FlushCodeBlocks();
  WriteMemoryMapBlocks();
  if (known) {
    WriteRangeDirectory();
    LoadRangeDirectory(found->directoryBlock);
    ReloadUsedMap();
    return true;
  }
  WriteRangeDirectory();
  maps_.ClearUsedMap();
  std::fill_n(directory_.begin() + cod::kCodeIndex, 2 * cod::kCodeIndexEntries, 0);
  PutWord(directory_, cod::kNextRange, 0);
  PutWord(directory_, cod::kMapFirst, 0);
  PutWord(directory_, cod::kMapLast, 0);
  PutWord(directory_, cod::kHighWord, highWord);
  // The insertion point from lower_bound keeps the ranges sorted: with 0x0000 and 0x0010 present,
  // 0x0001 goes between them. The block is only reserved here; the directory reaches it when
  // WriteRangeDirectory next runs for this range.
  ranges_.insert(found, RangeEntry{highWord, nextFree_++});
  return true;
}

uint16_t ProgramImage::DirectoryBlockOf(uint16_t highWord) const {
  for (const RangeEntry& e : ranges_)
    if (e.highWord == highWord) return e.directoryBlock;
  return 0;
}

void ProgramImage::FlushCodeBlocks() {
  for (const CacheEntry& e : cache_) file_.Write(GetWord(directory_, cod::kCodeIndex + 2 * e.index), buffers_[e.buffer]);
  cache_.clear();
  buffers_[0].fill(0);
  buffers_[1].fill(0);
}

void ProgramImage::WriteMemoryMapBlocks() {
  uint16_t existingFirst = GetWord(directory_, cod::kMapFirst);
  uint16_t existingLast = GetWord(directory_, cod::kMapLast);
  bool hadBlocks = existingFirst != 0;
  uint16_t written = 0;  // blocks written so far
  uint16_t lastBlock = 0;
  CodBlock buffer{};
  int entries = 0;

  // Writes the buffer at the range's next map block; false when none is left.
  auto writeBuffer = [&]() {
    uint16_t block;
    if (!hadBlocks) {
      block = nextFree_++;
      if (written == 0) PutWord(directory_, cod::kMapFirst, block);
    } else {
      // A range written before reuses its own map blocks. They were numbered one after another, so
      // the first block plus the count written gives the next, and going past the last is an
      // error, because the block after it may belong to something else.
      block = static_cast<uint16_t>(existingFirst + written);
      if (block > existingLast) {
        reporter_.Report(kErrorFragmented, "");
        return false;
      }
    }
    file_.Write(block, buffer);
    lastBlock = block;
    ++written;
    buffer.fill(0);
    entries = 0;
    return true;
  };

  bool stopped = false;
  uint32_t a = 0;
  while (a <= 0xFFFF && !stopped) {
    if (maps_.ByteAllUnused(a)) {  // skip eight unused addresses at once
      a = (a | 7) + 1;
      continue;
    }
    if (!maps_.IsUsed(a)) {
      ++a;
      continue;
    }
    uint32_t first = a;
    while (a <= 0xFFFF) {
      // Whole groups of eight are taken at once, but only from a multiple of 8. For used addresses
      // 0x03 to 0x11, a steps singly to 0x08, jumps to 0x10, then steps to 0x12, and the run is
      // stored as 0x03 and 0x11.
      if ((a & 7) == 0 && maps_.ByteAllUsed(a)) {
        a += 8;
      } else if (maps_.IsUsed(a)) {
        ++a;
      } else {
        break;
      }
    }
    PutWord(buffer, entries * 4u, static_cast<uint16_t>(first));
    PutWord(buffer, entries * 4u + 2, static_cast<uint16_t>(a - 1));
    if (++entries == cod::kMapEntries && !writeBuffer()) stopped = true;
  }
  // Writes the partly filled last block. It runs even when no run was found, so a range gets at
  // least one map block.
  if (!stopped) writeBuffer();
  if (written > 0) PutWord(directory_, cod::kMapLast, lastBlock);
}

void ProgramImage::WriteRangeDirectory() {
  file_.Write(DirectoryBlockOf(GetWord(directory_, cod::kHighWord)), directory_);
}

void ProgramImage::ChainRangeDirectories() {
  // Each directory is read back from the file, so the current one must have been written before
  // this call, and directory_ ends up holding the last range. With range 0 in block 0 and range 1
  // in block 7, block 0 points to 7 and block 7 holds 0, which ends the chain.
  for (std::size_t i = 0; i < ranges_.size(); ++i) {
    file_.Read(ranges_[i].directoryBlock, directory_);
    PutWord(directory_, cod::kNextRange, i + 1 < ranges_.size() ? ranges_[i + 1].directoryBlock : 0);
    file_.Write(ranges_[i].directoryBlock, directory_);
  }
}

void ProgramImage::LoadRangeDirectory(uint16_t block) { file_.Read(block, directory_); }

void ProgramImage::ReloadUsedMap() {
  // The runs are found through directory_, so the range's directory must be loaded first. Clearing
  // keeps the previous range's addresses out of this one's map.
  maps_.ClearUsedMap();
  MapRunCursor runs;
  runs.Start(file_, directory_);
  uint32_t first = 0;
  uint32_t last = 0;
  while (runs.Peek(first, last)) {
    maps_.MarkRunUsed(first, last);
    runs.Advance();
  }
}

uint16_t ProgramImage::AppendBlock(const CodBlock& block) {
  uint16_t number = nextFree_++;
  file_.Write(number, block);
  return number;
}

}  // namespace halvoren
