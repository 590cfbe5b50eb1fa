#pragma once
// The listing's code digits of a word whose parts the linker fills in: the
// places a relocation leaves open are shown as "?".
#include <cstdint>
#include <string>

#include "halvoren/devices/core.h"
#include "halvoren/encode/reloc_kind.h"

namespace halvoren {

// `digits`: the word's four hexadecimal digits. `packed`: data bytes packed in
// pairs; `ownReloc` and `otherReloc`: the relocation marks of this byte and of
// the other byte of the pair (outside packing only `ownReloc` counts).
std::string FormatRelocatableWord(std::string digits, RelocKind relocKind, Core core, bool packed, bool ownReloc,
                                  bool otherReloc);

}  // namespace halvoren
