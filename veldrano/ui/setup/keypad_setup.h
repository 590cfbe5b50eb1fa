#pragma once
// The rules of the keypad set-up window over KeypadSettings and the keypad's
// PinAssignment entries: which keys a line set enables, the wires of a key,
// the pin choices of the device, the key codes on filling and on typing.
// Qt-free; the keypad window shows the results.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veldrano {
struct ProjectModel;
struct KeypadSettings;
}  // namespace veldrano

namespace veldrano::setup {

inline constexpr int kKeypadLines = 8;      // 0..3 output (columns), 4..7 input (rows)
inline constexpr int kKeypadKeys = 16;      // key index 4 x row + column
inline constexpr int kNoKeyButton = 16;     // the "?" button
inline constexpr int kFirstKeypadPin = 4;   // PinAssignment entry of line 0
inline constexpr uint32_t kFocusWireColour = 0x80FF80;  // light green (BGR)

// The printed labels of keys 0..15 and of the "?" button.
extern const std::array<const char*, kKeypadKeys + 1> kKeyCaptions;

using KeypadLines = std::array<bool, kKeypadLines>;

// Key k is enabled while its column's and its row's lines are both on; the
// "?" button always.
bool KeyEnabled(const KeypadLines& lines, int key);

// The three wires of key k (0..15): its row line, its column's vertical and
// horizontal lines (indexes of the window's lines).
std::array<int, 3> KeyWires(int key);

// A key button gaining the focus: the wires to put back to the window-text
// colour (the previously focused key's, "0" while none was) and the wires to
// light; `focusKey` (KeypadFocusKey) becomes `key`.
struct FocusWires {
  std::vector<int> reset;
  std::vector<int> light;
};
FocusWires FocusKey(std::string& focusKey, int key);

// "GPIO,0".. then "PORTA,0".. "PORTQ,7": every named bit of the device's port
// registers, in that order.
std::vector<std::string> KeypadPinChoices(ProjectModel& model);

// When the keypad window is filled: an empty code takes the key's caption;
// gives the captions the keys show afterwards.
std::array<std::string, kKeypadKeys + 1> FillKeyCodes(KeypadSettings& keypad);

// A character typed on key button `key` (a Windows-1252 code): the key's new
// code, or nullopt when it is refused: "@", a double quote and control
// characters would break the project's KEYBOARD record.
std::optional<std::string> TypeKeyCode(KeypadSettings& keypad, int key, int code);

}  // namespace veldrano::setup
