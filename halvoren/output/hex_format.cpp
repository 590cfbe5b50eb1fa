#include "halvoren/output/hex_format.h"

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

}  // namespace halvoren
