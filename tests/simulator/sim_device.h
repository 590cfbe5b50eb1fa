#pragma once
// Memory layout of a simulated device. Data addresses are "full" addresses:
// bank * bankSize + offset, as the register tables of the data sheets give them.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qorsim {

// Registers that are not in data memory, for the register-name table.
inline constexpr uint32_t kRegW = 0x10000;       // W of the 12- and 14-bit cores
inline constexpr uint32_t kRegOption = 0x10001;  // OPTION of the 12-bit core
inline constexpr uint32_t kRegTris = 0x10100;    // + file number: TRIS latches of the 12-bit core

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

// A port: the register the program reads and writes (PORTx, GPIO), the output
// latch (LATx on the 18-series, else the port register itself) and the
// direction register (TRISx; on the 12-bit core the TRIS latch kRegTris + file).
struct PortSpec {
  std::string pinPrefix;  // pin names are prefix + bit: "RB0", "GP2"
  uint32_t port = 0;
  uint32_t latch = 0;
  uint32_t tris = 0;
  uint8_t pins = 0xFF;  // implemented pins
};

// An interrupt pin flagged on one edge (INT, INT0..INT2); the edge-select bit
// set asks for the rising edge.
struct EdgeInterrupt {
  std::string pin;
  uint32_t flag = 0;
  uint8_t flagMask = 0;
  uint32_t edgeSelect = 0;
  uint8_t edgeMask = 0;
};

// Interrupt on change: input pins of one port that differ from their level at
// the last read of the port set the flag. The pins are fixed or chosen by a
// register (IOC).
struct ChangeInterrupt {
  std::string pinPrefix;
  uint8_t pins = 0;
  uint32_t select = 0;  // 0: `pins` alone
  uint32_t flag = 0;
  uint8_t flagMask = 0;
};

// How a change port raises its flag while its pins differ from the last
// read: again at every cycle of the mismatch, or once at the change that
// makes them differ and again only when the program clears it before a read
// ends the mismatch. Both keep the data sheets' rule that a clear does not
// hold while the mismatch lasts.
enum class ChangeFlag { WhileMismatch, AtChange };

// A peripheral interrupt flag register with its enable (and, on the
// 18-series, its priority) register.
// A flag register and its enable register, bit for bit; `only` keeps the
// flag bits that are interrupt sources (the 16F84A's EEIF in EECON1, whose
// enable EEIE is INTCON<6>, PEIE's place: its entry names EECON1 twice).
struct PeripheralInterrupt {
  uint32_t flags = 0;
  uint32_t enables = 0;
  uint32_t priorities = 0;
  uint8_t only = 0xFF;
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
  std::vector<PortSpec> ports;  // none: the port registers are plain cells
  std::vector<EdgeInterrupt> edgeInterrupts;
  std::vector<ChangeInterrupt> changeInterrupts;
};

// Presets from the data sheets.
SimDevice Device10F200();
SimDevice Device12F508();
SimDevice Device16F54();
SimDevice Device16F57();
SimDevice Device16F84A();
SimDevice Device16F628A();
SimDevice Device12F675();
SimDevice Device16F88();
SimDevice Device16F876A();
SimDevice Device16F877A();
SimDevice Device18F452();
SimDevice Device18F4520();
SimDevice Device18F4550();
SimDevice Device18F2550();

// Register, pin and device names are case-blind: compared upper-cased.
std::string UpperName(std::string name);

// The preset of a device by name (case-blind); throws SimError for one without.
SimDevice SimDeviceFor(const std::string& device);
// Names of every preset.
const std::vector<std::string>& PresetNames();

}  // namespace qorsim
