#pragma once
// The USART terminal's port settings text ("9600,N,8,1": speed, parity
// letter, data bits, stop bits), the fragments its menus pass, and the
// failures a port reports (a number and a description).
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace veldrano::tools {

struct SerialFailure {
  int number = 0;
  std::string description;
};

// The text the port holds when the terminal loads.
inline constexpr const char* kDefaultSerialSettings = "9600,N,8,1";

// SetPort: fills the empty fields of `fragment` from `settings`, field by
// field; a fragment with fewer than four fields keeps the rest.
// ("9600,N,8,1", ",E,,") gives "9600,E,8,1".
std::string MergeSettings(std::string_view settings, std::string_view fragment);

enum class Parity { None, Even, Odd, Mark, Space };
enum class StopBits { One, Two };

struct SerialSettings {
  long speed = 9600;
  Parity parity = Parity::None;
  int dataBits = 8;
  StopBits stopBits = StopBits::One;
};

// Reads a settings text as a port on this system can take it; a text it
// cannot take (a malformed field, 4 data bits, 1.5 stop bits) gives the
// failure the port reports.
std::variant<SerialSettings, SerialFailure> ParseSettings(std::string_view text);

// One item of a settings menu: its caption and the fragment it passes.
struct SettingsItem {
  const char* caption;
  const char* fragment;
  bool checked;  // at load
};

// Menu items by index: speed 0..12, data bits 4..8 (stored from 0), parity
// 0..4, stop bits 0..2.
extern const std::array<SettingsItem, 13> kSpeedItems;
extern const std::array<SettingsItem, 5> kDataBitsItems;
inline constexpr int kFirstDataBitsIndex = 4;
extern const std::array<SettingsItem, 5> kParityItems;
extern const std::array<SettingsItem, 3> kStopBitsItems;

}  // namespace veldrano::tools
