/*
 * Reads and sets the values of device registers, bit by bit, in the register map. A lookup by name
 * leaves its hit in FoundRegister and the value functions work on that place, so a successful
 * lookup must come first, with no other lookup in between. Setting a bit that the device lacks
 * changes no value.
 */
#include "veldrano/compiler/skeleton/register_init_values.h"

#include <string>

#include "veldrano/compiler/core/compiler_state.h"

namespace veldrano::compiler {
namespace {

int16_t ByteAt(Compiler& c, bool alt) {
  const FoundRegister& f = c.model.device.FoundRegister;
  // A place outside the map reads as 0, just like a register whose bits are all 0.
  if (!RegisterMap::InRange(f.Bank, f.Address)) return 0;
  int value = 0;
  for (int bit = 0; bit < kBitLimit; ++bit) {
    const RegisterMapCell& cell = c.model.device.RegisterMap(f.Bank, f.Address, bit);
    // Bit n weighs 2 to the power n: with bits 0 and 5 at 1 the byte is 1 + 32 = 33.
    value += (1 << bit) * (alt ? cell.BitValue2 : cell.BitValue);
  }
  return static_cast<int16_t>(value);
}

// There is no range check here, so call it only after a lookup that succeeded.
RegisterMapCell& FoundCell(Compiler& c) {
  const FoundRegister& f = c.model.device.FoundRegister;
  return c.model.device.RegisterMap(f.Bank, f.Address, f.Bit);
}

}  // namespace

bool HasRegister(Compiler& c, std::string_view name) {
  SymbolLookupContext lookup = c.Lookup();
  // The lookup reports a hit as -1, hence the comparison.
  return FindRegisterSymbol(lookup, name) == -1;
}

bool HasRegisterBase(Compiler& c, std::string_view name) {
  SymbolLookupContext lookup = c.Lookup();
  return FindRegisterSymbolBase(lookup, name) == -1;
}

bool HasBit(Compiler& c, std::string_view name) {
  SymbolLookupContext lookup = c.Lookup();
  return FindBitSymbol(lookup, name, "") == -1;
}

int16_t& FoundBitValue(Compiler& c) { return FoundCell(c).BitValue; }

bool SetBitValue(Compiler& c, std::string_view name, int v) {
  if (!HasBit(c, name)) return false;
  FoundCell(c).BitValue = static_cast<int16_t>(v);
  return true;
}

bool SetBitValueAlt(Compiler& c, std::string_view name, int v) {
  SymbolLookupContext lookup = c.Lookup();
  if (FindBitSymbolBase(lookup, name) != -1) return false;
  FoundCell(c).BitValue2 = static_cast<int16_t>(v);
  return true;
}

// A missing name gives 0 too; a caller that must tell it from a register holding 0 has to ask
// HasRegister.
int16_t RegisterValueByName(Compiler& c, std::string_view name) {
  if (!HasRegister(c, name)) return 0;
  return RegisterValue(c);
}

int16_t RegisterValue(Compiler& c) { return ByteAt(c, false); }
int16_t RegisterValueAlt(Compiler& c) { return ByteAt(c, true); }

void SetPullUpEnableBits(Compiler& c) {
  const int v = c.model.GeneralOptions[0];
  // The bit goes by different names on different devices, so each one is tried and those not found
  // are passed over.
  for (const char* name : {"RBPU", "NRBPU", "RAPU", "NOT_RBPU", "NOT_PPU", "GPPU", "NRGPU"}) SetBitValue(c, name, v);
  for (const char* name : {"GPPU", "NRGPU", "NOT_PPU", "NRBPU"}) SetBitValueAlt(c, name, v);
}

void SetWeakPullUpBits(Compiler& c) {
  const WeakPullUpTable& wpu = c.model.WeakPullUp;
  // The names without a port letter take row 0, the same row as WPUA0 to WPUA7. In the loop below
  // wpu[1][3] goes to WPUB3.
  for (int n = 0; n < kBitLimit; ++n) SetBitValue(c, "WPU" + std::to_string(n), wpu[0][n]);
  for (int p = 0; p < kPortLimit; ++p)
    for (int n = 0; n < kBitLimit; ++n)
      SetBitValue(c, std::string("WPU") + static_cast<char>('A' + p) + std::to_string(n), wpu[p][n]);
}

}  // namespace veldrano::compiler
