#pragma once
// Walks the runs of used byte offsets that a range's memory-map blocks list.
// The list ends at the first entry whose last offset is 0 or after the range's
// last memory-map block. One exception keeps a lone byte at offset 0 readable:
// the very first entry {0, 0} is a run when the range has a code block at 0
// (a range with no used byte has no code block there).
#include <cstdint>

#include "halvoren/output/cod_block_file.h"

namespace halvoren {

class MapRunCursor {
 public:
  // Loads the first memory-map block of the range that `directory` describes.
  void Start(CodBlockFile& file, const CodBlock& directory);
  // Whether the range has memory-map blocks at all.
  bool HasBlocks() const { return firstBlock_ != 0; }
  // The run under the cursor; false at the end of the list.
  bool Peek(uint32_t& first, uint32_t& last);
  void Advance();

 private:
  CodBlockFile* file_ = nullptr;
  CodBlock buffer_{};
  uint16_t firstBlock_ = 0;
  uint16_t lastBlock_ = 0;
  uint16_t block_ = 0;
  int entry_ = 0;
  bool end_ = true;
  bool codeAtZero_ = false;
};

}  // namespace halvoren
