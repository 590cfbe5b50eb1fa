#include "veldrano/compiler/core/symbol_places.h"

#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/project/device/symbol_lookup.h"

namespace veldrano::compiler {

std::optional<FoundRegister> FindRegisterPlace(Compiler& c, std::string_view name) {
  SymbolLookupContext lookup = c.Lookup();
  if (!FindRegisterSymbol(lookup, name)) return std::nullopt;
  return c.model.device.FoundRegister;
}

std::optional<FoundRegister> FindBitPlace(Compiler& c, std::string_view name) {
  SymbolLookupContext lookup = c.Lookup();
  if (!FindBitSymbol(lookup, name, "")) return std::nullopt;
  return c.model.device.FoundRegister;
}

}  // namespace veldrano::compiler
