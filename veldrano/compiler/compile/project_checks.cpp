#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/i2c_slave_check.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/port_change_names.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/setting_numbers.h"
#include "veldrano/compiler/checks/setup_needs.h"
#include "veldrano/compiler/glcd/glcd_wiring.h"
#include "veldrano/compiler/peripherals/dot_matrix.h"
#include "veldrano/compiler/plans/rc5_plan.h"
#include "veldrano/compiler/skeleton/interrupt_section.h"
#include "veldrano/compiler/skeleton/config_words.h"
#include "veldrano/compiler/skeleton/skeleton_writer.h"
#include "veldrano/compiler/peripherals/rc5.h"
#include "veldrano/compiler/usb/usb_descriptor_tables.h"
#include "veldrano/compiler/peripherals/lcd_library.h"
#include "veldrano/compiler/peripherals/mssp.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/plans/motor_step_plan.h"
#include "veldrano/compiler/skeleton/usart_setup.h"
#include "veldrano/compiler/statements/timer_osc_bits.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

// A constant too large for the variable it is written to.
constexpr int kValueTooLarge = 62;

void PostError(Compiler& c, const std::string& text) {
  AddError(c, text);
}

// Where the device keeps a bit, or nullopt for a name that is no bit of it.
std::optional<FoundRegister> BitPlace(Compiler& c, const std::string& name) {
  SymbolLookupContext lookup = c.Lookup();
  if (!FindBitSymbol(lookup, name, "")) return std::nullopt;
  return c.model.device.FoundRegister;
}

bool SamePlace(const FoundRegister& a, const FoundRegister& b) {
  return a.Bank == b.Bank && a.Address == b.Address && a.Bit == b.Bit;
}

// On a chip whose pins each need their change enable (the Interrupt
// window's IOC0, IOC1 ...), the port-change flag ticked with no pin ticked
// and no COUNT counter on (the counters enable their own pins) is raised by
// no pin: a message, since the program may still write IOC itself.
void NoticeChangeFlagWithoutPins(Compiler& c) {
  const ProjectModel& m = c.model;
  const std::string flag = PortChangeFlag(c);
  if (flag.empty()) return;
  bool flagTicked = false, pinListed = false, pinTicked = false;
  for (std::size_t i = 0; i < m.InterruptFlagBits.size() && i < m.InterruptEnabled.size(); ++i) {
    const std::string& name = m.InterruptFlagBits[i];
    const bool ticked = m.InterruptEnabled[i] == 1;
    if (IsChangePinSelection(name)) {
      pinListed = true;
      pinTicked = pinTicked || ticked;
    } else if (vb::SameText(name, flag)) {
      flagTicked = flagTicked || ticked;
    }
  }
  const bool counting = std::any_of(m.CounterSettings.begin(), m.CounterSettings.end(),
                                    [](const CounterConfig& counter) { return counter.ENABLE == 1; });
  if (flagTicked && pinListed && !pinTicked && !counting)
    AddMessage(c, flag + " ticked without an IOC pin: no pin change raises it");
}

// The libraries the start-up code writes need settings they can be built
// with: the matrix's and the graphic LCD's wiring (on ports the chip has:
// a lacking port is their pages' error), the RC5 timing, the motors' step
// rates, the USART's rate.
void CheckLibrarySettings(Compiler& c) {
  const ProjectModel& m = c.model;
  if (m.Matrix.Enable && !LackedPortOf(c, SetUpNeed::Matrix) && !MatrixWiringOf(c))
    PostError(c, "MATRIX" + LoadText(19));
  if (m.Rc5.Enabled) {
    const std::variant<Rc5Timing, Rc5Refusal> rc5 = PlanRc5Settings(m);
    if (const auto* refused = std::get_if<Rc5Refusal>(&rc5)) PostError(c, refused->text);
  }
  if (m.GLcd.Enable && !LackedPortOf(c, SetUpNeed::Glcd) && !GlcdWiringOf(c)) PostError(c, "GLCD" + LoadText(19));
  if (m.UsbSettings.Enabled)
    if (const std::optional<std::string> refused = UsbDescriptorRefusal(m.UsbSettings)) PostError(c, *refused);
  for (int k = 0; k < 3; ++k)
    if (!MotorStepDelayFits(c, k)) PostError(c, "MOTOR " + std::to_string(k + 1) + " -" + LoadText(35));
  const Rs232Settings& rs = m.Rs232Settings;
  if (m.device.Features.HasUsart && rs.Cek232 && !rs.Cob3.empty() && !UsartSetupOf(c)) PostError(c, LoadText(18));
}

}  // namespace

bool LcdPinsIncomplete(const ProjectModel& m) {
  const auto& pins = m.PinAssignment;
  return pins[0].empty() || pins[2].empty() || pins[3].empty() || (pins[1].empty() && m.LcdSettings.BusyTest);
}

void CheckInterruptHandlers(Compiler& c) {
  // A handler answers its flag by any of the flag's names (T0IF, TMR0IF).
  std::vector<FoundRegister> handled;
  for (const std::string& entry : c.records.InterruptTable) {
    if (entry.empty()) continue;
    if (const std::optional<FoundRegister> place = BitPlace(c, HandledFlag(entry))) handled.push_back(*place);
  }
  const ProjectModel& m = c.model;
  std::set<std::string> reported;  // the two edges of one pin are one flag
  for (std::size_t i = 0; i < m.InterruptFlagBits.size() && i < m.InterruptEnabled.size(); ++i) {
    if (m.InterruptFlagBits[i].empty() || m.InterruptEnabled[i] != 1) continue;
    const std::string flag = RaisedFlag(c, m.InterruptFlagBits[i]);
    // Only a source whose enable bit the start-up code sets can be taken.
    if (!BitPlace(c, InterruptEnableBit(flag))) continue;
    const std::optional<FoundRegister> place = BitPlace(c, flag);
    if (!place) continue;
    const bool answered = std::any_of(handled.begin(), handled.end(),
                                      [&](const FoundRegister& h) { return SamePlace(h, *place); });
    if (!answered && reported.insert(flag).second) PostError(c, flag + LoadText(152));
  }
}

void CheckProjectBeforeCompile(Compiler& c) {
  ProjectModel& m = c.model;
  if (SettingNumber(m.OscillatorHz) == 0) PostError(c, LoadText(1));
  if (m.LcdSettings.Cek5[4] == 1 && LcdPinsIncomplete(m)) PostError(c, LoadText(4));
  else if (m.LcdSettings.Cek5[4] == 1 && !LcdDelaysFit(c)) PostError(c, "LCD -" + LoadText(35));
  if (m.SSp.IC2Enable == 1) {
    if (const std::optional<std::string> fault = SoftI2cPinsFault(c)) {
      PostError(c, *fault);
      // Off for this compile; CompileProject puts the setting back at its end.
      m.SSp.IC2Enable = 0;
      c.softI2cRefused = true;
    }
  }
  CheckSetUpPorts(c);
  NoticeChangeFlagWithoutPins(c);
  if (m.device.Features.HasUsart && m.Rs232Settings.Cek232 && m.Rs232Settings.Cob3.empty())
    PostError(c, LoadText(56));
  CheckLibrarySettings(c);
  // LCD pins on a port the chip lacks or left empty are refused above.
  if (!LackedPortOf(c, SetUpNeed::Lcd) && !LcdPinsIncomplete(m))
    if (const std::optional<std::string> refused = LcdSetupRefusal(m)) PostError(c, *refused);
}

void CheckSkeletonSettings(Compiler& c) {
  const ProjectModel& m = c.model;
  for (const std::string& error : ConfigWordErrors(m)) PostError(c, error);
  if (m.Rc5.Enabled && Rc5SettingsFit(m)) {
    // The plan's measure of the interrupt hold takes a label number of its
    // own: the program's numbering goes on as if it had not run.
    const int32_t labels = c.records.LabelCounter;
    const std::variant<Rc5Plan, Rc5Refusal> plan = PlanRc5(m, Rc5MachineOf(c));
    c.records.LabelCounter = labels;
    if (const auto* refused = std::get_if<Rc5Refusal>(&plan)) {
      c.rc5Refused = true;
      PostError(c, refused->text);
    }
  }
}

void CheckI2cSlaveAddress(Compiler& c) {
  const SspSettings& ssp = c.model.SSp;
  if (!StartupWritesI2cSlave(c) || I2cSlaveAddress(ssp)) return;
  AddError(c, c.CurrentLine, AsmNumber(ssp.IC2devADDR, AsmForm::Decimal) + LoadText(kValueTooLarge));
}

}  // namespace veldrano::compiler
