#pragma once
// The program image, kept in the symbolic-debug (.COD) file itself: program
// memory in ranges of 64K bytes, each with a directory block indexing up to 128
// code blocks of 512 bytes and listing its used runs in memory-map blocks.
// StoreWord/StoreByte place code with their address checks; the closing steps
// flush, write the maps and chain the directories; CodImageReader reads back.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "halvoren/output/cod_block_file.h"
#include "halvoren/diag/diagnostic_reporter.h"
#include "halvoren/output/memory_maps.h"
#include "halvoren/output/output_streamer.h"
#include "halvoren/devices/core.h"

namespace halvoren {

// Date and time written into the directory (taken once at program start).
struct CodTimestamp {
  int day = 1;     // 1..31
  int month = 1;   // 1..12
  int year = 2000;
  int hour = 0;
  int minute = 0;
};

// The first byte address past what the core's addresses can hold: 16-bit word
// addresses, and on the QOR18 the 24 bits its listing and image use.
inline uint32_t ProgramAddressEnd(Core core) { return core == Core::Qor18 ? 0x1000000u : 0x20000u; }
// The bytes one program word takes.
inline uint32_t WordBytes(Core core) { return core == Core::Data8 ? 1u : 2u; }
// Program memory is counted in bytes on the 18-series (addressed in bytes)
// and in words elsewhere: one address takes this many bytes of the location
// counter.
inline uint32_t CountStep(Core core) { return core == Core::Qor18 ? 1u : 2u; }
inline std::string_view CountUnitName(Core core) { return core == Core::Qor18 ? "bytes" : "words"; }

// What a store needs to know of the assembly, built by the caller for each
// call; the location counter and the line kind are updated in place.
struct StoreContext {
  uint32_t& locationCounter;       // bytes
  uint8_t& lineKind;               // bit 4 cleared when a byte is stored
  int addressUnit = 1;             // 0, 1 (word addresses) or 2 (QOR18)
  Core coreCode = Core::None;      // the selected core
  int64_t maxProgramAddress = 0;   // words on unit 1, bytes otherwise
  int32_t eepromSizeMinus1 = 0;    // 0 = no data EEPROM
  int hexFormat = 1;               // hex format code in force
  bool objectMode = false;
  bool passOne = true;
  bool configEmission = false;     // configuration or ID words are being stored
};

class ProgramImage {
 public:
  ProgramImage(MemoryMaps& maps, DiagnosticReporter& reporter) : maps_(maps), reporter_(reporter) {}

  // Program start: directory with date, time, version, product name and
  // address size; one range {0, block 0}; empty cache; next free block 1.
  void InitCodeFile(const CodTimestamp& stamp, std::string_view version);
  // Creates the file; false when it cannot be created (the caller reports
  // Error[105] "code file" and stops the run).
  bool OpenCodeFile(const std::filesystem::path& path);
  // The image kept in memory: an assembly that writes no file.
  void KeepCodeInMemory() { file_.CreateInMemory(); }
  // False when a write failed as the file was closed.
  bool CloseCodeFile();
  void DeleteCodeFile();
  const std::filesystem::path& CodePath() const { return path_; }

  // Receives program words and bytes in object mode (second pass) instead of the image.
  void SetObjectStreams(OutputStreamer* streams) { objectStreams_ = streams; }
  void SetProcessorName(std::string_view name);  // first 8 characters

  // False for a store past the core's addresses (see PastAddressEnd).
  bool StoreWord(StoreContext& context, uint16_t word);
  bool StoreByte(StoreContext& context, uint8_t value);
  void StoreCodeByte(StoreContext& context, int value);

  // Closing steps, in this order, then ChainRangeDirectories.
  void FlushCodeBlocks();
  void WriteMemoryMapBlocks();
  void WriteRangeDirectory();
  void ChainRangeDirectories();

  // Makes another range's directory current (block 0 is the first range's),
  // and rebuilds the used-address map from its memory-map blocks.
  void LoadRangeDirectory(uint16_t block);
  void ReloadUsedMap();

  // The current directory, for the writers of the debug file's tables.
  CodBlock& Directory() { return directory_; }
  // Writes a table block at the next free block and returns its number.
  uint16_t AppendBlock(const CodBlock& block);
  uint16_t NextFreeBlock() const { return nextFree_; }

  // Directory blocks of the ranges, in ascending order of their high words.
  struct RangeEntry { uint16_t highWord; uint16_t directoryBlock; };
  const std::vector<RangeEntry>& Ranges() const { return ranges_; }

 private:
  static constexpr std::size_t kMaxRanges = 64;
  struct CacheEntry { int index; int buffer; };

  // True for a store of `bytes` whose last byte is past the core's addresses,
  // which is not made: Error[117] in pass 2, where the caller ends the pass;
  // pass 1 goes on from address 0, so that the labels after it keep
  // addresses in range.
  bool PastAddressEnd(StoreContext& context, uint32_t bytes);
  bool SwitchRange(uint16_t highWord);
  uint16_t DirectoryBlockOf(uint16_t highWord) const;

  MemoryMaps& maps_;
  DiagnosticReporter& reporter_;
  OutputStreamer* objectStreams_ = nullptr;
  CodBlockFile file_;
  std::filesystem::path path_;
  CodBlock directory_{};
  std::vector<RangeEntry> ranges_;
  uint16_t nextFree_ = 1;
  CodBlock buffers_[2]{};
  std::vector<CacheEntry> cache_;  // most recently used first, at most two
};

}  // namespace halvoren
