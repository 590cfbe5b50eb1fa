#pragma once
// The device a generated program is read for: its core, the words of its
// selections and its banks, as the program's readers (the verifier, the
// relative-jump pass, the program size) see them.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "veldrano/compiler/core/instruction_table.h"

namespace veldrano::compiler {

class WrittenProgram;

struct ProgramTarget {
  std::string deviceName;
  CoreWidth core = CoreWidth::Bits14;
  // Words of one PAGESEL (0: a single program page) and of one BANKSEL.
  int pageSelectWords = 0;
  int bankSelectWords = 1;
  // The bank that a BANKSEL of the name selects; nullopt when unknown.
  std::function<std::optional<int>(const std::string& name)> bankOf;
  // Whether the register is reached with `bank` selected; nullopt for a name
  // the check does not know, which it leaves alone.
  std::function<std::optional<bool>(int bank, const std::string& name)> reachedFrom;
  // The highest bank of the device: a register reached from every bank up
  // to it needs no bank selection.
  int lastBank = 0;
  // Whether a program line is the user's own (an ASM statement's): on the
  // compiler's lines a bank the check cannot tell is a fault, on the user's
  // it is the user's to know. Below the user's INCLUDE, a word of the user's
  // may be a macro of that file, of a size not known.
  std::function<bool(std::size_t line)> userLine;
  // Lines of macro definitions the program includes (the array macros).
  std::vector<std::string> includedMacros;
  // Words counted for a call of a macro that no definition above it gives.
  int unknownMacroWords = 2;
  // The compile's reading of the lines (its map, origins and layout); when
  // not given, the lines are read with what the target says.
  std::function<std::shared_ptr<const WrittenProgram>(const std::vector<std::string>& lines, int unknownMacroWords)>
      read;
  // Called every few thousand lines or items on the way through a long
  // program (events, Stop); it may throw to end the check.
  std::function<void()> tick;
};

// `tick` every kTickEvery steps of a loop.
inline constexpr std::size_t kTickEvery = 4096;
inline void TickNow(const ProgramTarget& t, std::size_t step) {
  if (t.tick && step % kTickEvery == kTickEvery - 1) t.tick();
}

}  // namespace veldrano::compiler
