/*
 * Reads the four-field settings text into port parameters and combines it with the partial texts
 * of the menu items. An item's fragment fills just its own field, and MergeSettings takes the
 * others from the current text. Merging judges nothing: ",,4," merges like any other fragment, and
 * it is ParseSettings that refuses the result. The menu tables at the end hold those fragments.
 */
#include "veldrano/ui/tools/usart_terminal/serial_settings.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace veldrano::tools {

namespace {

constexpr int kInvalidValue = 380;

// The fields of a settings text, split at every comma.
std::vector<std::string_view> Fields(std::string_view text) {
  // The views point into the caller's text, which must outlive them. Empty fields are kept, so
  // ",,," gives four fields and an empty text gives one.
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) {
      fields.push_back(text.substr(start));
      return fields;
    }
    fields.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
}

SerialFailure Invalid(const std::string& what) { return {kInvalidValue, "Invalid property value: " + what}; }

struct ParityLetter {
  char letter;
  Parity parity;
};
constexpr std::array<ParityLetter, 5> kParityLetters = {
    {{'N', Parity::None}, {'E', Parity::Even}, {'O', Parity::Odd}, {'M', Parity::Mark}, {'S', Parity::Space}}};

bool AllDigits(std::string_view text) {
  // std::all_of is true for an empty range, so emptiness is tested separately.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string MergeSettings(std::string_view settings, std::string_view fragment) {
  std::string merged;
  std::size_t p = 0;  // in settings
  std::size_t q = 0;  // in fragment
  for (int k = 0; k < 4; ++k) {
    // Here a and b are the ends of the current field in each text: the next comma, or the text's
    // length. With "9600,N,8,1" and ",E,,", the first round has a == q == 0 and copies 9600; the
    // second has q = 1 and a = 2 and takes E; the last two find empty fields and copy 8 and 1.
    const std::size_t a = std::min(fragment.find(',', std::min(q, fragment.size())), fragment.size());
    const std::size_t b = std::min(settings.find(',', std::min(p, settings.size())), settings.size());
    // After a text's last field its position is one past the length. The maximum then makes the
    // field empty instead of letting the subtraction wrap, so the fragment "300" keeps the other
    // three fields.
    const std::size_t aa = std::max(a, q);
    const std::size_t bb = std::max(b, p);
    if (k > 0) merged += ',';
    if (aa == q) {
      // substr throws when the start lies beyond the end, which happens once settings has run out
      // of fields; the merged field is then empty.
      if (p < settings.size()) merged += settings.substr(p, bb - p);
    } else {
      merged += fragment.substr(q, aa - q);
    }
    p = bb + 1;
    q = aa + 1;
  }
  return merged;
}

std::variant<SerialSettings, SerialFailure> ParseSettings(std::string_view text) {
  const std::vector<std::string_view> fields = Fields(text);
  if (fields.size() != 4) return Invalid("\"" + std::string(text) + "\" is not speed,parity,data bits,stop bits");
  SerialSettings s;
  // The order matters: std::stol sees only one to nine digits, so it can neither throw nor
  // overflow. A speed of 0 is refused.
  if (!AllDigits(fields[0]) || fields[0].size() > 9 || std::stol(std::string(fields[0])) == 0) {
    return Invalid("speed \"" + std::string(fields[0]) + "\"");
  }
  s.speed = std::stol(std::string(fields[0]));
  const auto parity = std::find_if(kParityLetters.begin(), kParityLetters.end(), [&](const ParityLetter& p) {
    // The length is tested before the character is read, as the field may be empty. Lower-case
    // letters match too, because the table holds capitals.
    return fields[1].size() == 1 && std::toupper(static_cast<unsigned char>(fields[1][0])) == p.letter;
  });
  if (parity == kParityLetters.end()) return Invalid("parity \"" + std::string(fields[1]) + "\"");
  s.parity = parity->parity;
  // Tested ahead of the range check so that 4 gets its own message instead of the general one.
  if (fields[2] == "4") return SerialFailure{kInvalidValue, "4 data bits are not supported by the serial ports of this system"};
  if (fields[2].size() != 1 || fields[2][0] < '5' || fields[2][0] > '8') {
    return Invalid("data bits \"" + std::string(fields[2]) + "\"");
  }
  s.dataBits = fields[2][0] - '0';
  if (fields[3] == "1.5") return SerialFailure{kInvalidValue, "1.5 stop bits are not supported by the serial ports of this system"};
  if (fields[3] == "1") {
    s.stopBits = StopBits::One;
  } else if (fields[3] == "2") {
    s.stopBits = StopBits::Two;
  } else {
    return Invalid("stop bits \"" + std::string(fields[3]) + "\"");
  }
  return s;
}

// Captions may group digits with a comma, but fragments must not, since "1,200" would be split
// into two fields. The checked items of the four tables together match kDefaultSerialSettings.
const std::array<SettingsItem, 13> kSpeedItems = {{
    {"11&0", "110,,,", false},
    {"&300", "300,,,", false},
    {"&600", "600,,,", false},
    {"&1,200", "1200,,,", false},
    {"&2,400", "2400,,,", false},
    {"&9,600", "9600,,,", true},
    {"14,400", "14400,,,", false},
    {"19,200", "19200,,,", false},
    {"28,800", "28800,,,", false},
    {"3&8,400", "38400,,,", false},
    {"56,000", "56000,,,", false},
    {"128,000", "128000,,,", false},
    {"256,000", "256000,,,", false},
}};

// Menu index 4 is stored at position 0, so kFirstDataBitsIndex has to be subtracted before a
// lookup.
const std::array<SettingsItem, 5> kDataBitsItems = {{
    {"&4", ",,4,", false},
    {"&5", ",,5,", false},
    {"&6", ",,6,", false},
    {"&7", ",,7,", false},
    {"&8", ",,8,", true},
}};

// The order differs from the Parity enum: index 0 is Even here, while the enum starts with None.
// An index therefore cannot be cast to Parity.
const std::array<SettingsItem, 5> kParityItems = {{
    {"&Even", ",E,,", false},
    {"&Mark", ",M,,", false},
    {"&None", ",N,,", true},
    {"&Odd", ",O,,", false},
    {"&Space", ",S,,", false},
}};

// The 1.5 item can be merged, but ParseSettings answers it with a failure.
const std::array<SettingsItem, 3> kStopBitsItems = {{
    {"&1", ",,,1", true},
    {"1.&5", ",,,1.5", false},
    {"&2", ",,,2", false},
}};

}  // namespace veldrano::tools
