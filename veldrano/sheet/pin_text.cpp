#include "veldrano/sheet/pin_text.h"

#include "veldrano/base/runtime_text.h"

namespace veldrano::sheet {

std::optional<PinText> ReadPinText(std::string_view text) {
  std::string pin = vb::Trim(text);
  if (const std::size_t blank = pin.find(' '); blank != std::string::npos) pin.resize(blank);
  const std::size_t comma = pin.find(',');
  if (comma == std::string::npos || comma == 0) return std::nullopt;
  const double bit = vb::RoundHalfEven(vb::Val(pin.substr(comma + 1)));
  if (!(bit >= 0 && bit < kBitLimit)) return std::nullopt;
  return PinText{pin.substr(0, comma), static_cast<int>(bit)};
}

std::string ChosenSettingText(const ConfigBitTable& table, int word, int field) {
  if (!ConfigBitTable::InRange(word, field, 0)) return {};
  const int mark = table(word, field, 0).ConfigMark;
  if (!ConfigBitTable::InRange(word, field, mark)) return {};
  return table(word, field, mark).SettingText;
}

}  // namespace veldrano::sheet
