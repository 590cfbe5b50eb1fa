#include "veldrano/compiler/plans/setup_pages.h"

#include <utility>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/port_pin.h"
#include "veldrano/project/model/project_model.h"

namespace veldrano::compiler {
namespace {

constexpr std::size_t kFirstKeypadPin = 4;  // PinAssignment: the keypad's lines after the LCD's
constexpr std::size_t kLcdPins = 4;

// The port register a pin text names, in capitals: "PORTB" of "PORTB,3",
// "PORTB4/7" and "RB1"; nullopt for an empty text, "none" and texts of no
// pin's form.
std::optional<std::string> PortOfPin(const std::string& pin) {
  const std::optional<PinText> text = ReadPinText(pin);
  if (!text) return std::nullopt;
  return vb::UCase(text->port);
}

}  // namespace

const SetUpPage* PageOf(const std::vector<SetUpPage>& pages, SetUpNeed need, std::size_t nth) {
  for (const SetUpPage& page : pages)
    if (page.need == need && nth-- == 0) return &page;
  return nullptr;
}

std::vector<SetUpPage> SetUpPages(Compiler& c) {
  const ProjectModel& m = c.model;
  SymbolLookupContext lookup = c.Lookup();
  std::vector<SetUpPage> pages;
  const auto& pins = m.PinAssignment;
  pages.push_back({"LCD", SetUpNeed::Lcd, m.LcdSettings.Cek5[4] == 1, {pins.begin(), pins.begin() + kLcdPins}});
  SetUpPage keypad{"Keypad", SetUpNeed::Keypad, false, {}, true};
  for (std::size_t line = 0; line < 2 * kKeypadLines; ++line) {
    if (m.KeypadSettings.Cek6[line] != 1) continue;
    keypad.setUp = true;
    keypad.pins.push_back(pins[kFirstKeypadPin + line]);
  }
  pages.push_back(std::move(keypad));
  const GlcdSettings& g = m.GLcd;
  pages.push_back({"GLCD", SetUpNeed::Glcd, g.Enable, {g.Bus, g.Cs1, g.Cs2, g.Di, g.E, g.Rw, g.Reset}});
  const Rs232Settings& u = m.Rs232Settings;
  pages.push_back({"USART", SetUpNeed::Usart, u.Cek232, {u.Cob1, u.Cob2}});
  // The I2C lines are pins of the page where the chip has no master of its own.
  const bool softI2c = !FindRegisterSymbol(lookup, "SSPCON2");
  const bool i2c = m.SSp.IC2Enable == 1 && m.SSp.SSPmode > 5;
  pages.push_back({"I2C", SetUpNeed::Mssp, i2c, softI2c ? std::vector<std::string>{m.SSp.IC2sda, m.SSp.IC2scl}
                                                        : std::vector<std::string>{}});
  pages.push_back({"1-Wire", SetUpNeed::OneWire, m.OWire.Enable, {m.OWire.DQpin}});
  // An empty RC5 pin is the RC5 plan's refusal.
  pages.push_back({"RC5", SetUpNeed::Rc5, m.Rc5.Enabled, {m.Rc5.Rx_port, m.Rc5.Tx_port}});
  const Mm53200Settings& codec = m.Mm53200Settings;
  pages.push_back({"Codec", SetUpNeed::Codec, codec.Abi53200, {codec.Port53200, codec.PortTX53200}, true});
  const DisplaySettings& d = m.DisplaySettings;
  pages.push_back(
      {"Serial display", SetUpNeed::SerialDisplay, d.DispEnable != 0, {d.COB6[0], d.COB6[1], d.COB6[2]}, true});
  const MatrixSettings& x = m.Matrix;
  pages.push_back({"Matrix", SetUpNeed::Matrix, x.Enable, {x.A0, x.A1, x.A2, x.Bus, x.Ce1, x.Rd, x.Wr}});
  for (std::size_t i = 0; i < m.Mot.size(); ++i)
    pages.push_back({"Motor " + std::to_string(i + 1), SetUpNeed::Motor, m.Mot[i].InUse(), {m.Mot[i].Port}});
  return pages;
}

std::optional<std::string> LackedPort(SymbolLookupContext& lookup, const SetUpPage& page) {
  for (const std::string& pin : page.pins)
    if (const std::optional<std::string> port = PortOfPin(pin); port && !IsDeviceRegister(lookup, *port)) return port;
  return std::nullopt;
}

std::optional<std::string> LackedPortOf(Compiler& c, SetUpNeed need) {
  const std::vector<SetUpPage> pages = SetUpPages(c);
  const SetUpPage* page = PageOf(pages, need);
  if (!page) return std::nullopt;
  SymbolLookupContext lookup = c.Lookup();
  return LackedPort(lookup, *page);
}

std::string LackedPortText(const SetUpPage& page, const std::string& port, const std::string& device) {
  return page.name + " set up on " + port + ", a port the " + device + " lacks";
}

std::string EmptyPinText(const std::string& page) { return page + " set up with a pin left empty"; }

}  // namespace veldrano::compiler
