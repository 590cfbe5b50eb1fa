#pragma once
// The texts of the device view's register views: the grid of the data memory
// by bank (an address and a content column per bank), the list of the
// registers without a data-memory address, the bit popup of one register, and
// where that popup goes. Qt-free; reads the register map through a const
// reference, so no cell is made by a view.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "veldrano/project/device/device_records.h"

namespace veldrano {
struct SymbolLookupContext;
}

namespace veldrano::setup {

// Row 0 the headers ("Addr", "Bank b"), rows 1.. one per address; empty when
// BankCount is negative.
using TextGrid = std::vector<std::vector<std::string>>;

// The content cell of one location by its cell kind.
std::string RegisterCellText(const DeviceRecords& device, int bank, int address);

// The "File Registers" grid.
TextGrid BuildRegisterGrid(const DeviceRecords& device);

// The "Nonmemory-Mapped Registers" names, in address order and bank order
// within an address.
std::vector<std::string> NonMemoryMappedNames(const DeviceRecords& device);

// The bit popup: header row (the register's name, then "7".."0") and the
// rows "Bit Name", "Bit Access", the alias rows and "Value", each of nine
// cells.
using PopupRow = std::array<std::string, 9>;
struct BitPopup {
  PopupRow header;
  std::vector<PopupRow> rows;
};
// None when the text names no register.
std::optional<BitPopup> RegisterBits(SymbolLookupContext& lookup, std::string_view text, bool nonMemoryMapped);

// The popup's left edge for a click on column `column` whose cell starts at
// `cellLeft`, with the grid's column widths: at the cell while the columns
// from it to the last one are wider than the popup, else ending at the cell's
// right edge, or at 0 when it is wider than the columns up to that one.
int PopupLeft(int popupWidth, std::span<const int> columnWidths, int column, int cellLeft);

}  // namespace veldrano::setup
