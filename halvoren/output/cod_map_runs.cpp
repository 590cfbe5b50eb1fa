/*
 * Steps through four-byte entries, 128 to a block, and loads the next memory-map block when one is
 * used up. The file given to Start is kept by pointer and must outlive the walk.
 */
#include "halvoren/output/cod_map_runs.h"

namespace halvoren {

void MapRunCursor::Start(CodBlockFile& file, const CodBlock& directory) {
  file_ = &file;
  firstBlock_ = GetWord(directory, cod::kMapFirst);
  lastBlock_ = GetWord(directory, cod::kMapLast);
  codeAtZero_ = GetWord(directory, cod::kCodeIndex) != 0;
  block_ = firstBlock_;
  entry_ = 0;
  end_ = firstBlock_ == 0 || lastBlock_ < firstBlock_;
  if (!end_) file_->Read(block_, buffer_);
}

bool MapRunCursor::Peek(uint32_t& first, uint32_t& last) {
  if (end_) return false;
  first = GetWord(buffer_, entry_ * 4u);
  last = GetWord(buffer_, entry_ * 4u + 2);
  bool loneByteAtZero = block_ == firstBlock_ && entry_ == 0 && first == 0 && codeAtZero_;
  // The end is remembered here, so a later Advance neither moves on nor reads another block.
  if (last == 0 && !loneByteAtZero) end_ = true;
  return !end_;
}

void MapRunCursor::Advance() {
  if (end_) return;
  if (++entry_ < cod::kMapEntries) return;
  entry_ = 0;
  if (block_ >= lastBlock_) {
    end_ = true;
    return;
  }
  file_->Read(++block_, buffer_);
}

}  // namespace halvoren
