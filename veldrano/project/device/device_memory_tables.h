#pragma once
// Tables derived from the register map after a device load: free RAM per
// bank, names of mirrored registers, interrupt-vector origins, the interrupt
// flag catalogue and the longest wait loop.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "veldrano/project/device/device_records.h"

namespace veldrano {

struct SymbolLookupContext;

// BankTable per bank 0..BankCount: lowest and highest free general-purpose
// offset; (0, 0) for a bank without one.
void ComputeFreeRamRanges(DeviceRecords& device);

// Counts FreeCellCount and copies register and bit names from the first range
// of a mirror group into its unnamed mirror cells (and back).
void ResolveMirrorRegisters(DeviceRecords& device);

// VectorOrigins from section "Org" of DEV_ini/<device>.ini: Org_Start always,
// Org_Low only with a bit IPEN, Org_High only with a register INTCON.
void LoadDeviceOrigins(SymbolLookupContext& context, const std::filesystem::path& programFolder);

// InterruptFlagCatalogue(source 0..45, family 0..45, plane 0..2): flag names by
// interrupt source; families 0..2 and planes 0..1 are filled, readers look at
// families 0..3.
using InterruptFlagCatalogue = std::array<std::array<std::array<std::string, 3>, 46>, 46>;
// Writes the flag names; every other entry is left as it is.
void FillInterruptFlagCatalogue(InterruptFlagCatalogue& catalogue);

// Cycles of the longest PAUSE for the device's select counts.
int32_t MaxWaitLoopCycles(const std::string& deviceName, int16_t pageSelectInstructions,
                          int16_t bankSelectInstructions);

}  // namespace veldrano
