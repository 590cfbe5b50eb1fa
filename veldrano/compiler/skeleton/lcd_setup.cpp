// The character LCD's set-up: RS, RW and E become bit aliases, the data-bus
// setting gives the port and the bus, the settings give the commands.
#include <array>
#include <optional>
#include <string>

#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/port_pin.h"
#include "veldrano/compiler/peripherals/lcd_library.h"
#include "veldrano/compiler/skeleton/skeleton_writer.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

constexpr int kBadConfiguration = 19;  // " Erred configuration of the peripheral one"

// The set-up as the settings give it: the control pins that are declared
// and the data bus.
struct LcdSetup {
  std::array<std::optional<PinText>, std::size(kLcdControlPins)> pins;  // nullopt: RW without the busy test
  std::string dataPort;
  LcdBus bus = LcdBus::Eight;
};

// nullopt when a control pin or the data bus is of no form the LCD takes.
std::optional<LcdSetup> PlanLcdSetup(const ProjectModel& m) {
  LcdSetup plan;
  for (std::size_t k = 0; k < plan.pins.size(); ++k) {
    const LcdControlPin& p = kLcdControlPins[k];
    if (std::string(p.role) == "RW" && !LcdBusyFlagUsed(m)) continue;
    plan.pins[k] = ReadPinText(m.PinAssignment[p.entry]);
    if (!plan.pins[k] || !plan.pins[k]->bit) return std::nullopt;
  }
  const std::optional<PinText> bus = ReadPinText(m.PinAssignment[3]);
  if (!bus || !bus->group) return std::nullopt;
  plan.dataPort = bus->port;
  plan.bus = *bus->group;
  return plan;
}

// The commands of the settings: function set (bus width, lines, font) and
// the display control with the cursor and blink flags.
LcdCommands CommandsOf(const ProjectModel& m) {
  const auto& flags = m.LcdSettings.Cek5;
  const int blink = flags[0];
  const int cursor = flags[3] == 1 ? 1 : 0;
  LcdCommands t;
  t.FunctionSet = 0x20 | (flags[1] != 0 ? 0x10 : 0) | (m.LcdNBit != 0 ? 0x08 : 0) | (flags[2] != 0 ? 0x04 : 0);
  t.DisplayOn = 12 + 2 * cursor + blink;
  t.DisplayOff = 8 + 2 * cursor + blink;
  return t;
}

}  // namespace

std::optional<std::string> LcdSetupRefusal(const ProjectModel& m) {
  if (m.LcdSettings.Cek5[4] != 1 || PlanLcdSetup(m)) return std::nullopt;
  return LoadText(kBadConfiguration);
}

void SetupLcdPins(Compiler& c, DimDeclarer declare) {
  const ProjectModel& m = c.model;
  if (m.LcdSettings.Cek5[4] != 1) return;
  const std::optional<LcdSetup> plan = PlanLcdSetup(m);
  if (!plan) return;  // refused by the project's check
  for (std::size_t k = 0; k < plan->pins.size(); ++k) {
    const std::optional<PinText>& pin = plan->pins[k];
    if (pin) declare(c, {"DIM", kLcdControlPins[k].role, "AS", pin->port, std::to_string(*pin->bit)});
  }
  c.lcd.dataPort = plan->dataPort;
  c.lcd.bus = plan->bus;
  c.lcd.commands = CommandsOf(m);
}

}  // namespace veldrano::compiler
