// The character LCD's set-up: RS, RW and E become bit aliases, the data-bus
// setting gives the port and the bus, the settings give the command operands.
#include <array>
#include <optional>
#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/peripherals/lcd_library.h"
#include "veldrano/compiler/skeleton/skeleton_writer.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

constexpr int kBadConfiguration = 19;  // " Erred configuration of the peripheral one"

// The endings of the data-bus setting.
struct BusEnding {
  const char* bits;
  LcdBus bus;
};
constexpr BusEnding kBusEndings[] = {{"0/7", LcdBus::Eight}, {"0/3", LcdBus::LowNibble}, {"4/7", LcdBus::HighNibble}};

// DIM role AS port bit; false when the text has no separator.
bool DeclarePin(Compiler& c, DimDeclarer declare, const char* role, const std::string& text) {
  const auto pin = ReadLcdPin(text);
  if (!pin) return false;
  declare(c, {"DIM", role, "AS", pin->port, pin->bit.substr(0, 1)});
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

void SetupLcdPins(Compiler& c, DimDeclarer declare) {
  const ProjectModel& m = c.model;
  if (m.LcdSettings.Cek5[4] != 1) return;
  for (const LcdControlPin& p : kLcdControlPins) {
    if (std::string(p.role) == "RW" && !LcdBusyFlagUsed(m)) continue;
    if (!DeclarePin(c, declare, p.role, m.PinAssignment[p.entry])) {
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


}  // namespace veldrano::compiler
