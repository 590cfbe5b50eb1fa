#include "veldrano/ui/setup/register_map_rows.h"

#include <algorithm>
#include <numeric>

#include "veldrano/base/runtime_text.h"
#include "veldrano/project/device/symbol_lookup.h"

namespace veldrano::setup {

namespace {

constexpr const char* kAbsent = "-------------";

// The scanned banks and addresses, kept inside the map.
int LastBank(const DeviceRecords& device) { return std::min<int>(device.BankCount, kBankLimit - 1); }
int LastAddress(const DeviceRecords& device) { return std::clamp<int>(device.BankTopAddress, -1, kOffsetLimit - 1); }

std::string AccessText(uint8_t access) {
  static constexpr std::array<const char*, 4> kTexts = {"U", "R", "W", "RW"};
  return access < kTexts.size() ? kTexts[access] : "";
}

}  // namespace

std::string RegisterCellText(const DeviceRecords& device, int bank, int address) {
  if (!RegisterMap::InRange(bank, address)) return {};
  const RegisterMap& map = device.RegisterMap;
  const RegisterMapCell& cell = map(bank, address, 0);
  const std::string& name = cell.RegisterName;
  const std::string bankText = std::to_string(bank);
  switch (cell.CellKind) {
    case kCellOrdinary: {
      if (!name.empty()) return name;
      const BankRange& free = device.BankTable[static_cast<std::size_t>(bank)];
      return free.First <= address && address <= free.Last ? "GPR" + bankText : "";
    }
    case kCellMirrorFirst:
      return name.empty() ? "GPR" + bankText + " Mirror" : name;
    case kCellUnimplemented:
      return kAbsent;
    case kCellAccessRam:
      return name.empty() ? "Access Ram" : name;
    case kCellMirror:
      return name.empty() ? "Mirror" : name;
    default:
      return name;
  }
}

TextGrid BuildRegisterGrid(const DeviceRecords& device) {
  TextGrid grid;
  if (device.BankCount < 0) return grid;
  const int banks = LastBank(device) + 1;
  const int top = LastAddress(device);
  std::vector<std::string>& header = grid.emplace_back();
  for (int b = 0; b < banks; ++b) {
    header.push_back("Addr");
    header.push_back("Bank " + std::to_string(b));
  }
  for (int a = 0; a <= top; ++a) {
    std::vector<std::string>& row = grid.emplace_back();
    for (int b = 0; b < banks; ++b) {
      row.push_back(vb::Hex(static_cast<int64_t>(b) * (device.BankTopAddress + 1) + a));
      row.push_back(RegisterCellText(device, b, a));
    }
  }
  return grid;
}

std::vector<std::string> NonMemoryMappedNames(const DeviceRecords& device) {
  std::vector<std::string> names;
  if (device.BankCount < 0) return names;
  const RegisterMap& map = device.RegisterMap;
  for (int a = 0; a <= LastAddress(device); ++a) {
    for (int b = 0; b <= LastBank(device); ++b) {
      const std::string& name = map(b, a, 0).SecondName;
      if (!name.empty()) names.push_back(name);
    }
  }
  return names;
}

std::optional<BitPopup> RegisterBits(SymbolLookupContext& lookup, std::string_view text, bool nonMemoryMapped) {
  const bool found = nonMemoryMapped ? FindRegisterSymbolBase(lookup, text) : FindRegisterSymbol(lookup, text);
  const FoundRegister place = lookup.device.FoundRegister;
  if (!found || !RegisterMap::InRange(place.Bank, place.Address)) return std::nullopt;
  const RegisterMap& map = lookup.device.RegisterMap;
  auto bitCell = [&](int column) -> const RegisterMapCell& { return map(place.Bank, place.Address, 8 - column); };

  BitPopup popup;
  const RegisterMapCell& first = map(place.Bank, place.Address, 0);
  popup.header[0] = nonMemoryMapped ? first.SecondName : first.RegisterName;
  for (int column = 1; column <= 8; ++column) popup.header[column] = std::to_string(8 - column);

  PopupRow names{"Bit Name"}, access{"Bit Access"}, values{"Value"};
  for (int column = 1; column <= 8; ++column) {
    const RegisterMapCell& cell = bitCell(column);
    names[column] = nonMemoryMapped ? cell.BitText2 : cell.BitName;
    access[column] = AccessText(cell.BitAccess);
    values[column] = std::to_string(nonMemoryMapped ? cell.BitValue2 : cell.BitValue);
  }
  popup.rows.push_back(names);
  popup.rows.push_back(access);
  if (!nonMemoryMapped) {
    const PinFunctionTable& aliases = lookup.device.PinFunctionTable;
    for (int slot = 0; slot < kPinSlotLimit; ++slot) {
      PopupRow row{"Bit Name"};
      bool any = false;
      for (int column = 1; column <= 8; ++column) {
        row[column] = aliases.Get(place.Bank, place.Address, 8 - column, slot);
        any = any || !row[column].empty();
      }
      if (any) popup.rows.push_back(row);
    }
  }
  popup.rows.push_back(values);
  return popup;
}

int PopupLeft(int popupWidth, std::span<const int> columnWidths, int column, int cellLeft) {
  if (column < 0 || column >= static_cast<int>(columnWidths.size())) return cellLeft;
  const auto at = columnWidths.begin() + column;
  const int fromColumn = std::accumulate(at, columnWidths.end(), 0);
  const int upToColumn = std::accumulate(columnWidths.begin(), at + 1, 0);
  if (popupWidth < fromColumn) return cellLeft;
  if (popupWidth > upToColumn) return 0;
  return cellLeft + *at - popupWidth;
}

}  // namespace veldrano::setup
