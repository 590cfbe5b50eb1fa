// The character LCD's set-up: RS, RW and E become bit aliases, the data-bus
// setting gives the port and the bus, the settings give the command operands.
#include <array>
#include <optional>
#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compile_statement.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/setting_numbers.h"
#include "veldrano/compiler/peripherals/lcd_library.h"
#include "veldrano/compiler/skeleton/skeleton_writer.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

constexpr int kBadConfiguration = 19;  // " Erred configuration of the peripheral one"
constexpr int kLineNotSupported = 20;  // "Number Of the "Line" not supported"
constexpr int kLcdAddressCommand = 128;
constexpr int kLcdLines = 4;

// The control pins and their PinAssignment entries.
struct ControlPin {
  const char* role;
  std::size_t entry;
};
constexpr ControlPin kControlPins[] = {{"RS", 0}, {"RW", 1}, {"E", 2}};

// The endings of the data-bus setting.
struct BusEnding {
  const char* bits;
  LcdBus bus;
};
constexpr BusEnding kBusEndings[] = {{"0/7", LcdBus::Eight}, {"0/3", LcdBus::LowNibble}, {"4/7", LcdBus::HighNibble}};

bool BusyFlagUsed(const ProjectModel& m) { return m.LcdSettings.BusyTest; }

// The port and the bit of a pin text "PORTB,3" or "PORTB 3"; nullopt when
// the text has no separator.
struct PinText {
  std::string port, bit;
};
std::optional<PinText> ReadPin(const std::string& text) {
  std::size_t sep = text.find(',');
  if (sep == std::string::npos) sep = text.find(' ');
  if (sep == std::string::npos) return std::nullopt;
  return PinText{text.substr(0, sep), text.substr(sep + 1)};
}

// The bit operand of a role, "PORTB,3" also for the blank form; nullopt
// when the role writes no line.
std::optional<std::string> RolePin(const Compiler& c, const std::string& role) {
  for (const ControlPin& p : kControlPins) {
    if (role != p.role) continue;
    if (role == "RW" && !BusyFlagUsed(c.model)) return std::nullopt;
    const std::string& text = c.model.PinAssignment[p.entry];
    const auto pin = ReadPin(text);
    return pin ? pin->port + "," + pin->bit : text;
  }
  return std::nullopt;
}

void EmitPinLine(Compiler& c, const char* mnemonic, const std::string& role) {
  if (const auto pin = RolePin(c, role)) c.out.Line(AsmInstruction(mnemonic, *pin));
}

// DIM role AS port bit; false when the text has no separator.
bool DeclarePin(Compiler& c, const char* role, const std::string& text) {
  const auto pin = ReadPin(text);
  if (!pin) return false;
  CompileStatementTokens(c, {"DIM", role, "AS", pin->port, pin->bit.substr(0, 1)});
  return true;
}

// Port and bus of a data-bus text such as PORTD0/7; false for another ending.
bool ReadDataBus(Compiler& c, const std::string& text) {
  const std::size_t slash = text.find('/');
  c.lcd.dataPort = slash != std::string::npos && slash >= 2 ? text.substr(0, slash - 1) : std::string();
  const std::string ending = text.size() >= 3 ? text.substr(text.size() - 3) : text;
  for (const BusEnding& e : kBusEndings) {
    if (ending != e.bits) continue;
    c.lcd.bus = e.bus;
    return true;
  }
  return false;
}

LcdCommandTexts CommandTexts(const ProjectModel& m) {
  const auto& flags = m.LcdSettings.Cek5;
  const int blink = flags[0];
  const int cursor = flags[3] == 1 ? 1 : 0;
  LcdCommandTexts t;
  t.FunctionSet =
      "b'001" + std::to_string(flags[1]) + std::to_string(m.LcdNBit) + std::to_string(flags[2]) + "00'";
  t.EntryMode = "b'00000110'";
  t.Home = "b'00000010'";
  t.DisplayOn = 12 + 2 * cursor + blink;
  t.DisplayOff = 8 + 2 * cursor + blink;
  t.ShiftDisplayLeft = "b'00011000'";
  t.ShiftDisplayRight = "b'00011100'";
  t.ShiftCursorLeft = "b'00010000'";
  t.ShiftCursorRight = "b'00010100'";
  return t;
}

}  // namespace

void SetupLcdPins(Compiler& c) {
  const ProjectModel& m = c.model;
  if (m.LcdSettings.Cek5[4] != 1) return;
  for (const ControlPin& p : kControlPins) {
    if (std::string(p.role) == "RW" && !BusyFlagUsed(m)) continue;
    if (!DeclarePin(c, p.role, m.PinAssignment[p.entry])) {
      AddError(c, LoadText(kBadConfiguration));
      return;
    }
  }
  if (!ReadDataBus(c, m.PinAssignment[3])) {
    AddError(c, LoadText(kBadConfiguration));
    return;
  }
  c.lcd.commands = CommandTexts(m);
}

void EmitLcdPinSet(Compiler& c, const std::string& role) { EmitPinLine(c, "bsf", role); }
void EmitLcdPinClear(Compiler& c, const std::string& role) { EmitPinLine(c, "bcf", role); }

namespace {

// nullopt for an unknown line, or an address beyond a 16-bit integer.
std::optional<int16_t> LocateAddress(const ProjectModel& m, int64_t line, int64_t column) {
  if (line < 1 || line > static_cast<int64_t>(kLcdLines)) return std::nullopt;
  return vb::CInt(kLcdAddressCommand + static_cast<double>(column) + SettingNumber(m.LcdLineAddress[line - 1]));
}

}  // namespace

std::optional<std::string> LcdLocateRefusal(const ProjectModel& m, int64_t line, int64_t column) {
  if (LocateAddress(m, line, column)) return std::nullopt;
  return std::to_string(line) + LoadText(kLineNotSupported);
}

int64_t ComputeLcdLocateAddress(Compiler& c, int64_t line, int64_t column) {
  if (const std::optional<int16_t> address = LocateAddress(c.model, line, column)) return *address;
  AddErrorOrDefect(c, *LcdLocateRefusal(c.model, line, column));
  return column;
}

}  // namespace veldrano::compiler
