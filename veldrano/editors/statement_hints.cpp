#include "veldrano/editors/statement_hints.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "veldrano/base/runtime_text.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::editors {

namespace {

constexpr int kFirstHint = 300;
constexpr int kLastHint = 399;
constexpr int kSoftwarePwmHint = 324;
constexpr int kCcpPwmHint = 325;

// The enhanced CCP forms share the hints of the plain ones.
constexpr std::array<std::string_view, 10> kEnhancedWords = {
    "epwm", "ecapture", "ecompare", "epwmon", "ecompareon", "ecaptureon", "epwmduty", "epwmoff", "ecompareoff",
    "ecaptureoff"};

// Words that also follow a device keyword (Glcd Print, HID Send, Usart Receive).
constexpr std::array<std::string_view, 17> kDeviceWords = {
    "read",   "locate",  "fill",   "startline", "setfont",   "print",  "printasc", "reverse", "line",
    "circle", "loadbmp", "rectangle", "h_line", "v_line", "loadfont", "send",     "receive"};

template <std::size_t N>
bool OneOf(const std::array<std::string_view, N>& list, const std::string& word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

}  // namespace

std::optional<int> StatementHint(const std::string& word, const std::string& line, bool hasCcp1Con) {
  std::string w = vb::LCase(word);
  if (OneOf(kEnhancedWords, w)) {
    w.erase(0, 1);
  } else if (OneOf(kDeviceWords, w)) {
    // The line up to the word, with the device keyword in front of it.
    const long at = vb::InStr(vb::LCase(line), w);
    w = vb::Trim(vb::Left(line, at + static_cast<long>(w.size())));
  }
  const std::string wanted = vb::UCase(w) + " ";
  for (int i = kFirstHint; i <= kLastHint; ++i) {
    if (!HasText(i)) continue;
    if (vb::UCase(LoadText(i).substr(0, wanted.size())) != wanted) continue;
    return i == kSoftwarePwmHint && hasCcp1Con ? kCcpPwmHint : i;
  }
  return std::nullopt;
}

}  // namespace veldrano::editors
