#pragma once
// Reads the program image back out of a closed symbolic-debug file: the ranges
// in the order of their directory chain, their code blocks, and the used bytes
// of a window (ClipToUsed), for the hex writer.
#include <cstdint>
#include <filesystem>

#include "halvoren/output/cod_block_file.h"
#include "halvoren/output/cod_map_runs.h"

namespace halvoren {

class CodImageReader {
 public:
  bool Open(const std::filesystem::path& path);
  void Close() { file_.Close(); }

  // Makes the range of a directory block current (block 0 is the first range).
  void StartRangeRead(uint16_t directoryBlock);
  const CodBlock& Directory() const { return directory_; }
  uint16_t HighWord() const { return GetWord(directory_, cod::kHighWord); }
  uint16_t NextRange() const { return GetWord(directory_, cod::kNextRange); }
  // Block number of code block k (0..127) of the current range; 0 = none.
  uint16_t CodeBlock(int k) const { return GetWord(directory_, cod::kCodeIndex + 2u * k); }
  void ReadCodeBlock(uint16_t block, CodBlock& buffer) { file_.Read(block, buffer); }

  // Within the window [base, base + span) and from `first` (0..span-1) on:
  // the used bytes of the next run as first..last, true when there are any;
  // else false with first = last = span - 1. Calls must move forward.
  bool ClipToUsed(uint32_t base, uint32_t span, uint32_t& first, uint32_t& last);

 private:
  CodBlockFile file_;
  CodBlock directory_{};
  MapRunCursor runs_;
};

}  // namespace halvoren
