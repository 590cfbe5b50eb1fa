#include "halvoren/directives/processor_select.h"

#include "halvoren/devices/device_table.h"

namespace halvoren {

ProcessorSelector::ProcessorSelector(AssemblerState& state, Diagnostics& diag, SymbolTable& symbols)
    : state_(state), diag_(diag), symbols_(symbols) {}

int ProcessorSelector::Select(std::string& name) {
  if (state_.CoreCode != 0) diag_.Report(223);
  name = NormaliseProcessorName(name);
  if (setProcessorName) setProcessorName(name.substr(0, 8));
  const DeviceDef* dev = FindDevice(name);
  if (!dev) return 0;
  if (state_.CoreCode != 0 && state_.CoreCode != dev->core) return -1;

  symbols_.DefineSymbol("__" + name, sym::kVariable, 1);
  state_.CoreCode = dev->core;
  state_.MaxProgramAddress = dev->maxProgramAddress;
  state_.MaxFileRegister = dev->maxFileRegister;
  state_.AccessSplit = dev->accessSplit;
  DeviceFacts& f = state_.Device;
  f.name = name;
  f.identification = dev->identification;
  f.maxProgramAddress = dev->maxProgramAddress;
  f.maxFileRegister = dev->maxFileRegister;
  f.bankCount = dev->banks;
  f.eepromStart = static_cast<std::int32_t>(EepromStart(dev->core));
  f.eepromSizeMinus1 = dev->eepromSizeMinus1;
  f.extendedAvailable = dev->extendedAvailable;
  f.severalConfigWords = dev->severalConfigWords;
  f.configNotSupported = dev->configDirectiveOnly;
  f.lfsrErratum = dev->lfsrErratum;
  f.generic18 = dev->generic18;
  f.genericName = IsGenericDesignation(name);
  f.wordWidth = WordWidth(dev->core);

  // Address unit and access start by core; the encoder tables refine this.
  switch (dev->core & 0x7F) {
    case 1: case 2: case 3: case 4: state_.AddressUnit = 1; break;
    case 5: case 6: state_.AddressUnit = 0; break;
    case 7:
      state_.AddressUnit = 2;
      state_.AccessHighStart = state_.AccessSplit + 0xF01;
      break;
    default: break;
  }
  if (selectCoreTables) selectCoreTables(dev->core);
  return 1;
}

}  // namespace halvoren
