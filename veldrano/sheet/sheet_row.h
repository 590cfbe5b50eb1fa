#pragma once
// One row of the sheet and the page of rows that a page branch builds.
#include <cstdint>
#include <string>
#include <vector>

namespace veldrano::sheet {

// Colours are OLE values &HBBGGRR; 0 stands for the grid's standard colour.
using OleColour = uint32_t;
inline constexpr OleColour kStandardColour = 0;
inline constexpr OleColour kGridLineColour = 0x808080;  // header rows' back colour
inline constexpr OleColour kHeaderTextColour = 0xFFFFFF;
inline constexpr OleColour kNoneValueColour = 0x0080FF;  // a Value of exactly "none"
inline constexpr OleColour kReadOnlyColour = 0xFFC0C0;   // computed read-only cells
inline constexpr OleColour kEditableValueColour = 0xC0FFFF;

// The editor keys that are not the key of a choice list.
inline constexpr const char* kTextEditor = "text";
inline constexpr const char* kSliderEditor = "slider";
inline constexpr const char* kButtonRow = "com";
inline constexpr const char* kSectionRow = "riga";

struct SheetRow {
  std::string name;         // also the key by which the store finds the setting
  std::string value;
  std::string description;
  std::string editorKey;    // "" read-only, "text", "slider", "com", "riga" or a list key
  std::string pageNumber;   // decimal text of the page that added the row
  OleColour nameBack = kStandardColour;
  OleColour valueBack = kStandardColour;
  OleColour fore = kStandardColour;  // text colour of the Name and Value cells
};

struct SheetPage {
  std::string pageKey;
  std::string caption;  // the window title
  int pageNumber = 0;   // the page's own number (its rows may carry others)
  std::vector<SheetRow> rows;

  // Row 1 of the grid (the first row after the header), if any.
  const SheetRow* FirstRow() const { return rows.empty() ? nullptr : &rows.front(); }
  // The picture of the page: the numeric value of the first row's page number
  // (0 for an empty page).
  int PictureNumber() const;
};

// Appends a row. A Value of exactly "none" gets the orange back colour.
void AddSheetRow(SheetPage& page, std::string name, std::string value, std::string description,
                 std::string editorKey, int pageNumber, OleColour nameBack = kStandardColour,
                 OleColour valueBack = kStandardColour, OleColour fore = kStandardColour);

// A page or section header: empty Name and key, grid-line back colour, white text.
void AddHeaderRow(SheetPage& page, std::string value, std::string description, int pageNumber);

// A number as the user's number format writes it: up to 15 significant
// digits, a point, and a "0" before it (0.2, not .2).
std::string DecimalText(double value);

// "True"/"False" for a flag: any non-zero value is true.
std::string TruthText(long flag);

}  // namespace veldrano::sheet
