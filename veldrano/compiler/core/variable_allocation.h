#pragma once
// Places the program's variables in the device's free RAM: first fit, banks
// rising, addresses rising inside each bank's free range. Bytes of one
// variable are contiguous inside one bank; BIT variables share holder bytes
// eight to a byte. Every placement is written into the register map,
// VariableSymbolList and (for bits) PinFunctionNameList.
#include <cstdint>
#include <span>
#include <string>

#include "veldrano/project/model/compiler_records.h"
#include "veldrano/project/device/device_records.h"

namespace veldrano::compiler {

struct Compiler;

// The type codes the DIM statement hands over.
enum class VariableType : int16_t {
  Bit = 0,
  Byte = 1,
  Word = 2,
  Long = 3,
  PortPin = 4,   // names a bit of a register or byte variable
  BitArray = 5,
};

// One place to try: cells of one CellKind, in banks 0..lastBank.
struct Placement {
  uint8_t kind = kCellOrdinary;
  int16_t lastBank = kBankLimit - 1;
};

// Places the run-time code asks for (context registers of the interrupt handler).
inline constexpr Placement kSharedRamPlace{kCellMirrorFirst, kBankLimit - 1};
inline constexpr Placement kAccessRamPlace{kCellAccessRam, kBankLimit - 1};
inline constexpr Placement kBank0Place{kCellOrdinary, 0};

// The orders the DIM statement tries: a single variable prefers RAM that every
// bank reaches, an array prefers banked RAM.
inline constexpr Placement kScalarPlaces[] = {kSharedRamPlace, kAccessRamPlace, {kCellOrdinary, kBankLimit - 1}};
inline constexpr Placement kArrayPlaces[] = {{kCellOrdinary, kBankLimit - 1}, kSharedRamPlace};

struct VariableDeclaration {
  std::string name;           // without "(bound)"
  VariableType type = VariableType::Byte;
  int32_t bound = 0;          // highest index; 0 for a single variable
  std::string portRegister;   // PortPin: the register or byte variable
  std::string portBit = "0";  // PortPin: its bit number as written
};

// True when the `length` bytes from `start` of `bank` are free, of CellKind
// `kind` and not above the bank's Last; a length of 0 or less gives true.
bool IsFreeRun(const DeviceRecords& device, int bank, int kind, int32_t length, int start);

// Names bytes start..start+n of `bank` (no free test: callers test first).
// Returns the number of bytes not written because they lay above the bank's
// Last, so 0 when all were written.
int16_t AllocateByteCell(DeviceRecords& device, int bank, int start, int32_t n, const std::string& name,
                         int32_t arrayLength);

// The same for the bytes start..start+last of a WORD or LONG variable or
// array (last = 2n + 1 or 3n + 1): every bit cell of each byte is named and
// flagged IsWord or IsLong.
int16_t AllocateWordCell(DeviceRecords& device, int bank, int start, int32_t last, const std::string& name,
                         int32_t arrayLength);
int16_t AllocateLongCell(DeviceRecords& device, int bank, int start, int32_t last, const std::string& name,
                         int32_t arrayLength);

// Places one declaration in the first of `places` that has room; true when
// placed, false when none had room (nothing was changed then). A port pin takes
// no RAM: it names a bit of its register wherever that lies. Example, the
// interrupt context of a device: {kSharedRamPlace, kAccessRamPlace, kBank0Place}.
bool PlaceVariable(Compiler& c, const VariableDeclaration& declaration, std::span<const Placement> places);

// For a declaration refused for want of room: one element of its type in the
// first of `places` with room, recorded with the declared bound, so that the
// look-ups know its name, kind and width. Such a program is not built. False
// when not even one element has room.
bool PlaceStandIn(Compiler& c, const VariableDeclaration& declaration, std::span<const Placement> places);

// Whether PlaceVariable would place the declaration, by the same scan and
// with nothing written; a port pin takes no RAM and always fits.
bool VariableFits(const DeviceRecords& device, const VariableDeclaration& declaration,
                  std::span<const Placement> places);

// The largest bound of an array of `type` (BYTE, WORD or LONG) that
// VariableFits takes in `places`; -1 when not even one element fits.
int32_t LargestFittingBound(const DeviceRecords& device, VariableType type, std::span<const Placement> places);

// The DIM statement's form: the declaration (a PortPin's empty bit taken as
// "0") in cells of CellKind `kind` in any bank.
bool AllocateVariable(Compiler& c, const VariableDeclaration& declaration, int kind);

}  // namespace veldrano::compiler
