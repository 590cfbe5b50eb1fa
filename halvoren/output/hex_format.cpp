/*
 * Looks up hex format codes by name, gives the default extension and record span for a code, and
 * prints the hex digits that records are built from, with a constant name table as the one shared
 * datum.
 */
#include "halvoren/output/hex_format.h"

#include <algorithm>
#include <array>

namespace halvoren {
namespace {

struct HexFormatName {
  std::string_view name;
  int code;
};

constexpr std::array<HexFormatName, 7> kNames{{
    {"INHX32", kHexInhx32},
    {"INHX8M", kHexInhx8m},
    {"INTEL", kHexInhx8m},
    {"INHX8S", kHexInhx8s},
    {"INHX16", kHexInhx16},
    {"S1", kHexS1},
    {"ASCII", kHexAscii},
}};

}  // namespace

std::optional<int> HexFormatFromName(std::string_view name) {
  for (const HexFormatName& entry : kNames)
    if (entry.name == name) return entry.code;
  return std::nullopt;
}

std::string_view DefaultHexExtension(int format) {
  switch (format) {
    case kHexInhx8s: return ".HXL";
    case kHexInhx8sHigh: return ".HXH";
    case kHexAscii: return ".ASC";
    default: return ".HEX";
  }
}

int HexRecordSpan(int format) {
  return format == kHexInhx8s || format == kHexInhx8sHigh || format == kHexAscii ? 32 : 16;
}

void AppendHex(std::string& text, unsigned value, int digits) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  int width = 1;
  while (width < 8 && (value >> (4 * width)) != 0) ++width;
  width = std::max(width, digits);
  // Digits beyond the eighth are printed as '0' directly, because shifting a 32-bit value by 32 or
  // more is undefined. 0x1F with 4 digits gives 001F.
  for (int i = width - 1; i >= 0; --i) text += i < 8 ? kHex[(value >> (4 * i)) & 0xF] : '0';
}

}  // namespace halvoren
