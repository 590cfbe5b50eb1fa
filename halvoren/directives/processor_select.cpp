/*
 * Turns a processor name into the device facts the rest of the assembly reads. The name is
 * normalised, looked up and checked against the core already chosen before any device fact is
 * written to the state. The core selection is called last, when the state already holds the new
 * device.
 */
#include "halvoren/directives/processor_select.h"

#include "halvoren/devices/device_table.h"

namespace halvoren {

ProcessorSelector::ProcessorSelector(AssemblerState& state, Diagnostics& diag, SymbolTable& symbols,
                                     ProgramImage& image, CoreSelection& cores)
    : state_(state), diag_(diag), symbols_(symbols), image_(image), cores_(cores) {}

int ProcessorSelector::Select(std::string& name) {
  if (state_.CoreCode != Core::None) diag_.Report(223);
  name = NormaliseProcessorName(name);
  image_.SetProcessorName(name.substr(0, 8));
  const DeviceDef* dev = FindDevice(name);
  if (!dev) return 0;
  const Core core = CoreOfCode(dev->core);
  // A repeated selection gets message 223 but is accepted if the core is the same.
  if (state_.CoreCode != Core::None && state_.CoreCode != core) return -1;

  symbols_.DefineSymbol("__" + name, sym::kVariable, 1);
  state_.CoreCode = core;
  state_.MaxProgramAddress = dev->maxProgramAddress;
  state_.MaxFileRegister = dev->maxFileRegister;
  state_.AccessSplit = dev->accessSplit;
  DeviceFacts& f = state_.Device;
  f.name = name;
  f.identification = dev->identification;
  f.maxProgramAddress = dev->maxProgramAddress;
  f.maxFileRegister = dev->maxFileRegister;
  f.bankCount = dev->banks;
  f.eepromStart = static_cast<std::int32_t>(EepromStart(core));
  f.eepromSizeMinus1 = dev->eepromSizeMinus1;
  f.extendedAvailable = dev->extendedAvailable;
  f.severalConfigWords = dev->severalConfigWords;
  f.configNotSupported = dev->configDirectiveOnly;
  f.lfsrErratum = dev->lfsrErratum;
  f.generic18 = dev->generic18;
  f.genericName = IsGenericDesignation(name);
  f.wordWidth = WordWidth(core);

  // Address unit and access start by core; the encoder tables refine this.
  if (InfoOf(core).addressUnit >= 0) state_.AddressUnit = InfoOf(core).addressUnit;
  // An access split of 0x5F gives 0xF60.
  if (core == Core::Qor18) state_.AccessHighStart = state_.AccessSplit + 0xF01;
  cores_.SelectCore(core);
  return 1;
}

}  // namespace halvoren
