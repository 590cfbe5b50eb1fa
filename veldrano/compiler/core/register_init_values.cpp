/*
 * Looks names up among the device's symbols, writes configured bit values and adds a register's
 * bits into one number. A look-up leaves its result in the device's FoundRegister, and the cell
 * accessors and value readers work from that one shared place, so a value has to be read or
 * written before another look-up moves it. Each cell carries two values, BitValue and BitValue2,
 * and the Alt functions work on the second.
 */
#include "veldrano/compiler/core/register_init_values.h"

#include <string>

#include "veldrano/compiler/core/compiler_state.h"

namespace veldrano::compiler {
namespace {

// Adds each bit at its weight: with only bits 0 and 2 set to 1 the result is 1 + 4 = 5. A place
// outside the map gives 0, the same as a register whose bits are all 0.
int16_t ByteAt(const DeviceRecords& device, bool alt) {
  const FoundRegister& f = device.FoundRegister;
  if (!RegisterMap::InRange(f.Bank, f.Address)) return 0;
  int value = 0;
  for (int bit = 0; bit < kBitLimit; ++bit) {
    const RegisterMapCell& cell = device.RegisterMap(f.Bank, f.Address, bit);
    value += (1 << bit) * (alt ? cell.BitValue2 : cell.BitValue);
  }
  return static_cast<int16_t>(value);
}

// Checks no range, unlike ByteAt: FoundRegister must already name a valid cell.
RegisterMapCell& FoundCell(DeviceRecords& device) {
  const FoundRegister& f = device.FoundRegister;
  return device.RegisterMap(f.Bank, f.Address, f.Bit);
}

RegisterMapCell& FoundCell(Compiler& c) { return FoundCell(c.model.device); }

}  // namespace

bool SetBitValue(SymbolLookupContext& lookup, std::string_view name, int v) {
  if (!FindBitSymbol(lookup, name, "")) return false;
  FoundCell(lookup.device).BitValue = static_cast<int16_t>(v);
  return true;
}

bool HasRegister(Compiler& c, std::string_view name) {
  SymbolLookupContext lookup = c.Lookup();
  return FindRegisterSymbol(lookup, name);
}

bool HasRegisterBase(Compiler& c, std::string_view name) {
  SymbolLookupContext lookup = c.Lookup();
  return FindRegisterSymbolBase(lookup, name);
}

bool HasBit(Compiler& c, std::string_view name) {
  SymbolLookupContext lookup = c.Lookup();
  return FindBitSymbol(lookup, name, "");
}

// The reference is to the map's own cell, so an assignment through it changes the configured bit.
int16_t& FoundBitValue(Compiler& c) { return FoundCell(c).BitValue; }

bool SetBitValue(Compiler& c, std::string_view name, int v) {
  SymbolLookupContext lookup = c.Lookup();
  return SetBitValue(lookup, name, v);
}

bool SetRegisterBitValue(Compiler& c, std::string_view name, int v) {
  SymbolLookupContext lookup = c.Lookup();
  if (!FindRegisterBitSymbol(lookup, name)) return false;
  FoundCell(c).BitValue = static_cast<int16_t>(v);
  return true;
}

bool SetBitValueAlt(Compiler& c, std::string_view name, int v) {
  SymbolLookupContext lookup = c.Lookup();
  if (!FindBitSymbolBase(lookup, name)) return false;
  FoundCell(c).BitValue2 = static_cast<int16_t>(v);
  return true;
}

// A result of 0 can also come from a register whose bits are all 0; HasRegister tells the two
// cases apart.
int16_t RegisterValueByName(SymbolLookupContext& lookup, std::string_view name) {
  if (!FindRegisterSymbol(lookup, name)) return 0;
  return ByteAt(lookup.device, false);
}

int16_t RegisterValueByName(Compiler& c, std::string_view name) {
  SymbolLookupContext lookup = c.Lookup();
  return RegisterValueByName(lookup, name);
}

int16_t RegisterValue(Compiler& c) { return ByteAt(c.model.device, false); }
int16_t RegisterValueAlt(Compiler& c) { return ByteAt(c.model.device, true); }

void SetPullUpEnableBits(Compiler& c) {
  const int v = c.model.GeneralOptions[0];
  // Names that the device lacks are passed over, as SetBitValue then writes nothing, so one list
  // serves devices that name the bit differently.
  for (const char* name : {"RBPU", "NRBPU", "RAPU", "NOT_RBPU", "NOT_PPU", "GPPU", "NRGPU"}) SetBitValue(c, name, v);
  for (const char* name : {"GPPU", "NRGPU", "NOT_PPU", "NRBPU"}) SetBitValueAlt(c, name, v);
}

void SetWeakPullUpBits(SymbolLookupContext& lookup, const WeakPullUpTable& wpu) {
  // Row 0 also supplies the names without a port letter. The loops below add the letter: p = 1 and
  // n = 3 write wpu[1][3] to WPUB3.
  for (int n = 0; n < kBitLimit; ++n) SetBitValue(lookup, "WPU" + std::to_string(n), wpu[0][n]);
  for (int p = 0; p < kPortLimit; ++p)
    for (int n = 0; n < kBitLimit; ++n)
      SetBitValue(lookup, std::string("WPU") + static_cast<char>('A' + p) + std::to_string(n), wpu[p][n]);
}

void SetWeakPullUpBits(Compiler& c) {
  SymbolLookupContext lookup = c.Lookup();
  SetWeakPullUpBits(lookup, c.model.WeakPullUp);
}

}  // namespace veldrano::compiler
