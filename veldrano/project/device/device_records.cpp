/*
 * Implements the change stamps of symbol lists, the sparse store of further pin names and the
 * reset of the device records.
 */
#include "veldrano/project/device/device_records.h"

#include <algorithm>
#include <atomic>

namespace veldrano {

// The counter is raised before it is returned, so the first stamp is 1 and 0 stays free to mean
// "no copy made".
std::uint64_t SymbolListText::NextStamp() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

const std::string& PinFunctionTable::Get(int bank, int offset, int bit, int slot) const {
  // Static, so the returned reference outlives the call.
  static const std::string kEmpty;
  const Slots* slots = Find(bank, offset, bit);
  if (slots == nullptr || slot < 0 || slot >= kPinSlotLimit) return kEmpty;
  return (*slots)[static_cast<std::size_t>(slot)];
}

void PinFunctionTable::Set(int bank, int offset, int bit, int slot, const std::string& name) {
  if (slot < 0 || slot >= kPinSlotLimit) return;
  entries_[Key(bank, offset, bit)][static_cast<std::size_t>(slot)] = name;
}

const PinFunctionTable::Slots* PinFunctionTable::Find(int bank, int offset, int bit) const {
  auto it = entries_.find(Key(bank, offset, bit));
  return it == entries_.end() ? nullptr : &it->second;
}

void ClearDeviceRecords(DeviceRecords& device) {
  device.RegisterMap.Clear();
  device.PinFunctionTable.Clear();
  device.BankTable = {};
  // Assigning takes a new stamp, which marks look-up copies of the old list as stale.
  device.DeviceSymbolList = "\n";
  device.VariableSymbolList = "\n";
  device.PinFunctionNameList = "\n";
  device.BankCount = 0;
  device.BankTopAddress = 0;
  device.VddMin = "0.000";
  device.VddMax = "0.000";
  device.CalibrationPresent = false;
}

}  // namespace veldrano
