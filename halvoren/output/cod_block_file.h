#pragma once
// The symbolic-debug (.COD) file as a file of 512-byte blocks addressed by a
// 16-bit block number, and the little-endian and counted-string field helpers
// every block kind of that file uses.
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace halvoren {

inline constexpr std::size_t kCodBlockSize = 512;
using CodBlock = std::array<uint8_t, kCodBlockSize>;

// Field helpers: 16-bit little-endian values and counted strings (a length
// byte, then the characters, zero-filled to `size` bytes in all).
void PutWord(CodBlock& block, std::size_t offset, uint16_t value);
uint16_t GetWord(const CodBlock& block, std::size_t offset);
void PutCountedString(CodBlock& block, std::size_t offset, std::size_t size, std::string_view text);
std::string GetCountedString(const CodBlock& block, std::size_t offset, std::size_t size);

// Read and write failures throw std::system_error with the errno value; they
// end the run as run-time I/O failures.
class CodBlockFile {
 public:
  CodBlockFile() = default;
  CodBlockFile(const CodBlockFile&) = delete;
  CodBlockFile& operator=(const CodBlockFile&) = delete;
  ~CodBlockFile() { Close(); }

  bool Create(const std::filesystem::path& path);        // replaces an older file
  // Blocks kept in memory: an assembly that writes no file.
  void CreateInMemory();
  bool OpenForReading(const std::filesystem::path& path);
  // False when a buffered write failed as the file was closed.
  bool Close();
  bool IsOpen() const { return file_ != nullptr || inMemory_; }

  void Write(uint16_t number, const CodBlock& block);
  // A block beyond the end of the file reads as zeros.
  void Read(uint16_t number, CodBlock& block);

 private:
  std::FILE* file_ = nullptr;
  bool inMemory_ = false;
  std::vector<CodBlock> memory_;
};

// Directory block offsets.
namespace cod {
inline constexpr std::size_t kCodeIndex = 0;          // 128 block numbers
inline constexpr int kCodeIndexEntries = 128;
inline constexpr std::size_t kSourceName = 256;       // counted string, 64 bytes
inline constexpr std::size_t kSourceNameSize = 64;
inline constexpr std::size_t kDate = 320;             // counted string, 8 bytes
inline constexpr std::size_t kDateSize = 8;
inline constexpr std::size_t kTime = 328;             // hours x 100 + minutes
inline constexpr std::size_t kVersion = 330;          // counted string, 20 bytes
inline constexpr std::size_t kVersionSize = 20;
inline constexpr std::size_t kProduct = 350;          // counted string, 6 bytes
inline constexpr std::size_t kProductSize = 6;
inline constexpr std::size_t kShortSymbolsFirst = 426;
inline constexpr std::size_t kShortSymbolsLast = 428;
inline constexpr std::size_t kFileNamesFirst = 430;
inline constexpr std::size_t kFileNamesLast = 432;
inline constexpr std::size_t kLinesFirst = 434;
inline constexpr std::size_t kLinesLast = 436;
inline constexpr std::size_t kAddressSize = 438;      // byte: 4
inline constexpr std::size_t kHighWord = 439;
inline constexpr std::size_t kNextRange = 441;
inline constexpr std::size_t kMapFirst = 443;
inline constexpr std::size_t kMapLast = 445;
inline constexpr std::size_t kProcessor = 453;        // counted string, 9 bytes
inline constexpr std::size_t kProcessorSize = 9;
inline constexpr std::size_t kLongSymbolsFirst = 462;
inline constexpr std::size_t kLongSymbolsLast = 464;
inline constexpr std::size_t kMessagesFirst = 466;
inline constexpr std::size_t kMessagesLast = 468;
inline constexpr std::size_t kExtendedFlag = 470;     // byte
inline constexpr int kMapEntries = 128;                // {first, last} pairs per memory-map block
}  // namespace cod

}  // namespace halvoren
