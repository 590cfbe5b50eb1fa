/*
 * Answers the written program's questions about registers and bits from the loaded device's
 * tables: names go through the compiler's symbol lookup to full addresses, and addresses go back
 * to upper-case names. The two directions share one bank size, so an address from one can be fed
 * to the other.
 */
#include <string>
#include <utility>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/device_family.h"
#include "veldrano/compiler/core/project_paths.h"
#include "veldrano/compiler/core/written_program.h"
#include "veldrano/project/device/symbol_lookup.h"

namespace veldrano::compiler {

// The functions hold `c` by reference, so the map must not outlive it; the bank size is fixed at
// this call, so the device has to be loaded first.
RegisterMapView DeviceRegisterMap(Compiler& c) {
  const long perBank = static_cast<long>(c.model.device.BankTopAddress) + 1;
  // With a bank top of 0x7F, bank 1 offset 0x05 gives 1 * 128 + 5 = 0x85.
  const auto full = [perBank](const FoundRegister& f) { return static_cast<long>(f.Bank) * perBank + f.Address; };
  RegisterMapView map;
  map.addressOf = [&c, full](std::string_view name) -> std::optional<long> {
    if (name.empty() || name.find_first_of("()[]") != std::string_view::npos) return std::nullopt;
    SymbolLookupContext lookup = c.Lookup();
    lookup.addError = nullptr;
    if (!FindRegisterSymbol(lookup, name)) return std::nullopt;
    // The lookup's result is read from shared compiler state, so take it before another lookup.
    return full(c.model.device.FoundRegister);
  };
  map.bitOf = [&c, full](std::string_view name) -> std::optional<DataPlace> {
    if (name.empty() || name.find_first_of("()[]") != std::string_view::npos) return std::nullopt;
    SymbolLookupContext lookup = c.Lookup();
    lookup.addError = nullptr;
    if (!FindBitSymbol(lookup, name, "")) return std::nullopt;
    const FoundRegister& f = c.model.device.FoundRegister;
    return DataPlace{full(f), f.Bit};
  };
  map.nameAt = [&c, perBank](long address) -> std::string {
    if (address < 0 || perBank <= 1) return {};
    const int bank = static_cast<int>(address / perBank);
    const int offset = static_cast<int>(address % perBank);
    // The register's name is kept with its bit 0 entry.
    if (!RegisterMap::InRange(bank, offset, 0)) return {};
    return vb::UCase(std::as_const(c.model.device.RegisterMap)(bank, offset, 0).RegisterName);
  };
  map.bitNameAt = [&c, perBank](long address, int bit) -> std::string {
    // A bank size of 1 or less names nothing, which also keeps zero out of the division.
    if (address < 0 || perBank <= 1 || bit < 0 || bit > 7) return {};
    const int bank = static_cast<int>(address / perBank);
    const int offset = static_cast<int>(address % perBank);
    if (!RegisterMap::InRange(bank, offset, bit)) return {};
    return vb::UCase(std::as_const(c.model.device.RegisterMap)(bank, offset, bit).BitName);
  };
  map.processor = c.model.DeviceName;
  // The program stands beside the project, where its INCLUDEs are found.
  if (!c.model.ProjectPath.empty()) map.path = DerivedProjectPath(c.model.ProjectPath, ".ASM").string();
  return map;
}

}  // namespace veldrano::compiler
