#include "veldrano/compiler/compile/program_size.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/stop_check.h"
#include "veldrano/compiler/verify/program_check.h"
#include "veldrano/compiler/verify/program_items.h"
#include "veldrano/project/device/device_family.h"

namespace veldrano::compiler {

long ProgramWordsNeeded(const std::vector<std::string>& lines, const ProgramTarget& target, long wordsAvailable) {
  // Addresses count bytes on the 18 series, words elsewhere.
  const long unit = target.core == CoreWidth::Bits16 ? 2 : 1;
  const ProgramItems program = ReadProgramItems(lines, target);
  long origin = 0;
  long end = 0;
  for (const CodeItem& item : program.items) {
    if (item.entry) origin = item.address;
    if (origin >= wordsAvailable * unit) continue;
    end = std::max(end, item.address + static_cast<long>(item.words) * unit);
  }
  return (end + unit - 1) / unit;
}

long ProgramWordsAvailable(const Compiler& c) {
  // The device database gives the last address of program memory.
  const long words = static_cast<long>(c.model.device.ProgramMemoryWords) + 1;
  // The factory's calibration word ends the program's memory.
  const std::string& calibration = c.model.device.CalibrationAddress;
  long address = 0;
  if (c.model.device.CalibrationPresent &&
      std::from_chars(calibration.data(), calibration.data() + calibration.size(), address, 16).ec == std::errc() &&
      address > 0 && address < words)
    return address;
  return words;
}

bool CheckProgramFits(Compiler& c) {
  ProgramTarget target;
  target.deviceName = c.model.DeviceName;
  target.core = IsQor18Device(c.model.DeviceName) ? CoreWidth::Bits16 : CoreWidth::Bits14;
  target.pageSelectWords = c.model.device.PageSelectInstructions;
  target.bankSelectWords = c.model.device.BankSelectInstructions;
  target.includedMacros = c.writtenArrayMacros;
  target.tick = [&c] { LookAtStop(c); };
  if (c.model.device.ProgramMemoryWords <= 0) return true;  // no size known
  const long available = ProgramWordsAvailable(c);
  const long needed = ProgramWordsNeeded(c.io.asmText.CopyAll(), target, available);
  if (needed <= available) return true;
  AddError(c, " Program memory not sufficient: the program needs " + std::to_string(needed) + " words, the " +
                  c.model.DeviceName + " has " + std::to_string(available));
  return false;
}

}  // namespace veldrano::compiler
