/*
 * Tells a 12-bit core by OPTION_REG being found by FindRegisterSymbolBase but not by
 * FindRegisterSymbol, then puts the model's FoundRegister back.
 */
#include "veldrano/compiler/core/device_family.h"

#include "veldrano/compiler/core/compiler_state.h"

namespace veldrano::compiler {

bool IsTwelveBitCore(Compiler& c) {
  const FoundRegister kept = c.model.device.FoundRegister;
  SymbolLookupContext lookup = c.Lookup();
  const bool result =
      !FindRegisterSymbol(lookup, "OPTION_REG") && FindRegisterSymbolBase(lookup, "OPTION_REG");
  c.model.device.FoundRegister = kept;
  return result;
}

}  // namespace veldrano::compiler
