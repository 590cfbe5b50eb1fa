/*
 * Ties port change flags to their ports and finds the one the device's symbols define. Table order
 * decides when several are defined: RBIF, then GPIF, then RAIF.
 */
#include "veldrano/compiler/core/port_change_names.h"

#include <array>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/project/device/symbol_lookup.h"

namespace veldrano::compiler {
namespace {

struct PortChange {
  std::string_view flag;
  std::string_view port;
};
constexpr std::array<PortChange, 3> kPortChanges = {{{"RBIF", "PORTB"}, {"GPIF", "GPIO"}, {"RAIF", "PORTA"}}};

}  // namespace

// The comparison is case-sensitive, so "rbif" gives an empty view.
std::string_view PortOfChangeFlag(std::string_view upperFlag) {
  for (const PortChange& p : kPortChanges)
    if (p.flag == upperFlag) return p.port;
  return {};
}

std::string PortChangeFlag(Compiler& c) {
  SymbolLookupContext lookup = c.Lookup();
  for (const PortChange& p : kPortChanges)
    if (FindBitSymbol(lookup, p.flag, "")) return std::string(p.flag);
  return {};
}

// The length test comes first and keeps name[3] in range: ioc3 passes, IOC and IOC12 do not.
bool IsChangePinSelection(std::string_view name) {
  return name.size() == 4 && vb::UCase(std::string(name.substr(0, 3))) == "IOC" && name[3] >= '0' && name[3] <= '9';
}

std::string RaisedFlag(Compiler& c, const std::string& entry) {
  if (!IsChangePinSelection(entry)) return entry;
  const std::string flag = PortChangeFlag(c);
  // With no such flag on the device, the pin's name is returned unchanged.
  return flag.empty() ? entry : flag;
}

}  // namespace veldrano::compiler
