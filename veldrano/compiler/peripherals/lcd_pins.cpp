// The character LCD's control pins as the library and the start-up code
// write them, and the display-data address of LOCATE.
#include <optional>
#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/port_pin.h"
#include "veldrano/compiler/core/setting_numbers.h"
#include "veldrano/compiler/peripherals/lcd_library.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

constexpr int kLineNotSupported = 20;  // "Number Of the "Line" not supported"
constexpr int kLcdAddressCommand = 128;
constexpr int kLcdLines = 4;

// The bit operand of a role, "PORTB,3" also for the blank form; nullopt
// when the role writes no line.
std::optional<std::string> RolePin(const Compiler& c, const std::string& role) {
  for (const LcdControlPin& p : kLcdControlPins) {
    if (role != p.role) continue;
    if (role == "RW" && !LcdBusyFlagUsed(c.model)) return std::nullopt;
    const std::string& text = c.model.PinAssignment[p.entry];
    const std::optional<PinText> pin = ReadPinText(text);
    return pin && pin->bit ? pin->port + "," + std::to_string(*pin->bit) : text;
  }
  return std::nullopt;
}

void EmitPinLine(Compiler& c, const char* mnemonic, const std::string& role) {
  if (const auto pin = RolePin(c, role)) c.out.Line(AsmInstruction(mnemonic, *pin));
}

// nullopt for an unknown line, or an address beyond a 16-bit integer.
std::optional<int16_t> LocateAddress(const ProjectModel& m, int64_t line, int64_t column) {
  if (line < 1 || line > static_cast<int64_t>(kLcdLines)) return std::nullopt;
  return vb::CInt(kLcdAddressCommand + static_cast<double>(column) + SettingNumber(m.LcdLineAddress[line - 1]));
}

}  // namespace

bool LcdBusyFlagUsed(const ProjectModel& m) { return m.LcdSettings.BusyTest; }

void EmitLcdPinSet(Compiler& c, const std::string& role) { EmitPinLine(c, "bsf", role); }
void EmitLcdPinClear(Compiler& c, const std::string& role) { EmitPinLine(c, "bcf", role); }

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
