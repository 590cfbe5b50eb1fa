#include "veldrano/compiler/compile/program_size.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/stop_check.h"
#include "veldrano/compiler/verify/program_check.h"
#include "veldrano/compiler/core/program_items.h"
#include "veldrano/compiler/core/read_written_program.h"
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

namespace {

ProgramTarget SizeTarget(Compiler& c) {
  ProgramTarget target = AssemblerTarget(c);
  target.tick = [&c] { LookAtStop(c); };
  return target;
}

void PostTooLarge(Compiler& c, const std::string& needed, long available) {
  AddError(c, " Program memory not sufficient: the program needs " + needed + " words, the " + c.model.DeviceName +
                  " has " + std::to_string(available));
}

}  // namespace

bool CheckProgramFits(Compiler& c) {
  if (c.model.device.ProgramMemoryWords <= 0) return true;  // no size known
  const long available = ProgramWordsAvailable(c);
  const long needed = ProgramWordsNeeded(c.io.asmText.CopyAll(), SizeTarget(c), available);
  if (needed <= available) return true;
  PostTooLarge(c, std::to_string(needed), available);
  return false;
}

ProgramSizeWatch::ProgramSizeWatch(Compiler& c) : c_(c) {
  if (c.model.device.ProgramMemoryWords <= 0) return;  // no size known: no looks
  available_ = ProgramWordsAvailable(c);
  // The first look once the lines outnumber the words twice: a program near
  // the limit is measured whole by the check after the passes, with its
  // exact count.
  nextLook_ = c.io.asmText.Count() + 2 * static_cast<std::size_t>(available_);
}

bool ProgramSizeWatch::Overflowed() {
  if (available_ <= 0 || c_.io.asmText.Count() < nextLook_) return false;
  ProgramTarget target = SizeTarget(c_);
  // A macro call the program has not defined yet counts nothing here.
  target.unknownMacroWords = 0;
  const long needed = ProgramWordsNeeded(c_.io.asmText.CopyAll(), target, available_);
  // The text goes on growing: its reading is not kept meanwhile.
  ForgetWrittenProgram(c_);
  if (needed <= available_) {
    nextLook_ = 2 * c_.io.asmText.Count();
    return false;
  }
  PostTooLarge(c_, "at least " + std::to_string(needed), available_);
  return true;
}

}  // namespace veldrano::compiler
