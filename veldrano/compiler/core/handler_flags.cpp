#include "veldrano/compiler/core/handler_flags.h"

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/project/device/symbol_lookup.h"

namespace veldrano::compiler {

bool SameHandlerFlag(Compiler& c, const std::string& a, const std::string& b) {
  if (vb::UCase(a) == vb::UCase(b)) return true;
  SymbolLookupContext lookup = c.Lookup();
  if (!FindBitSymbol(lookup, a, "")) return false;
  const FoundRegister first = c.model.device.FoundRegister;
  if (!FindBitSymbol(lookup, b, "")) return false;
  const FoundRegister& second = c.model.device.FoundRegister;
  return first.Bank == second.Bank && first.Address == second.Address && first.Bit == second.Bit;
}

}  // namespace veldrano::compiler
