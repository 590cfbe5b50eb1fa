#pragma once
// The editors' shared settings tables: colour and font style of each display
// element and the view switches. Read from the editor settings files and
// edited by the options dialog; one set serves both editors.
#include <array>
#include <cstdint>

namespace veldrano {

// One display element: back colour and colour (red + 256 green + 65536 blue)
// and font style (0 normal, 1 bold, 2 italic, 3 bold + italic, 4 underline).
struct EditorColorEntry {
  int32_t bg = 0;
  int32_t fr = 0;
  int32_t fnt = 0;
  bool operator==(const EditorColorEntry&) const = default;
};

// Entries 0..17 are the display elements; 18 and 19 are never used.
inline constexpr int kEditorColorEntryCount = 18;
using EditorColorTable = std::array<EditorColorEntry, 20>;

// 0 off, 1 on.
struct EditorViewOptions {
  int16_t highlight = 0;
  int16_t linenumber = 0;
  int16_t leftmargin = 0;
  int16_t whitespace = 0;
  int16_t selbounds = 0;
  bool operator==(const EditorViewOptions&) const = default;
};

namespace detail {
constexpr int32_t Rgb(int red, int green, int blue) { return red + 256 * green + 65536 * blue; }
inline constexpr int32_t kWhite = Rgb(255, 255, 255);
}  // namespace detail

// The built-in scheme, in force until a settings file says otherwise; the
// installed settings files hold the same values.
constexpr EditorColorTable DefaultEditorColors() {
  using detail::Rgb;
  using detail::kWhite;
  return {{
      {Rgb(128, 192, 255), Rgb(0, 0, 128), 0},  // Bookmarks
      {kWhite, Rgb(0, 128, 0), 0},              // Comments
      {kWhite, Rgb(160, 160, 160), 0},          // Horizontal Divider Lines
      {kWhite, Rgb(160, 160, 160), 0},          // Vertical Divider Lines
      {kWhite, Rgb(255, 255, 128), 0},          // Highlighted Line
      {kWhite, Rgb(0, 0, 255), 0},              // Keywords
      {kWhite, Rgb(240, 240, 240), 0},          // Left Margin
      {Rgb(240, 240, 240), Rgb(128, 128, 128), 0},  // Line Numbers
      {kWhite, Rgb(128, 0, 128), 0},            // Numbers
      {kWhite, Rgb(176, 0, 0), 0},              // Operators
      {kWhite, Rgb(128, 0, 255), 0},            // Scope Keywords
      {kWhite, Rgb(136, 96, 0), 0},             // Strings
      {kWhite, Rgb(160, 64, 0), 0},             // Special Registers
      {kWhite, Rgb(0, 128, 128), 0},            // Work Registers
      {kWhite, Rgb(0, 96, 160), 0},             // Reservate Registers
      {kWhite, Rgb(0, 0, 0), 0},                // Tag Text
      {kWhite, Rgb(0, 0, 0), 0},                // Text
      {kWhite, kWhite, 0},                      // Window
      {},
      {},
  }};
}

inline constexpr EditorViewOptions kDefaultEditorViewOptions{1, 1, 1, 0, 0};

}  // namespace veldrano
