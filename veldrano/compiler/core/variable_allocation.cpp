/*
 * Finds room for a declaration in the register map and writes its names into the cells it takes.
 * The Find functions only read, and the Write functions rely on the spot found; FindSpot chooses
 * the search and PlaceAt pairs it with the write, so VariableFits can answer from the same scan. A
 * byte is free only while the RegisterName of its bit 0 cell is empty, so a write must name that
 * cell or the byte could be given out twice. A port pin skips the search and names a bit of an
 * existing register.
 */
#include "veldrano/compiler/core/port_pin.h"
#include "veldrano/compiler/core/variable_allocation.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/project/device/array_operand.h"
#include "veldrano/project/device/symbol_lookup.h"

namespace veldrano::compiler {
namespace {

// No run of bytes is longer than a bank; larger bounds never fit.
constexpr int32_t kBoundLimit = kOffsetLimit * 8;

// How far each type's scan reaches: the last bank and how many bytes before
// the bank's Last the last start address lies.
struct ScanLimits {
  int lastBank;
  int endBeforeLast;
};
constexpr ScanLimits kBitLimits{kBankLimit - 1, 0};  // BankCount in practice
// A BYTE or BYTE array is sought in banks 0 to 15 alone, WORD and LONG up to bank 30. LastBank
// cuts these limits further to suit the device and the place.
constexpr ScanLimits kByteLimits{15, 0};
constexpr ScanLimits kWordLimits{30, 1};
constexpr ScanLimits kLongLimits{30, 2};

struct Position {
  int bank = 0;
  int address = 0;
};

// The smallest bound wins: a type limit of 15 on a device with BankCount 3 gives 3. The scans
// include the bank returned, so BankCount serves here as the highest bank number. The last bound
// keeps BankTable indexes in range.
int LastBank(const DeviceRecords& d, int typeLimit, const Placement& place) {
  return std::min({typeLimit, static_cast<int>(d.BankCount), static_cast<int>(place.lastBank), kBankLimit - 1});
}

// AllocateVariable can pass any number as a kind; FindSpot uses this test to answer "no room" for
// the others before it scans.
bool UsableKind(int kind) { return kind == kCellOrdinary || kind == kCellMirrorFirst || kind == kCellAccessRam; }

// The range test comes first because the cell is fetched by reference. Only the bit 0 cell decides
// whether the whole byte is free.
bool FreeByte(const DeviceRecords& d, int bank, int address, int kind) {
  if (!RegisterMap::InRange(bank, address)) return false;
  const RegisterMapCell& cell = d.RegisterMap(bank, address, 0);
  return cell.RegisterName.empty() && cell.CellKind == kind;
}

// Banks 0..lastBank that have a free range, addresses First upwards; the
// first position the test accepts.
template <typename Test>
std::optional<Position> Scan(const DeviceRecords& d, int lastBank, int endBeforeLast, Test test) {
  for (int bank = 0; bank <= lastBank; ++bank) {
    const BankRange& range = d.BankTable[static_cast<std::size_t>(bank)];
    // Equal First and Last mean that the bank has no free range.
    if (range.First == range.Last) continue;
    // With First 32, Last 127 and endBeforeLast 2, the start addresses run from 32 to 125.
    for (int address = range.First; address <= range.Last - endBeforeLast; ++address) {
      if (test(bank, address)) return Position{bank, address};
    }
  }
  return std::nullopt;
}

// With BankTopAddress 127 a bank has 128 bytes, so bank 2, address 5 gives 261.
int32_t LinearAddress(const DeviceRecords& d, int bank, int address) {
  return (static_cast<int32_t>(d.BankTopAddress) + 1) * bank + address;
}

// An entry takes two lines, the place and then the name: x at bank 1, address 32 adds "1/32" and
// "x". Entries are only appended, so call this for places that are really taken.
void AddSymbol(DeviceRecords& d, const std::string& name, int bank, int address) {
  d.VariableSymbolList += std::to_string(bank) + "/" + std::to_string(address) + "\n" + name + "\n";
}

void AddPinName(DeviceRecords& d, const std::string& name) { d.PinFunctionNameList += name + "\n"; }

// Bit 0 of a byte placed here: its name, address and array marks.
void NameByte(DeviceRecords& d, int bank, int address, const std::string& name, int32_t arrayLength,
              bool isArray) {
  // Only the bit 0 cell is written here. AllocateWideCell names the other bits itself, because
  // WORD and LONG variables carry their name in each bit cell.
  RegisterMapCell& cell = d.RegisterMap(bank, address, 0);
  cell.RegisterName = name;
  cell.Address = LinearAddress(d, bank, address);
  cell.ArrayLength = static_cast<int16_t>(arrayLength);
  cell.ArrayFlag = isArray;
}

// A byte that the allocator made to hold BIT variables: bit 0 of such a byte
// carries the first BIT variable's number. A port pin named by DIM on bit 0
// of a byte variable marks that byte too, but it holds no BIT variables.
bool IsBitHolder(const RegisterMapCell& cell) {
  // PlacePortPin sets HoldsBitVariables too but leaves BitNumberText alone, so the text tells a
  // holder from a byte variable with a named bit. Ports and direction registers are ruled out by
  // name.
  if (!cell.HoldsBitVariables || cell.BitNumberText != "0") return false;
  return !IsPortRegisterName(cell.RegisterName) && !IsDirectionRegisterName(cell.RegisterName);
}

void NameBit(DeviceRecords& d, int bank, int address, int bit, const std::string& name) {
  RegisterMapCell& cell = d.RegisterMap(bank, address, bit);
  cell.BitName = name;
  // On bit 0 this text is half of what IsBitHolder looks for; without it a new holder would never
  // be joined by a second BIT.
  cell.BitNumberText = std::to_string(bit);
  AddSymbol(d, name, bank, address);
  AddPinName(d, name);
}

// Where one declaration goes in one place: its first byte and, for a BIT
// variable, the free bit of a holder byte it joins (-1: a new holder).
struct Spot {
  Position at;
  int bit = -1;
};

// Two passes: a holder with a free bit in any permitted bank wins over a free byte, even one in a
// lower bank. Only when no holder has room is a new byte taken.
std::optional<Spot> FindBitSpot(const DeviceRecords& d, const Placement& place) {
  const int lastBank = LastBank(d, kBitLimits.lastBank, place);
  const RegisterMap& map = d.RegisterMap;
  int freeBit = -1;
  std::optional<Position> holder = Scan(d, lastBank, 0, [&](int bank, int address) {
    const RegisterMapCell& cell = map(bank, address, 0);
    // The kind must match here as well, or a BIT could join a holder outside the RAM the place
    // asks for.
    if (cell.CellKind != place.kind || !IsBitHolder(cell)) return false;
    for (int bit = 0; bit < kBitLimit; ++bit) {
      if (map(bank, address, bit).BitName.empty()) {
        // The scan stops at the first position accepted, so freeBit belongs to the holder it
        // returns.
        freeBit = bit;
        return true;
      }
    }
    return false;
  });
  if (holder) return Spot{*holder, freeBit};
  holder = Scan(d, lastBank, 0, [&](int bank, int address) { return FreeByte(d, bank, address, place.kind); });
  if (!holder) return std::nullopt;
  return Spot{*holder, -1};
}

void WriteBit(DeviceRecords& d, const std::string& name, const Spot& spot) {
  if (spot.bit >= 0) {
    NameBit(d, spot.at.bank, spot.at.address, spot.bit, name);
    return;
  }
  // The counter keeps holder names distinct: at 4, the next holder is WREG5.
  ++d.WorkRegisterCounter;
  const std::string holderName = "WREG" + std::to_string(d.WorkRegisterCounter);
  NameByte(d, spot.at.bank, spot.at.address, holderName, 0, false);
  // NameByte does not set this mark. Together with the bit number that NameBit writes, it lets
  // later BIT variables find the holder and fill its remaining bits.
  d.RegisterMap(spot.at.bank, spot.at.address, 0).HoldsBitVariables = true;
  AddSymbol(d, holderName, spot.at.bank, spot.at.address);
  NameBit(d, spot.at.bank, spot.at.address, 0, name);
}

// All holder bytes of a BIT array side by side: element e is bit e mod 8 of
// holder e div 8.
int32_t BitArrayHolders(int32_t n) { return n / 8 + 1; }

std::optional<Position> FindBitArraySpot(const DeviceRecords& d, int32_t n, const Placement& place) {
  // Bound 12 means elements 0 to 12, so 12 / 8 + 1 = 2 holders; bound 7 needs one and bound 8
  // already needs two.
  const int32_t holders = BitArrayHolders(n);
  return Scan(d, LastBank(d, kBitLimits.lastBank, place), 0,
              [&](int bank, int address) { return IsFreeRun(d, bank, place.kind, holders, address); });
}

// ArrayLength is the holder count minus one, the byte count the register
// definitions list.
void WriteBitArray(DeviceRecords& d, const std::string& name, int32_t n, const Position& start) {
  const int32_t holders = BitArrayHolders(n);
  const std::string holderName = name + "_REG";
  for (int32_t h = 0; h < holders; ++h) {
    const int address = start.address + h;
    NameByte(d, start.bank, address, holderName, holders - 1, true);
    AddSymbol(d, holderName, start.bank, address);
    // The last holder is filled only as far as n: for n = 12 the second one takes elements 8 to 12
    // in bits 0 to 4. HoldsBitVariables is not set for these bytes, so FindBitSpot does not hand
    // the spare bits to BIT variables.
    for (int32_t e = h * 8; e <= std::min(n, h * 8 + 7); ++e) {
      d.RegisterMap(start.bank, address, e - h * 8).BitName = name;
      AddSymbol(d, name, start.bank, address);
    }
  }
  // The pin list gets the array's name once, while the symbol list has an entry per holder and per
  // element, 2 + 13 for n = 12.
  AddPinName(d, name);
}

// The first free byte of a bank is its only candidate.
std::optional<Position> FindByteSpot(const DeviceRecords& d, int32_t n, const Placement& place) {
  const int lastBank = LastBank(d, kByteLimits.lastBank, place);
  for (int bank = 0; bank <= lastBank; ++bank) {
    const BankRange& range = d.BankTable[static_cast<std::size_t>(bank)];
    if (range.First == range.Last) continue;
    for (int address = range.First; address <= range.Last; ++address) {
      if (!FreeByte(d, bank, address, place.kind)) continue;
      // Leaves the bank instead of trying a later start. If 32 and 33 are free and then 40
      // upwards, an array of four bytes goes to another bank, while the WORD, LONG and BIT array
      // searches would go on to 40.
      if (!IsFreeRun(d, bank, place.kind, n + 1, address)) break;
      return Position{bank, address};
    }
  }
  return std::nullopt;
}

// Bytes start..start+last of a WORD (width 2) or LONG (width 3) variable:
// every cell of every byte is named. Returns the bytes not written.
int16_t AllocateWideCell(DeviceRecords& d, int bank, int start, int32_t last, const std::string& name,
                         int32_t arrayLength, int width) {
  // For a bank outside the table nothing is written and the full count is returned: last 5 gives
  // 6, and a negative last gives 0.
  if (bank < 0 || bank >= kBankLimit) return static_cast<int16_t>(std::max(last + 1, 0));
  const int bankLast = d.BankTable[static_cast<std::size_t>(bank)].Last;
  int32_t written = 0;
  for (int32_t k = 0; k <= last; ++k) {
    const int address = start + static_cast<int>(k);
    // Stops at the first byte above the bank's Last; the bytes before it stay named, and the
    // caller learns of the shortfall only from the result.
    if (address > bankLast || !RegisterMap::InRange(bank, address)) break;
    NameByte(d, bank, address, name, arrayLength, arrayLength > 0);
    // Unlike a BYTE, each bit cell gets the name, the length and the width flag, so a look-up at
    // any bit sees the variable's width.
    for (int bit = 0; bit < kBitLimit; ++bit) {
      RegisterMapCell& cell = d.RegisterMap(bank, address, bit);
      cell.RegisterName = name;
      cell.ArrayLength = static_cast<int16_t>(arrayLength);
      (width == 2 ? cell.IsWord : cell.IsLong) = true;
    }
    AddSymbol(d, name, bank, address);
    ++written;
  }
  return static_cast<int16_t>(last + 1 - written);
}

std::optional<Position> FindWideSpot(const DeviceRecords& d, int32_t n, int width, const Placement& place) {
  const ScanLimits& limits = width == 2 ? kWordLimits : kLongLimits;
  // A LONG array of bound 1 has two elements of three bytes, 6 in all. endBeforeLast leaves room
  // for one element only; IsFreeRun checks the whole length.
  const int32_t bytes = width * (n + 1);
  return Scan(d, LastBank(d, limits.lastBank, place), limits.endBeforeLast,
              [&](int bank, int address) { return IsFreeRun(d, bank, place.kind, bytes, address); });
}

void WriteWide(DeviceRecords& d, FeatureUse& use, const std::string& name, int32_t n, int width,
               const Position& start) {
  const int32_t bytes = width * (n + 1);
  AddSymbol(d, name, start.bank, start.address);
  // FeatureUse records that WORD or LONG variables occur; the other types leave it untouched.
  if (width == 2) {
    AllocateWordCell(d, start.bank, start.address, bytes - 1, name, n);
    use.UsesWordVariables = true;
  } else {
    AllocateLongCell(d, start.bank, start.address, bytes - 1, name, n);
    use.UsesLongVariables = true;
  }
}

bool PlacePortPin(Compiler& c, const VariableDeclaration& v) {
  SymbolLookupContext lookup = c.Lookup();
  // A successful look-up leaves its place in device.FoundRegister, which is read below, so no
  // other look-up may come in between.
  if (!FindRegisterSymbol(lookup, v.portRegister)) return false;
  const std::optional<int64_t> bitValue = ReadLiteral(v.portBit).Number();
  // A bit that is no number, or is not below kBitLimit, refuses the declaration before anything is
  // written.
  if (!bitValue || *bitValue >= kBitLimit) return false;
  DeviceRecords& d = c.model.device;
  const int bank = d.FoundRegister.Bank;
  const int address = d.FoundRegister.Address;
  const int bit = static_cast<int>(*bitValue);
  if (!RegisterMap::InRange(bank, address, bit)) return false;
  RegisterMapCell& cell = d.RegisterMap(bank, address, bit);
  // A pin named before keeps that name beside the new one.
  if (!cell.BitName.empty() && !vb::SameText(cell.BitName, cell.DeviceBitName))
    cell.PinAliases.push_back(cell.BitName);
  // After two DIM names a and b on one pin, BitName is b and PinAliases holds a. The device's own
  // name needs no alias, since DeviceBitName still has it.
  cell.BitName = v.name;
  cell.HoldsBitVariables = true;
  AddSymbol(d, v.name, bank, address);
  AddPinName(d, v.name);
  return true;
}

// Where the declaration would go in `place`, nothing written; a port pin takes no RAM.
std::optional<Spot> FindSpot(const DeviceRecords& d, const VariableDeclaration& v, const Placement& place) {
  if (!UsableKind(place.kind)) return std::nullopt;
  // Wraps a byte position as a Spot whose bit stays -1, as only a single BIT can join an existing
  // byte.
  const auto at = [](std::optional<Position> p) { return p ? std::optional<Spot>(Spot{*p}) : std::nullopt; };
  switch (v.type) {
    case VariableType::Bit:
      return FindBitSpot(d, place);
    case VariableType::BitArray:
      // A BIT array needs a bound of at least 1; with 0 it finds no spot at all.
      return v.bound >= 1 ? at(FindBitArraySpot(d, v.bound, place)) : std::nullopt;
    case VariableType::Byte:
      return at(FindByteSpot(d, v.bound, place));
    case VariableType::Word:
      return at(FindWideSpot(d, v.bound, 2, place));
    case VariableType::Long:
      return at(FindWideSpot(d, v.bound, 3, place));
    case VariableType::PortPin:
      return std::nullopt;
  }
  return std::nullopt;
}

bool PlaceAt(Compiler& c, const VariableDeclaration& v, const Placement& place) {
  // An empty name would leave RegisterName empty, and the byte would still count as free.
  if (v.name.empty()) return false;
  // The search is complete before the first write, so a refusal leaves the map and lists as they
  // were.
  const std::optional<Spot> spot = FindSpot(c.model.device, v, place);
  if (!spot) return false;
  DeviceRecords& d = c.model.device;
  switch (v.type) {
    case VariableType::Bit:
      WriteBit(d, v.name, *spot);
      break;
    case VariableType::BitArray:
      WriteBitArray(d, v.name, v.bound, spot->at);
      break;
    case VariableType::Byte:
      // The bound is both the last byte offset and the array length: bound 5 names six bytes, each
      // with ArrayLength 5.
      AllocateByteCell(d, spot->at.bank, spot->at.address, v.bound, v.name, v.bound);
      break;
    case VariableType::Word:
      WriteWide(d, c.records.FeatureUse, v.name, v.bound, 2, spot->at);
      break;
    case VariableType::Long:
      WriteWide(d, c.records.FeatureUse, v.name, v.bound, 3, spot->at);
      break;
    case VariableType::PortPin:
      return false;
  }
  return true;
}

// VariableFits and PlaceVariable test this first, so their searches get neither a negative bound
// nor one above kBoundLimit.
bool BoundTaken(const VariableDeclaration& v) { return v.bound >= 0 && v.bound <= kBoundLimit; }

}  // namespace

bool IsFreeRun(const DeviceRecords& d, int bank, int kind, int32_t length, int start) {
  if (length <= 0) return true;
  if (bank < 0 || bank >= kBankLimit || start < 0) return false;
  // The sum is made in 64 bits so that a large length cannot overflow. Start 120 with length 8
  // ends at 127, which still fits a bank whose Last is 127. The bank's First is not tested; the
  // scans supply starts from there.
  const int64_t end = static_cast<int64_t>(start) + length - 1;
  if (end > d.BankTable[static_cast<std::size_t>(bank)].Last || end >= kOffsetLimit) return false;
  for (int address = start; address <= end; ++address) {
    if (!FreeByte(d, bank, address, kind)) return false;
  }
  return true;
}

int16_t AllocateByteCell(DeviceRecords& d, int bank, int start, int32_t n, const std::string& name,
                         int32_t arrayLength) {
  if (bank < 0 || bank >= kBankLimit) return static_cast<int16_t>(std::max(n + 1, 0));
  const int last = d.BankTable[static_cast<std::size_t>(bank)].Last;
  int32_t written = 0;
  for (int32_t k = 0; k <= n; ++k) {
    const int address = start + static_cast<int>(k);
    if (address > last || !RegisterMap::InRange(bank, address)) break;
    // The array mark follows n, while arrayLength is stored as given, so a run of one byte is
    // never marked as an array.
    NameByte(d, bank, address, name, arrayLength, n > 0);
    AddSymbol(d, name, bank, address);
    ++written;
  }
  // With n = 9 and room for 8 bytes, the result is 2.
  return static_cast<int16_t>(n + 1 - written);
}

int16_t AllocateWordCell(DeviceRecords& d, int bank, int start, int32_t last, const std::string& name,
                         int32_t arrayLength) {
  return AllocateWideCell(d, bank, start, last, name, arrayLength, 2);
}

int16_t AllocateLongCell(DeviceRecords& d, int bank, int start, int32_t last, const std::string& name,
                         int32_t arrayLength) {
  return AllocateWideCell(d, bank, start, last, name, arrayLength, 3);
}

bool VariableFits(const DeviceRecords& device, const VariableDeclaration& declaration,
                  std::span<const Placement> places) {
  if (!BoundTaken(declaration)) return false;
  // The register and bit are not looked at, so PlaceVariable can still refuse a port pin that this
  // accepts.
  if (declaration.type == VariableType::PortPin) return true;
  return std::any_of(places.begin(), places.end(),
                     [&](const Placement& place) { return FindSpot(device, declaration, place).has_value(); });
}

// A smaller array fits wherever a larger one does, so the search halves.
int32_t LargestFittingBound(const DeviceRecords& device, VariableType type, std::span<const Placement> places) {
  const auto fits = [&](int32_t bound) { return VariableFits(device, {"probe", type, bound}, places); };
  if (!fits(0)) return -1;
  int32_t low = 0;  // fits
  // One above what BoundTaken accepts, so it is known not to fit without a scan.
  int32_t high = kBoundLimit + 1;  // does not
  // low always fits and high never does, and the loop ends when they are neighbours. With 96 free
  // bytes in one run as the best place, the result is 95 for BYTE, 47 for WORD and 31 for LONG.
  while (high - low > 1) {
    const int32_t middle = low + (high - low) / 2;
    (fits(middle) ? low : high) = middle;
  }
  return low;
}

bool PlaceVariable(Compiler& c, const VariableDeclaration& declaration, std::span<const Placement> places) {
  if (!BoundTaken(declaration)) return false;
  if (declaration.type == VariableType::PortPin) return PlacePortPin(c, declaration);
  // The order of places is the order of preference. A place that fails has written nothing, so the
  // next one starts from the same map.
  for (const Placement& place : places) {
    if (PlaceAt(c, declaration, place)) return true;
  }
  return false;
}

bool PlaceStandIn(Compiler& c, const VariableDeclaration& declaration, std::span<const Placement> places) {
  const bool bits = declaration.type == VariableType::BitArray;
  VariableDeclaration one = declaration;
  // FindSpot refuses a BIT array of bound 0, so its smallest form has bound 1, which still needs
  // just one holder.
  one.bound = bits ? 1 : 0;
  constexpr int32_t kLargest = std::numeric_limits<int16_t>::max();
  // ArrayLength is a 16-bit field: a declared bound of 40000 is recorded as 32767, and a negative
  // one as 0.
  const int32_t bound = std::clamp<int32_t>(declaration.bound, 0, kLargest);
  DeviceRecords& d = c.model.device;
  for (const Placement& place : places) {
    // PlaceAt reports only success, so the spot is sought here first. Nothing is written between
    // the two searches, and both therefore give the same place.
    const std::optional<Spot> spot = FindSpot(d, one, place);
    if (!spot || !PlaceAt(c, one, place)) continue;
    RegisterMapCell& first = d.RegisterMap(spot->at.bank, spot->at.address, 0);
    // Only the first byte gets the declared size. A BIT array records holders minus one: bound 100
    // gives 13 holders and the value 12.
    first.ArrayLength = static_cast<int16_t>(bits ? BitArrayHolders(bound) - 1 : bound);
    first.ArrayFlag = first.ArrayFlag || bound > 0;
    return true;
  }
  return false;
}

bool AllocateVariable(Compiler& c, const VariableDeclaration& declared, int kind) {
  VariableDeclaration declaration = declared;
  if (declaration.type == VariableType::PortPin && declaration.portBit.empty()) declaration.portBit = "0";
  // Clamping keeps an out-of-range kind from wrapping to another one: 300 becomes 255, where a
  // plain cast would give 44.
  const Placement place{static_cast<uint8_t>(std::clamp(kind, 0, 255)), kBankLimit - 1};
  return PlaceVariable(c, declaration, std::span<const Placement>(&place, 1));
}

}  // namespace veldrano::compiler
