#pragma once
// Byte values of device registers from their configured bits, and the bit
// setters by name that every start-up writer uses.
#include <cstdint>
#include <string_view>

#include "veldrano/project/device/symbol_lookup.h"
#include "veldrano/project/model/project_model.h"

namespace veldrano::compiler {

struct Compiler;

// Byte of the named register (0 when the name is no register); leaves
// FoundRegister on the register.
int16_t RegisterValueByName(Compiler& c, std::string_view name);
// Byte of the register at FoundRegister, from BitValue / BitValue2.
int16_t RegisterValue(Compiler& c);
int16_t RegisterValueAlt(Compiler& c);

// Pull-up enable bits from GeneralOptions(0); weak pull-up bits from WeakPullUp.
void SetPullUpEnableBits(Compiler& c);
void SetWeakPullUpBits(Compiler& c);

// The same over a look-up context, for callers outside a compile (the
// peripheral sheet).
int16_t RegisterValueByName(SymbolLookupContext& lookup, std::string_view name);
void SetWeakPullUpBits(SymbolLookupContext& lookup, const WeakPullUpTable& pullUps);
bool SetBitValue(SymbolLookupContext& lookup, std::string_view name, int v);

// The device has the register / the bit (FindRegisterSymbol / FindBitSymbol).
bool HasRegister(Compiler& c, std::string_view name);
bool HasRegisterBase(Compiler& c, std::string_view name);
bool HasBit(Compiler& c, std::string_view name);
// BitValue of the named bit := v when the device has it; true when it has.
bool SetBitValue(Compiler& c, std::string_view name, int v);
// The same for a register's own bit name only, never a pin function of that name.
bool SetRegisterBitValue(Compiler& c, std::string_view name, int v);
// BitValue2 of the bit named in the instruction-written form := v.
bool SetBitValueAlt(Compiler& c, std::string_view name, int v);
// The cell that FoundRegister names.
int16_t& FoundBitValue(Compiler& c);

}  // namespace veldrano::compiler
