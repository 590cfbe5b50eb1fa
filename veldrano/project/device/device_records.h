#pragma once
// The device model of the selected processor: register map, further bit and
// pin names, symbol lists, configuration words and the derived constants that
// the loader fills and the compiler and windows read.
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "veldrano/project/device/sparse_cells.h"

namespace veldrano {

inline constexpr int kBankLimit = 31;        // banks 0..30
inline constexpr int kOffsetLimit = 256;     // offsets 0..255
inline constexpr int kBitLimit = 8;          // bits 0..7
inline constexpr int kPinSlotLimit = 6;      // further names per bit, 0..5
inline constexpr int kMirrorSlotLimit = 17;  // mirror partners per address, 0..16
inline constexpr int kConfigWordLimit = 21;  // configuration words 0..20
inline constexpr int kConfigFieldLimit = 17; // fields 0..16
inline constexpr int kConfigSettingLimit = 17;  // settings 0..16
inline constexpr int kPortLimit = 17;        // ports A..Q

// Role of an address (kept in the bit-0 cell).
enum CellKindCode : uint8_t {
  kCellOrdinary = 0,
  kCellMirrorFirst = 1,
  kCellUnimplemented = 2,
  kCellAccessRam = 3,
  kCellMirror = 4,
};

// How a bit can be used.
enum BitAccessCode : uint8_t {
  kBitUnimplemented = 0,
  kBitReadOnly = 1,
  kBitWriteOnly = 2,
  kBitReadWrite = 3,
};

struct RegisterMapCell {
  std::string RegisterName;   // bit 0 and each listed bit
  std::string SecondName;     // non-memory-mapped register at this address
  int32_t Address = 0;        // bit 0: full address
  std::string BitNumberText;  // BIT variable's bit number
  bool HoldsBitVariables = false;
  std::string BitName;
  std::string DeviceBitName;  // BitName as the device gives it; a pin named by DIM keeps it
  std::vector<std::string> PinAliases;  // the earlier DIM names of a pin that DIM named again
  std::string BitText2;       // bit name of the non-memory-mapped register
  bool IsWord = false;
  bool IsLong = false;
  bool BitDefined = false;
  int16_t BitValue = 0;
  uint8_t BitAccess = 0;      // BitAccessCode
  int16_t BitValue2 = 0;
  uint8_t CellKind = 0;       // CellKindCode, bit 0 only
  std::array<int32_t, kMirrorSlotLimit> MirrorSlots{};
  int16_t ArrayLength = 0;
  bool ArrayFlag = false;
};

// RegisterMap(bank 0..30, offset 0..255, bit 0..7). Stored sparsely: a cell
// exists once it is written through the non-const access; the const access
// reads a missing cell as an empty one. References stay valid until Clear.
class RegisterMap {
 public:
  static bool InRange(int bank, int offset, int bit = 0) {
    return bank >= 0 && bank < kBankLimit && offset >= 0 && offset < kOffsetLimit && bit >= 0 &&
           bit < kBitLimit;
  }
  // Callers keep the indices in range (InRange); an index outside is not checked.
  RegisterMapCell& operator()(int bank, int offset, int bit) { return cells_.At(Index(bank, offset, bit)); }
  const RegisterMapCell& operator()(int bank, int offset, int bit) const {
    return cells_.At(Index(bank, offset, bit));
  }
  void Clear() { cells_.Clear(); }
  // How many cells exist.
  std::size_t CellCount() const { return cells_.CellCount(); }

 private:
  static constexpr std::size_t kCellCount = static_cast<std::size_t>(kBankLimit) * kOffsetLimit * kBitLimit;
  static std::size_t Index(int bank, int offset, int bit) {
    return (static_cast<std::size_t>(bank) * kOffsetLimit + static_cast<std::size_t>(offset)) * kBitLimit +
           static_cast<std::size_t>(bit);
  }
  SparseCells<RegisterMapCell> cells_{kCellCount};
};

// PinFunctionTable(bank, offset, bit, slot 0..5): further names of a bit; "" and
// "-" mark a free slot. Stored sparsely, in scan order (bank, offset, bit).
class PinFunctionTable {
 public:
  using Slots = std::array<std::string, kPinSlotLimit>;

  static uint32_t Key(int bank, int offset, int bit) {
    return (static_cast<uint32_t>(bank) * kOffsetLimit + static_cast<uint32_t>(offset)) * kBitLimit +
           static_cast<uint32_t>(bit);
  }
  const std::string& Get(int bank, int offset, int bit, int slot) const;
  void Set(int bank, int offset, int bit, int slot, const std::string& name);
  // Slots of one bit, or nullptr when none was ever set.
  const Slots* Find(int bank, int offset, int bit) const;
  const std::map<uint32_t, Slots>& Entries() const { return entries_; }
  void Clear() { entries_.clear(); }

 private:
  std::map<uint32_t, Slots> entries_;
};

struct ConfigBitCell {
  std::string WordName;     // (word, 0, 0)
  std::string WordValue;    // (word, 0, 0)
  std::string FieldName;    // (word, field, 0)
  std::string FieldText;    // (word, field, 0)
  std::string SettingText;  // (word, field, setting)
  std::string SettingName;  // (word, field, setting)
  std::string ConfigVal;    // (word, field, 0): the project's choice
  int16_t ConfigMark = 0;   // (word, field, 0)
};

// ConfigBitTable(word 0..20, field 0..16, setting 0..16), stored sparsely.
class ConfigBitTable {
 public:
  static bool InRange(int word, int field, int setting) {
    return word >= 0 && word < kConfigWordLimit && field >= 0 && field < kConfigFieldLimit &&
           setting >= 0 && setting < kConfigSettingLimit;
  }
  ConfigBitCell& operator()(int word, int field, int setting) { return cells_.At(Index(word, field, setting)); }
  const ConfigBitCell& operator()(int word, int field, int setting) const {
    return cells_.At(Index(word, field, setting));
  }
  void Clear() { cells_.Clear(); }

 private:
  static constexpr std::size_t kCellCount =
      static_cast<std::size_t>(kConfigWordLimit) * kConfigFieldLimit * kConfigSettingLimit;
  static std::size_t Index(int word, int field, int setting) {
    return (static_cast<std::size_t>(word) * kConfigFieldLimit + static_cast<std::size_t>(field)) *
               kConfigSettingLimit +
           static_cast<std::size_t>(setting);
  }
  SparseCells<ConfigBitCell> cells_{kCellCount};
};

struct FoundRegister {
  int16_t Bank = 0;
  int16_t Address = 0;
  int16_t Bit = 0;
};

struct BankRange {
  int16_t First = 0;
  int16_t Last = 0;
};
using BankTable = std::array<BankRange, kBankLimit>;

// Hexadecimal texts without prefix.
struct VectorOrigins {
  std::string OrgStart;
  std::string OrgHigh;
  std::string OrgLow;
};

struct DeviceFeatureFlags {
  bool HasUsart = false;
  bool HasCcp1 = false;
  bool HasAdc = false;
  bool HasTimer0 = false;
  bool HasTimer1 = false;
  bool HasTimer2 = false;
  bool HasTimer3 = false;
  bool HasTimer4 = false;
};

// PinDirection(port 0..16, bit 0..7): 1 = input, 0 = output.
using PinDirectionTable = std::array<std::array<int16_t, kBitLimit>, kPortLimit>;

// The text of a symbol list. Appends keep its stamp; any other change takes a
// new one, so a look-up copy made under the same stamp only lacks the tail.
class SymbolListText {
 public:
  SymbolListText() = default;
  SymbolListText(const char* text) : text_(text) {}
  SymbolListText(std::string text) : text_(std::move(text)) {}
  SymbolListText(const SymbolListText&) = default;
  SymbolListText(SymbolListText&&) = default;
  SymbolListText& operator=(const SymbolListText& other) { return Rewrite(other.text_); }
  SymbolListText& operator=(SymbolListText&& other) { return Rewrite(std::move(other.text_)); }
  SymbolListText& operator=(std::string text) { return Rewrite(std::move(text)); }
  SymbolListText& operator=(const char* text) { return Rewrite(text); }
  SymbolListText& operator+=(std::string_view tail) {
    text_ += tail;
    return *this;
  }

  const std::string& str() const { return text_; }
  operator const std::string&() const { return text_; }
  bool empty() const { return text_.empty(); }
  std::size_t size() const { return text_.size(); }
  std::uint64_t stamp() const { return stamp_; }
  friend bool operator==(const SymbolListText& list, std::string_view text) { return list.text_ == text; }

 private:
  static std::uint64_t NextStamp();
  SymbolListText& Rewrite(std::string text) {
    text_ = std::move(text);
    stamp_ = NextStamp();
    return *this;
  }

  std::string text_ = "\n";
  std::uint64_t stamp_ = NextStamp();
};

// An upper-cased copy of a symbol list and where each closed name line
// (LF name LF) first starts in it, kept up to date as the list grows.
struct SymbolListIndex {
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::uint64_t stamp = 0;  // the list's stamp when the copy was made; 0 = none
  std::string upper;
  // Name line -> index of the line feed before its first occurrence; the
  // list's first line, which follows no line feed of its own, is not here.
  std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> firstLine;
  std::size_t resumeAt = 0;  // where the next unindexed line's line feed is searched
};

// The look-up working copies of DeviceSymbolList, VariableSymbolList and
// PinFunctionNameList.
struct SymbolSearchCache {
  SymbolListIndex device, variable, pinFunction;
};

struct DeviceRecords {
  ::veldrano::RegisterMap RegisterMap;
  ::veldrano::PinFunctionTable PinFunctionTable;
  ::veldrano::ConfigBitTable ConfigBitTable;
  ::veldrano::BankTable BankTable{};
  ::veldrano::FoundRegister FoundRegister;

  // Line-feed separated "bank/offset" LF name LF pairs; empty form is one LF.
  SymbolListText DeviceSymbolList = "\n";
  SymbolListText VariableSymbolList = "\n";
  SymbolListText PinFunctionNameList = "\n";

  int16_t BankCount = 0;
  int16_t BankTopAddress = 0;
  int16_t PageSelectInstructions = 0;
  int16_t BankSelectInstructions = 0;

  std::string VddMin;
  std::string VddMax;
  std::string VppMin;
  std::string VppMax;
  int32_t ProgramMemoryWords = 0;
  int32_t ProgramMemoryBytes = 0;
  ::veldrano::VectorOrigins VectorOrigins;
  bool CalibrationPresent = false;
  std::string CalibrationAddress;
  int16_t AccessBankSplit = 0;
  int16_t UnusedBankMask = 0;
  bool DeviceCompatible = false;
  std::array<int16_t, kPortLimit> PortPinCount{};
  DeviceFeatureFlags Features;
  int32_t FreeCellCount = 0;
  int32_t DataMemoryTotal = 0;
  int16_t WorkRegisterCounter = 0;
  int16_t PwmMaxResolution = 0;

  SymbolSearchCache SearchCache;  // look-up working copy, not device data
};

// The device part of ResetDeviceAndCompilerState: erases RegisterMap,
// PinFunctionTable and BankTable, sets the three symbol lists to one line
// feed, BankCount and BankTopAddress to 0, VddMin and VddMax to "0.000" and
// CalibrationPresent to 0. ConfigBitTable (it holds the project's choices) and
// the other load products stay; the next LoadDevice replaces them.
void ClearDeviceRecords(DeviceRecords& device);

}  // namespace veldrano
