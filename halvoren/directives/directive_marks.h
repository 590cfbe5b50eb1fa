#pragma once
// Per-pass marks of the directives: the program location and open object
// section, the CBLOCK being filled, packed data bytes, configuration and ID
// words met, and the marks of the line's macro call or EXITM. Parts of the
// assembler's state record; the directive modules start them again at each
// pass start.
#include <cstdint>

namespace halvoren {

// The location counter and the open object section (section directives).
struct SectionCursor {
  std::uint32_t LocationCounter = 0;  // bytes on every core
  int CurrentSection = 0;
  int SectionFlags = 0;        // type bits of the open object section, 0 none
  bool SectionPacked = false;  // the open code section was opened by CODE_PACK
  // Pass 2 met Error[117]: code or a FILL or RES ran past the core's last
  // address, and the pass ends at this line.
  bool AddressEndPassed = false;
  // Either pass met the end of the core's addresses (pass 1 goes on from 0).
  bool AddressEndMet = false;
};

// Marks of the statement directives.
struct DirectiveMarks {
  bool MacroCallMark = false;
  bool ExitmMark = false;
  bool CblockOpen = false;
  bool FirstCblock = true;
  bool PackedBytes = false;
  bool ConfigSeen = false, ConfigCodeFollowed = false;
  bool IdlocSeen = false, IdlocCodeFollowed = false;
};

}  // namespace halvoren
