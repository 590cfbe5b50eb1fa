#pragma once
// Where the listing stands in the source: the line number and address of the
// line being listed and the LIST F= format. A part of the assembler's state
// record; the listing writer starts it again at each pass start.
#include <cstdint>

namespace halvoren {

struct ListingCursor {
  std::int32_t ListingLineNumber = 0;
  std::uint32_t ListingAddress = 0;
  int FixedFormat = 1;
};

}  // namespace halvoren
