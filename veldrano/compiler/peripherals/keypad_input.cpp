// INPUT: one scan of the 4 x 4 keypad matrix. The scan routine, written once
// per build at the first INPUT, drives one output line low at a time and
// returns the code of the first input line that reads low, or the "no key"
// code.
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/resource_owners.h"
#include "veldrano/compiler/expr/interrupt_hold.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/port_pin.h"
#include "veldrano/compiler/peripherals/lcd_library.h"
#include "veldrano/compiler/statements/operand_arguments.h"

namespace veldrano::compiler {
namespace {

constexpr std::size_t kRoutineWritten = 7;  // LibraryEmittedFlags entry
constexpr int kLines = 4;
constexpr std::size_t kNoKeyEntry = 16;
constexpr std::size_t kFirstOutputPin = 4;  // PinAssignment entries 4..7, then the inputs 8..11

// The scan as the settings give it: the pins of the lines in use and the
// code of each key on two of them, read once.
struct KeypadPlan {
  std::array<std::optional<PortPin>, kLines> outputs;  // nullopt: line not in use
  std::array<std::optional<PortPin>, kLines> inputs;
  std::array<int, kNoKeyEntry + 1> codes{};  // entry r + 4 k; entry 16 with no key down

  int Code(int r, int k) const { return codes[static_cast<std::size_t>(r + kLines * k)]; }
};

// The code of a key's entry: its one character; nullopt for an empty entry
// or one of more characters.
std::optional<int> KeyCode(const std::string& entry) {
  if (entry.size() != 1) return std::nullopt;
  return static_cast<unsigned char>(entry[0]);
}

std::string KeyName(int r, int k) { return std::to_string(r) + "," + std::to_string(k); }

std::variant<KeypadPlan, std::string> PlanKeypad(Compiler& c) {
  const KeypadSettings& settings = c.model.KeypadSettings;
  KeypadPlan plan;
  for (std::size_t line = 0; line < 2 * kLines; ++line) {
    if (settings.Cek6[line] != 1) continue;
    const std::string& text = c.model.PinAssignment[kFirstOutputPin + line];
    if (text.empty()) continue;  // the project's check refuses the page
    std::optional<PortPin> pin = ReadPortPin(c, text);
    if (!pin) return "INPUT - the keypad's pin " + text + " is no port pin";
    (line < kLines ? plan.outputs[line] : plan.inputs[line - kLines]) = std::move(pin);
  }
  for (int r = 0; r < kLines; ++r) {
    for (int k = 0; k < kLines; ++k) {
      if (!plan.outputs[r] || !plan.inputs[k]) continue;
      const std::string& entry = settings.CommRet[static_cast<std::size_t>(r + kLines * k)];
      const std::optional<int> code = KeyCode(entry);
      if (entry.empty()) return "INPUT - no code for the key " + KeyName(r, k);
      if (!code) return "INPUT - the code of the key " + KeyName(r, k) + " is more than one character";
      plan.codes[static_cast<std::size_t>(r + kLines * k)] = *code;
    }
  }
  // INPUT's check refuses an empty entry with message 75 before this.
  const std::optional<int> none = KeyCode(settings.CommRet[kNoKeyEntry]);
  if (!none) return "INPUT - the code returned with no key down is not one character";
  plan.codes[kNoKeyEntry] = *none;
  return plan;
}

std::string ReturnLine(int code) { return AsmInstruction("retlw", AsmNumber(code, AsmForm::Character)); }

// The later output lines that a row block drives high: the block of line
// `row` raises line `line` when it is on, unless line `unlessOn` is on.
struct Raise {
  int row, line, unlessOn;  // unlessOn -1: always
};
constexpr Raise kRaises[] = {{0, 1, -1}, {0, 2, -1}, {0, 3, -1}, {1, 2, 0}, {1, 3, 0}, {2, 3, 1}};

// Output line r low, later lines high, the input tests, line r high again.
void EmitRowBlock(Compiler& c, const KeypadPlan& pad, int r) {
  c.out.Line(AsmInstruction("bcf", pad.outputs[r]->text));
  for (const Raise& raise : kRaises) {
    if (raise.row != r || !pad.outputs[raise.line]) continue;
    if (raise.unlessOn >= 0 && pad.outputs[raise.unlessOn]) continue;
    c.out.Line(AsmInstruction("bsf", pad.outputs[raise.line]->text));
  }
  for (int k = 0; k < kLines; ++k) {
    if (!pad.inputs[k]) continue;
    c.out.Line(AsmInstruction("btfss", pad.inputs[k]->text));
    c.out.Line(ReturnLine(pad.Code(r, k)));
  }
  c.out.Line(AsmInstruction("bsf", pad.outputs[r]->text));
}

void EmitScanRoutine(Compiler& c, const KeypadPlan& pad) {
  c.out.Line(AsmInstruction("goto", "LABEL_LCDinp1"));
  c.out.Line("LABEL_LCDinp");
  c.out.Line(AsmInstruction("clrwdt", ""));
  for (int r = 0; r < kLines; ++r)
    if (pad.outputs[r]) EmitRowBlock(c, pad, r);
  c.out.Line(ReturnLine(pad.codes[kNoKeyEntry]));
  c.out.Line("LABEL_LCDinp1");
}

}  // namespace

std::optional<std::string> KeypadInputRefusal(Compiler& c) {
  std::variant<KeypadPlan, std::string> plan = PlanKeypad(c);
  if (auto* refused = std::get_if<std::string>(&plan)) return std::move(*refused);
  return std::nullopt;
}

void EmitKeyboardInput(Compiler& c) { EmitKeypadInput(c, OperandName(c, 1), OperandNumber(c, 2)); }

void EmitKeypadInput(Compiler& c, const std::string& target, std::optional<int64_t> byte) {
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
    const std::variant<KeypadPlan, std::string> plan = PlanKeypad(c);
    if (const auto* refused = std::get_if<std::string>(&plan)) return AddErrorOrDefect(c, *refused);
    written = true;
    EmitScanRoutine(c, std::get<KeypadPlan>(plan));
  }
  // A scan drives the lines one by one: beside another side's scan it holds
  // interrupts, so that the other's does not drive them under it.
  const std::optional<InterruptHold> hold = PlanSidesHold(c, "TABREG", static_cast<int>(ResourceKind::Keypad));
  if (hold) EmitHoldInterrupts(c, *hold);
  c.out.Line(AsmInstruction("call", "LABEL_LCDinp"));
  c.out.Line(AsmInstruction("movwf", destination));
  if (hold) EmitRestoreInterrupts(c, *hold);
  // The whole variable takes the code, with zeros above it.
  if (!byte)
    for (int i = 1; i < width; ++i) c.out.Line(AsmInstruction("clrf", AsmPlus(target, i)));
}

}  // namespace veldrano::compiler
