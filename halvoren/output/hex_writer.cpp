/*
 * Turns the program image in the closed debug file into hex or ASCII dump lines and puts them on
 * disk, or clears old ones away. WriteHexFile takes the names from HexFiles, refuses if one is an
 * input, then for each name has HexFileLines open a fresh reader and HexLineProducer walk it:
 * ranges, then 512-byte code blocks, then windows of one record span. WriteLines joins the lines
 * and either replaces the file at once or hands it to OutputFiles. A failure at any of these
 * returns goes through one exit that removes the whole set of names.
 */
#include "halvoren/output/hex_writer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <utility>
#include <system_error>

#include "common/profile_file.h"
#include "common/atomic_write.h"
#include "common/same_file.h"
#include "halvoren/output/cod_image_reader.h"
#include "halvoren/output/hex_format.h"
#include "halvoren/output/temporaries.h"

namespace halvoren {
namespace {

constexpr int kAsciiHeaderLines = 8;
constexpr int kAsciiPageLimit = 55;

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string Cut(std::string text, std::size_t limit) {
  if (text.size() > limit) text.resize(limit);
  return text;
}

// One hex record: "<lead>" + bytes as two hex digits, summed for the checksum.
class Record {
 public:
  explicit Record(std::string lead) : line_(std::move(lead)) {}
  void Byte(unsigned value) {
    AppendHex(line_, value & 0xFF, 2);
    sum_ += value & 0xFF;
  }
  // Two's complement of the byte sum, so the whole record adds up to 0 modulo 256. Bytes 02 00 00
  // 04 00 00 sum to 6, giving FA; the outer modulo turns 256 into 00 when the sum is already a
  // multiple.
  std::string IntelEnd() {
    AppendHex(line_, (256 - sum_ % 256) % 256, 2);
    return line_;
  }
  // One's complement, so count, address, data and checksum add up to FF: 03 00 00 gives FC.
  std::string MotorolaEnd() {
    AppendHex(line_, 255 - sum_ % 256, 2);
    return line_;
  }

 private:
  std::string line_;
  unsigned sum_ = 0;
};

std::string ExtendedAddressRecord(uint16_t highWord) {
  Record r(":");
  r.Byte(2);
  r.Byte(0);
  r.Byte(0);
  r.Byte(4);
  r.Byte(highWord >> 8);
  r.Byte(highWord);
  return r.IntelEnd();
}

// Holds the reader by reference, so the reader must be open and outlive it. Run may be called once
// per object, since it moves the collected lines out.
class HexLineProducer {
 public:
  HexLineProducer(CodImageReader& reader, int format) : reader_(reader), format_(format), span_(HexRecordSpan(format)) {}

  std::vector<std::string> Run() {
    reader_.StartRangeRead(0);
    // Taken while the first range's directory is loaded, before the loop moves the reader on to
    // later ranges.
    sourceName_ = GetCountedString(reader_.Directory(), cod::kSourceName, cod::kSourceNameSize);
    if (format_ == kHexInhx32) lines_.push_back(ExtendedAddressRecord(0));
    if (format_ == kHexS1) lines_.push_back(S1Header());
    while (true) {
      WriteRange();
      uint16_t next = reader_.NextRange();
      if (next == 0) break;
      reader_.StartRangeRead(next);
      // Data records carry 16 address bits, so the new high word must come before the range's
      // first data record.
      if (format_ == kHexInhx32) lines_.push_back(ExtendedAddressRecord(reader_.HighWord()));
    }
    if (format_ == kHexAscii) {
      // Gives an image without code its page header too, and starts a new page if the last data
      // line filled the current one.
      BeginAsciiLine();
      lines_.emplace_back();
    } else if (format_ == kHexS1) {
      lines_.emplace_back("S9030000FC");
    } else {
      lines_.emplace_back(":00000001FF");
    }
    return std::move(lines_);
  }

 private:
  void WriteRange() {
    for (int k = 0; k < cod::kCodeIndexEntries; ++k) {
      uint16_t block = reader_.CodeBlock(k);
      // Index entry 0 means no block is stored for these 512 bytes, so they yield no lines.
      if (block == 0) continue;
      reader_.ReadCodeBlock(block, block_);
      for (int slice = 0; slice < static_cast<int>(kCodBlockSize) / span_; ++slice) {
        // Byte address inside the range: block 1, slice 2 with a span of 16 is 512 + 32 = 544.
        uint32_t window = k * kCodBlockSize + slice * span_;
        uint32_t first = 0;
        uint32_t last = 0;
        // Each call narrows first and last to the next used run at or after first. With bytes 8-11
        // and 14-15 of a window used, the first pass writes 8-11, the search resumes at 12, and
        // the second writes 14-15.
        while (reader_.ClipToUsed(window, span_, first, last)) {
          if (format_ == kHexAscii) {
            // The dump shows the full window once, unused bytes included, however many runs it
            // holds.
            AsciiLine(window);
            break;
          }
          lines_.push_back(DataRecord(window, first, last));
          if (last + 1 >= static_cast<uint32_t>(span_)) break;
          first = last + 1;
        }
      }
    }
  }

  // Valid only while block_ holds the block that contains the window.
  uint8_t At(uint32_t window, uint32_t i) const { return block_[window % kCodBlockSize + i]; }

  std::string DataRecord(uint32_t window, uint32_t first, uint32_t last) {
    uint32_t address = window + first;
    // A range is 64K bytes, or 32768 words. Byte address 4 under high word 1 is word 2 + 32768 =
    // 0x8002; the modulo keeps the result within the 16-bit address field.
    uint32_t wordAddress = (address / 2 + reader_.HighWord() * 32768u) % 65536u;
    switch (format_) {
      case kHexS1: {
        Record r("S1");
        // The count covers the data plus two address bytes and the checksum, so two data bytes
        // give 5.
        r.Byte(last - first + 1 + 3);
        r.Byte(address >> 8);
        r.Byte(address);
        for (uint32_t i = first; i <= last; ++i) r.Byte(At(window, i));
        return r.MotorolaEnd();
      }
      case kHexInhx16: {
        // Whole words, high byte first; an odd run still shows its last byte.
        uint32_t words = (last - first + 2) / 2;
        Record r(":");
        r.Byte(words);
        r.Byte(wordAddress >> 8);
        r.Byte(wordAddress);
        r.Byte(0);
        for (uint32_t i = first; i <= last; i += 2) {
          // Bytes lie low first in the block and are swapped here. The bound keeps i + 1 inside
          // the window, with 0 as the high byte beyond it.
          r.Byte(i + 1 < static_cast<uint32_t>(span_) ? At(window, i + 1) : 0);
          r.Byte(At(window, i));
        }
        return r.IntelEnd();
      }
      case kHexInhx8s:
      case kHexInhx8sHigh: {
        uint32_t from = format_ == kHexInhx8s ? first : first + 1;
        // Bytes 0-5 give three low bytes (0, 2, 4) or three high ones (1, 3, 5). The test on from
        // keeps a one-byte run from wrapping the unsigned subtraction in the high file; its count
        // is 0.
        uint32_t count = from <= last ? (last - from) / 2 + 1 : 0;
        Record r(":");
        r.Byte(count);
        r.Byte(wordAddress >> 8);
        r.Byte(wordAddress);
        r.Byte(0);
        for (uint32_t i = from; i <= last; i += 2) r.Byte(At(window, i));
        return r.IntelEnd();
      }
      default: {
        Record r(":");
        r.Byte(last - first + 1);
        r.Byte(address >> 8);
        r.Byte(address);
        r.Byte(0);
        for (uint32_t i = first; i <= last; ++i) r.Byte(At(window, i));
        return r.IntelEnd();
      }
    }
  }

  std::string S1Header() const {
    Record r("S0");
    r.Byte(sourceName_.size() + 3);
    r.Byte(0);
    r.Byte(0);
    for (unsigned char c : sourceName_) r.Byte(c);
    return r.MotorolaEnd();
  }

  // ASCII dump paging: the page header before the first line of a page, and a
  // form feed once a page holds more than 55 lines.
  void BeginAsciiLine() {
    if (!headerDone_) {
      AsciiHeader();
      headerDone_ = true;
    }
    // Checked before a line is added, not after. The header counts as 7, so 49 data lines bring
    // the page to 56 and the next line opens a new page.
    if (pageLines_ > kAsciiPageLimit) {
      lines_.emplace_back("\f");
      ++page_;
      AsciiHeader();
    }
  }

  void AsciiHeader() {
    const CodBlock& dir = reader_.Directory();
    std::string date = GetCountedString(dir, cod::kDate, cod::kDateSize);
    // Turns 09Dec24 into 09-Dec-24; a shorter date is printed as stored.
    if (date.size() >= 7) date = date.substr(0, 2) + "-" + date.substr(2, 3) + "-" + date.substr(5, 2);
    unsigned time = GetWord(dir, cod::kTime);
    // The time word is hours times 100 plus minutes: 1405 splits into 14 and 5 and prints as 2:05
    // p.m.
    unsigned hour = time / 100;
    const char* half = " a.m.";
    if (hour > 12) {
      hour -= 12;
      half = " p.m.";
    }
    char clock[32];
    std::snprintf(clock, sizeof clock, "%u:%02u%s", hour, time % 100, half);
    std::string version = GetCountedString(dir, cod::kVersion, cod::kVersionSize);
    lines_.emplace_back();
    lines_.push_back(Cut("Source File : " + sourceName_, 77));
    lines_.push_back("Date        : " + date);
    lines_.push_back(std::string("Time        : ") + clock);
    lines_.push_back(Cut("Version     : " + version, 33));
    lines_.emplace_back("Notice      : ");
    lines_.push_back("Page Number : " + std::to_string(page_));
    lines_.emplace_back();
    static_assert(kAsciiHeaderLines == 8);
    pageLines_ = 7;
  }

  void AsciiLine(uint32_t window) {
    BeginAsciiLine();
    std::string line;
    AppendHex(line, reader_.HighWord(), 4);
    line += ' ';
    AppendHex(line, window, 4);
    line += "  ";
    for (int i = 0; i < span_; ++i) {
      AppendHex(line, At(window, i), 2);
      // The wider gap after the sixteenth byte splits the 32 bytes into two groups.
      line += i == 15 ? "  " : " ";
    }
    line += "  ";
    for (int i = 0; i < span_; ++i) {
      // The top bit is dropped before the character is chosen, so 0xC1 shows as A and 0x80 becomes
      // 0, a blank.
      unsigned c = At(window, i) % 128;
      line += c < 32 ? ' ' : static_cast<char>(c);
    }
    lines_.push_back(std::move(line));
    ++pageLines_;
  }

  CodImageReader& reader_;
  int format_;
  int span_;
  CodBlock block_{};
  std::string sourceName_;
  std::vector<std::string> lines_;
  bool headerDone_ = false;
  int pageLines_ = 0;
  int page_ = 1;
};

// A dot counts only after the last slash or backslash, so /a.d/b has no extension.
bool HasExtension(const std::string& name) {
  std::size_t slash = name.find_last_of("/\\");
  std::size_t dot = name.find_last_of('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

// The file appears under its name only when it is complete: it is written
// beside it and renamed into place, at once or when the run's outputs are.
bool WriteLines(const std::string& name, const std::vector<std::string>& lines, OutputFiles* outputs) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  if (!outputs) return common::WriteFileAtomically(name, text);
  // A name taken by a folder or a device is never replaced.
  if (std::error_code ec; std::filesystem::exists(name, ec) && !std::filesystem::is_regular_file(name, ec)) return false;
  const std::string place = outputs->Add(name);
  if (place.empty()) return false;
  std::FILE* f = OpenTemporaryFile(place, "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // The close comes first in the condition so that it runs even after a short write; its result
  // matters because buffered bytes may fail only then.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) outputs->Drop(name);
  return ok;
}

}  // namespace

std::string HexFileName(const std::string& hexName, int format) {
  if (HasExtension(hexName)) return hexName;
  return hexName + std::string(DefaultHexExtension(format));
}

std::vector<std::string> HexFileLines(const std::filesystem::path& codPath, int format, HexWriteStatus& status) {
  CodImageReader reader;
  if (!reader.Open(codPath)) {
    status = HexWriteStatus::CodeFileUnreadable;
    return {};
  }
  // Set before the lines are produced; an exception from reading passes through to the caller.
  status = HexWriteStatus::Written;
  return HexLineProducer(reader, format).Run();
}

// The ending is compared without regard to case, but the last letter always becomes a capital H:
// a.hxl is paired with a.hxH. A bare name in INHX8S gets .HXL first and so has a partner as well.
std::vector<std::pair<std::string, int>> HexFiles(const std::string& hexName, int format) {
  std::vector<std::pair<std::string, int>> files{{HexFileName(hexName, format), format}};
  if (std::string high = files[0].first;
      format == kHexInhx8s && high.size() >= 3 && Upper(high.substr(high.size() - 3)) == "HXL") {
    high.back() = 'H';
    files.emplace_back(std::move(high), kHexInhx8sHigh);
  }
  return files;
}

HexWriteResult WriteHexFile(const std::filesystem::path& codPath, const std::string& hexName, int format,
                            const std::vector<std::string>& inputs, OutputFiles* outputs) {
  // The full list is fixed first, so an input under the second name stops the run before the first
  // file is written.
  const std::vector<std::pair<std::string, int>> files = HexFiles(hexName, format);
  HexWriteResult result;
  auto fail = [&](HexWriteStatus status, std::string message) {
    // No part of a hex output stays behind (nor an older one).
    if (outputs)
      for (const auto& file : files)
        if (!common::AnySameFile(inputs, file.first)) outputs->Drop(file.first);
    // Also takes away the first file of a pair when the second one fails, so that low bytes are
    // not left without their high bytes.
    RemoveStaleHexFiles(hexName, format, inputs);
    result.status = status;
    result.message = std::move(message);
    return result;
  };
  // Never over a file the run read.
  for (const auto& file : files)
    if (common::AnySameFile(inputs, file.first))
      return fail(HexWriteStatus::HexFileNotCreated,
                  OutputFiles::Refusal{file.first, OutputFiles::kReadBySource}.Message());
  for (const auto& [name, fileFormat] : files) {
    std::vector<std::string> lines = HexFileLines(codPath, fileFormat, result.status);
    if (!result.ok()) return fail(result.status, "Couldn't open code file \"" + codPath.string() + "\".");
    if (!WriteLines(name, lines, outputs))
      return fail(HexWriteStatus::HexFileNotCreated, "Couldn't open hex file \"" + name + "\".");
  }
  return result;
}

void RemoveStaleHexFiles(const std::string& hexName, int format, const std::vector<std::string>& inputs,
                         StaleFiles which) {
  // An empty name would otherwise become .HEX, .HXL and the like in the current folder.
  if (hexName.empty()) return;
  auto remove = [&](const std::string& name) {
    // Through a link the file it names goes and the link stays, as a new
    // image is written through it. Only a file goes: a folder, a pipe or a
    // device under the name stays, and the image is refused as any output
    // there is.
    std::filesystem::path file = name;
    if (!common::ResolveLinks(file)) return;
    std::error_code ec;
    // An error while asking about the file type also gives false, so the file stays.
    if (!std::filesystem::is_regular_file(file, ec)) return;
    if (common::AnySameFile(inputs, file.string())) return;
    if (which == StaleFiles::ImagesOnly && !HoldsImage(file)) return;
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
  };
  std::string name = HexFileName(hexName, format);
  remove(name);
  if (name.size() >= 3 && Upper(name.substr(name.size() - 3)) == "HXL") {
    std::string partner = name;
    partner.back() = 'H';
    remove(partner);
  }
  // An earlier run may have used another format, so a bare name is cleared under all four default
  // extensions, whatever the format is now.
  if (!HasExtension(hexName))
    for (const char* extension : {".HEX", ".HXL", ".HXH", ".ASC"}) remove(hexName + extension);
}

}  // namespace halvoren
