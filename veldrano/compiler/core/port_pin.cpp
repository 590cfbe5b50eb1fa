#include "veldrano/compiler/core/port_pin.h"

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/project/device/device_records.h"
#include "veldrano/project/device/register_names.h"

namespace veldrano::compiler {
namespace {

// The endings of a group of data lines.
struct GroupEnding {
  const char* bits;
  PinGroup group;
};
constexpr GroupEnding kGroupEndings[] = {
    {"0/7", PinGroup::Eight}, {"0/3", PinGroup::LowNibble}, {"4/7", PinGroup::HighNibble}};

std::optional<int> BitDigit(std::string_view text) {
  if (text.size() != 1 || text[0] < '0' || text[0] > '7') return std::nullopt;
  return text[0] - '0';
}

bool IsLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

// "PORTD4/7": a port register's name before the ending ("RB0/7" is no group).
std::optional<PinText> ReadGroup(std::string_view text) {
  if (text.size() < 4) return std::nullopt;
  const std::string_view ending = text.substr(text.size() - 3);
  const std::string_view port = text.substr(0, text.size() - 3);
  if (DirectionRegisterOf(port).empty()) return std::nullopt;
  for (const GroupEnding& e : kGroupEndings)
    if (ending == e.bits) return PinText{vb::UCase(std::string(port)), std::nullopt, e.group};
  return std::nullopt;
}

// "RB3" and "GP3", and a pin's longer name after them ("RB0/INT").
std::optional<PinText> ReadShortName(std::string_view text) {
  if (text.size() < 3) return std::nullopt;
  const std::string head = vb::UCase(std::string(text.substr(0, 2)));
  const std::optional<int> bit = BitDigit(text.substr(2, 1));
  if (!bit) return std::nullopt;
  if (head == "GP") return PinText{"GPIO", bit, std::nullopt};
  if (head[0] == 'R' && IsLetter(head[1])) return PinText{"PORT" + head.substr(1), bit, std::nullopt};
  return std::nullopt;
}

}  // namespace

bool IsPortRegisterName(const std::string& holder) {
  const std::string prefix = vb::UCase(vb::Left(holder, 4));
  return prefix == "PORT" || prefix == "GPIO";
}

bool IsDirectionRegisterName(const std::string& name) { return vb::UCase(vb::Left(name, 4)) == "TRIS"; }

std::string DirectionRegisterOf(std::string_view port) {
  const std::string upper = vb::UCase(std::string(port));
  if (upper == "GPIO") return "TRISIO";
  if (upper.size() == 5 && upper.rfind("PORT", 0) == 0 && IsLetter(upper[4])) return "TRIS" + upper.substr(4);
  if (upper.size() == 4 && upper.rfind("LAT", 0) == 0 && IsLetter(upper[3])) return "TRIS" + upper.substr(3);
  return {};
}

std::optional<int> PortIndexOf(std::string_view port) {
  const std::string tris = DirectionRegisterOf(port);
  if (tris.empty()) return std::nullopt;
  const int index = tris == "TRISIO" ? 0 : tris[4] - 'A';
  if (index >= kPortLimit) return std::nullopt;
  return index;
}

std::optional<PinText> ReadPinText(std::string_view whole) {
  const std::string trimmed = vb::Trim(std::string(whole));
  const std::string_view text = trimmed;
  if (text.empty() || vb::UCase(trimmed) == "NONE") return std::nullopt;
  if (text.find('/') != std::string_view::npos && text.find(',') == std::string_view::npos) {
    if (std::optional<PinText> group = ReadGroup(text)) return group;
    return ReadShortName(text);
  }
  std::size_t separator = text.find(',');
  if (separator == std::string_view::npos) separator = text.find(' ');
  if (separator == std::string_view::npos) {
    if (!DirectionRegisterOf(text).empty()) return PinText{vb::UCase(trimmed), std::nullopt, std::nullopt};
    return ReadShortName(text);
  }
  const std::optional<int> bit = BitDigit(text.substr(separator + 1));
  if (separator == 0 || !bit) return std::nullopt;
  return PinText{vb::UCase(std::string(text.substr(0, separator))), bit, std::nullopt};
}

std::string PinOperand(std::string_view text) {
  const std::optional<PinText> pin = ReadPinText(text);
  if (!pin || !pin->bit) return std::string(text);
  return pin->port + "," + std::to_string(*pin->bit);
}

std::optional<PortPin> ReadPortPin(Compiler& c, const std::string& text) {
  if (text.find(',') == std::string::npos) return std::nullopt;
  const std::optional<PinText> pin = ReadPinText(text);
  if (!pin || !pin->bit || !NamesRegister(c.model.device, pin->port)) return std::nullopt;
  return PortPin{PinOperand(text), pin->port, *pin->bit};
}

}  // namespace veldrano::compiler
