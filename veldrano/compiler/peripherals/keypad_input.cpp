// INPUT: one scan of the 4 x 4 keypad matrix. The scan routine, written once
// per build at the first INPUT, drives one output line low at a time and
// returns the code of the first input line that reads low, or the "no key"
// code.
#include <string>

#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/peripherals/lcd_library.h"
#include "veldrano/compiler/statements/operand_arguments.h"

namespace veldrano::compiler {
namespace {

constexpr std::size_t kRoutineWritten = 7;  // LibraryEmittedFlags entry
constexpr int kLines = 4;
constexpr std::size_t kNoKeyEntry = 16;
constexpr std::size_t kFirstOutputPin = 4;  // PinAssignment entries 4..7, then the inputs 8..11
constexpr std::size_t kFirstInputPin = 8;

struct Keypad {
  const KeypadSettings& settings;
  const ProjectModel& model;

  bool OutputOn(int r) const { return settings.Cek6[static_cast<std::size_t>(r)] == 1; }
  bool InputOn(int k) const { return settings.Cek6[static_cast<std::size_t>(kLines + k)] == 1; }
  const std::string& OutputPin(int r) const { return model.PinAssignment[kFirstOutputPin + r]; }
  const std::string& InputPin(int k) const { return model.PinAssignment[kFirstInputPin + k]; }
  // The code of the key on output line r and input line k.
  const std::string& Code(int r, int k) const { return settings.CommRet[static_cast<std::size_t>(r + kLines * k)]; }
};

// A code as the operand of retlw: a character in quotes; the apostrophe,
// which cannot stand between them, as its number.
std::string ReturnLine(const std::string& code) {
  return AsmInstruction("retlw", code == "'" ? ".39" : "'" + code + "'");
}

// The first enabled key without a code, as "r,k"; empty when all have one.
std::string KeyWithoutCode(const Keypad& pad) {
  for (int r = 0; r < kLines; ++r)
    for (int k = 0; k < kLines; ++k)
      if (pad.OutputOn(r) && pad.InputOn(k) && pad.Code(r, k).empty())
        return std::to_string(r) + "," + std::to_string(k);
  return {};
}

// The later output lines that a row block drives high: the block of line
// `row` raises line `line` when it is on, unless line `unlessOn` is on.
struct Raise {
  int row, line, unlessOn;  // unlessOn -1: always
};
constexpr Raise kRaises[] = {{0, 1, -1}, {0, 2, -1}, {0, 3, -1}, {1, 2, 0}, {1, 3, 0}, {2, 3, 1}};

// Output line r low, later lines high, the input tests, line r high again.
void EmitRowBlock(Compiler& c, const Keypad& pad, int r) {
  c.out.Line(AsmInstruction("bcf", pad.OutputPin(r)));
  for (const Raise& raise : kRaises) {
    if (raise.row != r || !pad.OutputOn(raise.line)) continue;
    if (raise.unlessOn >= 0 && pad.OutputOn(raise.unlessOn)) continue;
    c.out.Line(AsmInstruction("bsf", pad.OutputPin(raise.line)));
  }
  for (int k = 0; k < kLines; ++k) {
    if (!pad.InputOn(k)) continue;
    c.out.Line(AsmInstruction("btfss", pad.InputPin(k)));
    c.out.Line(ReturnLine(pad.Code(r, k)));
  }
  c.out.Line(AsmInstruction("bsf", pad.OutputPin(r)));
}

void EmitScanRoutine(Compiler& c, const Keypad& pad) {
  c.out.Line(AsmInstruction("goto", "LABEL_LCDinp1"));
  c.out.Line("LABEL_LCDinp");
  c.out.Line(AsmInstruction("clrwdt", ""));
  for (int r = 0; r < kLines; ++r)
    if (pad.OutputOn(r)) EmitRowBlock(c, pad, r);
  c.out.Line(ReturnLine(pad.settings.CommRet[kNoKeyEntry]));
  c.out.Line("LABEL_LCDinp1");
}

}  // namespace

std::optional<std::string> KeypadInputRefusal(const ProjectModel& m) {
  const std::string key = KeyWithoutCode(Keypad{m.KeypadSettings, m});
  if (key.empty()) return std::nullopt;
  return "INPUT - no code for the key " + key;
}

void EmitKeyboardInput(Compiler& c) { EmitKeypadInput(c, OperandName(c, 1), OperandNumber(c, 2)); }

void EmitKeypadInput(Compiler& c, const std::string& target, std::optional<int64_t> byte) {
  const Keypad pad{c.model.KeypadSettings, c.model};
  SymbolLookupContext lookup = c.Lookup();
  const int width = IsLongVariable(lookup, target) ? 3 : IsWordVariable(lookup, target) ? 2 : 1;
  std::string destination = target;
  if (width > 1 && byte) {
    if (*byte < 0 || *byte >= width) {
      AddErrorOrDefect(c, "INPUT " + target + " " + std::to_string(*byte) + ": byte 0 to " + std::to_string(width - 1));
      return;
    }
    destination = AsmPlus(target, *byte);
  }
  bool& written = c.records.LibraryEmittedFlags[kRoutineWritten];
  if (!written) {
    if (const std::optional<std::string> refused = KeypadInputRefusal(c.model)) return AddErrorOrDefect(c, *refused);
    written = true;
    EmitScanRoutine(c, pad);
  }
  c.out.Line(AsmInstruction("call", "LABEL_LCDinp"));
  c.out.Line(AsmInstruction("movwf", destination));
  // The whole variable takes the code, with zeros above it.
  if (!byte)
    for (int i = 1; i < width; ++i) c.out.Line(AsmInstruction("clrf", AsmPlus(target, i)));
}

}  // namespace veldrano::compiler
