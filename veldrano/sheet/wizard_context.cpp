#include "veldrano/sheet/wizard_context.h"

#include "veldrano/project/model/device_project_load.h"
#include "veldrano/project/device/symbol_lookup.h"

namespace veldrano::sheet {

bool DeviceQuery::HasRegister(std::string_view name) const {
  SymbolLookupContext lookup = MakeLookupContext(model_);
  return FindRegisterSymbol(lookup, name);
}

bool DeviceQuery::HasBit(std::string_view name) const {
  SymbolLookupContext lookup = MakeLookupContext(model_);
  return FindBitSymbol(lookup, name, "");
}

bool DeviceQuery::HasTimer(int timer) const {
  const DeviceFeatureFlags& f = model_.device.Features;
  switch (timer) {
    case 0: return f.HasTimer0;
    case 1: return f.HasTimer1;
    case 2: return f.HasTimer2;
    case 3: return f.HasTimer3;
    case 4: return f.HasTimer4;
    default: return false;
  }
}

RegisterMapCell* DeviceQuery::FoundCell(int bit) const {
  const FoundRegister& found = model_.device.FoundRegister;
  if (!RegisterMap::InRange(found.Bank, found.Address, bit)) return nullptr;
  return &model_.device.RegisterMap(found.Bank, found.Address, bit);
}

RegisterMapCell* DeviceQuery::BitCell(std::string_view name) const {
  if (!HasBit(name)) return nullptr;
  return FoundCell(model_.device.FoundRegister.Bit);
}

}  // namespace veldrano::sheet
