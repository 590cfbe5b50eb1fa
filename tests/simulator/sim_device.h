#pragma once
// Memory layout of a simulated device. Data addresses are "full" addresses:
// bank * bankSize + offset, as the register tables of the data sheets give them.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qorsim {

enum class CoreKind { k12Bit, k14Bit, k18Series };

struct AddressRange {
  uint32_t first = 0;
  uint32_t last = 0;
};

// Addresses first..last are the same cells as target..target + (last - first).
struct MirrorRange {
  uint32_t first = 0;
  uint32_t last = 0;
  uint32_t target = 0;
};

// A peripheral interrupt flag register with its enable (and, on the
// 18-series, its priority) register.
struct PeripheralInterrupt {
  uint32_t flags = 0;
  uint32_t enables = 0;
  uint32_t priorities = 0;
};

struct SimDevice {
  std::string name;
  CoreKind core = CoreKind::k14Bit;
  uint32_t programWords = 0;  // a power of two
  uint32_t banks = 1;
  uint32_t bankSize = 128;
  // Implemented cells (after mirroring). Both empty: every cell exists.
  std::vector<AddressRange> ram;
  std::vector<AddressRange> sfr;
  // Mirrors beyond those every part of the core has (see the cores).
  std::vector<MirrorRange> mirrors;
  uint32_t accessSplit = 0x80;    // 18-series: first access-bank offset that maps to SFRs
  uint8_t fsrImplemented = 0xFF;  // 12-bit: FSR bits that exist; the others read 1
  std::vector<uint32_t> trisPorts = {5, 6, 7};  // 12-bit: files the TRIS instruction accepts
  std::vector<PeripheralInterrupt> peripheralInterrupts;
  std::vector<std::pair<std::string, uint32_t>> registers;  // names beyond the core's table
};

// Presets from the data sheets.
SimDevice Device10F200();
SimDevice Device12F508();
SimDevice Device16F57();
SimDevice Device16F84A();
SimDevice Device16F877A();
SimDevice Device18F452();

}  // namespace qorsim
