#pragma once
// Hex file format codes, their names (option /a, LIST R=... of the source) and
// default extensions.
#include <optional>
#include <string>
#include <string_view>

namespace halvoren {

inline constexpr int kHexInhx32 = 1;
inline constexpr int kHexInhx8m = 2;
inline constexpr int kHexInhx8s = 3;      // low bytes, first file (.HXL)
inline constexpr int kHexInhx8sHigh = 4;  // high bytes, second file (.HXH), set internally
inline constexpr int kHexInhx16 = 5;
inline constexpr int kHexS1 = 6;
inline constexpr int kHexAscii = 9;

// The code of a format name compared character for character ("INHX32",
// "INHX8M", "INTEL", "INHX8S", "INHX16", "S1", "ASCII"); nullopt for any other.
std::optional<int> HexFormatFromName(std::string_view name);

// ".HEX", ".HXL", ".HXH" or ".ASC".
std::string_view DefaultHexExtension(int format);

// Bytes of program memory one record may cover: 32 for INHX8S and ASCII, else 16.
int HexRecordSpan(int format);

// Upper-case hex, at least `digits` wide (wider when the value needs it).
void AppendHex(std::string& text, unsigned value, int digits);

}  // namespace halvoren
