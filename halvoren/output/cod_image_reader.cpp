/*
 * Makes one range current through its directory block, then moves a cursor over its used runs and
 * clips them to windows of byte offsets.
 */
#include "halvoren/output/cod_image_reader.h"

#include <algorithm>

namespace halvoren {

bool CodImageReader::Open(const std::filesystem::path& path) { return file_.OpenForReading(path); }

void CodImageReader::StartRangeRead(uint16_t directoryBlock) {
  file_.Read(directoryBlock, directory_);
  runs_.Start(file_, directory_);
}

// With base 0x200, span 0x100 and `first` 0x10, a run 0x1F0..0x220 gives 0x10..0x20. A range
// without memory-map blocks counts the whole window as used.
bool CodImageReader::ClipToUsed(uint32_t base, uint32_t span, uint32_t& first, uint32_t& last) {
  if (!runs_.HasBlocks()) {
    first = 0;
    last = span - 1;
    return true;
  }
  uint32_t runFirst = 0;
  uint32_t runLast = 0;
  while (runs_.Peek(runFirst, runLast) && runLast < base + first) runs_.Advance();
  if (!runs_.Peek(runFirst, runLast) || runFirst > base + span - 1) {
    first = last = span - 1;
    return false;
  }
  if (runFirst > base + first) first = runFirst - base;
  last = std::min(runLast - base, span - 1);
  return true;
}

}  // namespace halvoren
