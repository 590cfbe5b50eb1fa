/*
 * Derives tables from a loaded register map and fills the interrupt flag names. The range and
 * mirror passes walk the same banks and offsets, bounded by LastBank and LastOffset, and both
 * depend on the cell kinds and mirror slots already being set. Neither affects the other: the
 * mirror pass names only kCellMirror cells, which the range pass never counts. The vector origins
 * need the register map as well, because the lookup context decides which of them are used.
 */
#include "veldrano/project/device/device_memory_tables.h"

#include <algorithm>

#include "common/profile_file.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/project/device/delay_costs.h"
#include "veldrano/project/device/device_family.h"
#include "veldrano/project/device/symbol_lookup.h"
#include "veldrano/project/device/vector_origins.h"

namespace veldrano {

namespace {

// BankCount is the highest bank number, so loops run up to and including it. The cap keeps indices
// inside the map, and a negative count makes those loops run zero times.
int LastBank(const DeviceRecords& device) { return std::min<int>(device.BankCount, kBankLimit - 1); }
int LastOffset(const DeviceRecords& device) { return std::min<int>(device.BankTopAddress, kOffsetLimit - 1); }

// The bank of a full address, or -1 when it lies outside the map.
int BankOfAddress(const DeviceRecords& device, int32_t address) {
  // The top offset plus one is the bank size. With a top of 127, address 0xF1 gives 241 / 128 =
  // bank 1.
  const int32_t size = device.BankTopAddress + 1;
  if (size <= 0 || address < 0) return -1;
  const int32_t bank = address / size;
  return bank < kBankLimit ? static_cast<int>(bank) : -1;
}

// Copies names, aliases and the defined flag of all eight bits between two banks at one offset.
// The register name is left to the caller, and access codes are not copied.
void CopyBits(RegisterMap& map, int fromBank, int toBank, int address) {
  for (int bit = 0; bit < kBitLimit; ++bit) {
    map(toBank, address, bit).BitName = map(fromBank, address, bit).BitName;
    map(toBank, address, bit).DeviceBitName = map(fromBank, address, bit).DeviceBitName;
    map(toBank, address, bit).PinAliases = map(fromBank, address, bit).PinAliases;
    map(toBank, address, bit).BitDefined = map(fromBank, address, bit).BitDefined;
  }
}

}  // namespace

void ComputeFreeRamRanges(DeviceRecords& device) {
  const int lastOffset = LastOffset(device);
  for (int bank = 0; bank <= LastBank(device); ++bank) {
    BankRange& range = device.BankTable[static_cast<std::size_t>(bank)];
    // The range starts inverted, first at the top and last at 0, so that each free cell can only
    // pull the ends into place.
    range.First = device.BankTopAddress;
    range.Last = 0;
    for (int address = 0; address <= lastOffset; ++address) {
      const RegisterMapCell& cell = device.RegisterMap(bank, address, 0);
      if (!cell.RegisterName.empty() || cell.CellKind == kCellUnimplemented) continue;
      // Memory visible from several banks is credited to bank 0 alone, so it does not show up as
      // free in the other banks too.
      const bool counts = cell.CellKind == kCellOrdinary ||
                          (bank == 0 && (cell.CellKind == kCellMirrorFirst || cell.CellKind == kCellAccessRam));
      if (!counts) continue;
      range.First = std::min<int16_t>(range.First, static_cast<int16_t>(address));
      range.Last = std::max<int16_t>(range.Last, static_cast<int16_t>(address));
    }
    // No free cell was found, so the inverted start values collapse to (0, 0). A bank whose only
    // free cell is offset 0 gives the same pair.
    if (range.Last < range.First) range.First = range.Last;
  }
}

void ResolveMirrorRegisters(DeviceRecords& device) {
  RegisterMap& map = device.RegisterMap;
  device.FreeCellCount = 0;
  const int lastBank = LastBank(device);
  for (int address = 0; address <= LastOffset(device); ++address) {
    for (int bank = 0; bank <= lastBank; ++bank) {
      RegisterMapCell& cell = map(bank, address, 0);
      const uint8_t kind = cell.CellKind;
      // Mirror cells are left out, so shared memory counts once, at its first range. Unlike the
      // bank ranges, first-range and access RAM cells count here in any bank.
      if (cell.RegisterName.empty() &&
          (kind == kCellOrdinary || kind == kCellMirrorFirst || kind == kCellAccessRam)) {
        ++device.FreeCellCount;
      }
      if (!cell.RegisterName.empty() && kind == kCellMirrorFirst) {
        // Only the first partner gets the name pushed to it. For example, SHARED at 0x70 with
        // partner 0xF0 goes to bank 240 / 128 = 1, at the same offset.
        const int mirrorBank = BankOfAddress(device, cell.MirrorSlots[0]);
        if (mirrorBank < 0) continue;
        RegisterMapCell& mirror = map(mirrorBank, address, 0);
        // A mirror that already has a name of its own keeps it.
        if (mirror.RegisterName.empty() && mirror.CellKind == kCellMirror) {
          mirror.RegisterName = cell.RegisterName;
          mirror.IsWord = cell.IsWord;
          CopyBits(map, bank, mirrorBank, address);
        }
      } else if (cell.RegisterName.empty() && kind == kCellMirror) {
        // An unnamed mirror fetches the name itself, which serves the partners beyond the first
        // slot that the push above does not reach.
        int sourceBank = BankOfAddress(device, cell.MirrorSlots[0]);
        if (sourceBank < 0) continue;
        // If the partner is not the first range, the bank just below it is tried once. Bank 0 has
        // none below, hence the check.
        if (map(sourceBank, address, 0).CellKind != kCellMirrorFirst && sourceBank != 0) --sourceBank;
        if (map(sourceBank, address, 0).CellKind == kCellMirrorFirst) {
          cell.RegisterName = map(sourceBank, address, 0).RegisterName;
          CopyBits(map, sourceBank, bank, address);
        }
      }
    }
  }
}

void LoadDeviceOrigins(SymbolLookupContext& context, const std::filesystem::path& programFolder) {
  const std::filesystem::path file = DeviceOriginsFileForRead(programFolder, context.deviceName);
  VectorOrigins& origins = context.device.VectorOrigins;
  // Clearing first leaves origins the device does not use empty instead of holding the previous
  // device's values.
  origins = VectorOrigins{};
  for (const VectorOriginKey& origin : UsedVectorOrigins(context))
    origins.*origin.field = common::GetProfileString(file, "Org", origin.key, origin.fallback);
}

void FillInterruptFlagCatalogue(InterruptFlagCatalogue& catalogue) {
  // The position in names is the family index. bothPlanes also writes the name to plane 1: source
  // 0 fills planes 0 and 1, source 3 only plane 0.
  struct Row {
    int source;
    const char* names[3];
    bool bothPlanes;
  };
  static const Row kRows[] = {
      {0, {"INT0IF", "INT0F", "INTF"}, true},   {1, {"INT1IF", "INT1F", ""}, true},
      {2, {"INT2IF", "INT2F", ""}, true},       {3, {"RBIF", "RAIF", "GPIF"}, false},
      {4, {"TMR0IF", "TMRIF", "T0IF"}, false},  {5, {"TMR1IF", "", ""}, false},
      {6, {"TMR2IF", "", ""}, false},           {7, {"TMR3IF", "", ""}, false},
      {8, {"TMR4IF", "", ""}, false},           {9, {"CCP1IF", "", ""}, true},
      {10, {"CCP2IF", "", ""}, true},           {11, {"CCP3IF", "", ""}, true},
      {12, {"CCP4IF", "", ""}, true},           {13, {"CCP5IF", "", ""}, true},
      {14, {"CCP6IF", "", ""}, true},           {15, {"ECCP1IF", "", ""}, true},
      {16, {"ECCP2IF", "", ""}, true},          {17, {"SSPIF", "", ""}, false},
      {18, {"MSSPIF", "", ""}, false},          {19, {"RCIF", "", ""}, false},
      {20, {"TXIF", "", ""}, false},            {21, {"ADIF", "", ""}, false},
      {22, {"PSPIF", "", ""}, false},           {23, {"EEIF", "", ""}, false},
      {24, {"CMIF", "", ""}, false},            {25, {"BCLIF", "", ""}, false},
      {26, {"LVDIF", "", ""}, false},           {27, {"C1IF", "", ""}, false},
      {28, {"C2IF", "", ""}, false},            {29, {"OSFIF", "", ""}, false},
      {30, {"IOC0", "", ""}, false},            {31, {"IOC1", "", ""}, false},
      {32, {"IOC2", "", ""}, false},            {33, {"IOC3", "", ""}, false},
      {34, {"IOC4", "", ""}, false},            {35, {"IOC5", "", ""}, false},
      {36, {"IOC6", "", ""}, false},            {37, {"IOC7", "", ""}, false},
      {38, {"USBIF", "", ""}, false},
  };
  for (const Row& row : kRows) {
    for (int family = 0; family < 3; ++family) {
      // An empty name means the family has no such flag, and the catalogue entry keeps what it
      // held.
      if (row.names[family][0] == '\0') continue;
      auto& entry = catalogue[static_cast<std::size_t>(row.source)][static_cast<std::size_t>(family)];
      entry[0] = row.names[family];
      if (row.bothPlanes) entry[1] = row.names[family];
    }
  }
}

int32_t MaxWaitLoopCycles(const std::string& deviceName, int16_t pageSelectInstructions,
                          int16_t bankSelectInstructions) {
  // The values are matched by position, so their order must follow the parameter type's fields.
  return LongestDelayCycles({pageSelectInstructions, bankSelectInstructions, IsQor18Device(deviceName), false});
}

}  // namespace veldrano
