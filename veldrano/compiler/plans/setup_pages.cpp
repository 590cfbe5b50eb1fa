/*
 * Gathers the project's settings into one list of pages, each with its pin texts, whether it is in
 * use and which pins its statements drive, and answers questions on that list. SetUpPages builds
 * the list afresh from the model at each call, and PageOf picks an entry by need. LackedPort then
 * holds the page's pins against the device's registers, and UndrivenPinText holds its driven pins
 * against the Pin Out directions. Problems come back as texts or port names; the caller decides
 * what to do with them.
 */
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

// `nth` counts from 0 and goes down only on pages of this need, since && tests the need first:
// Motor with nth 2 passes two motors and returns the third. The pointer leads into `pages`, so
// that vector must outlive it unchanged.
const SetUpPage* PageOf(const std::vector<SetUpPage>& pages, SetUpNeed need, std::size_t nth) {
  for (const SetUpPage& page : pages)
    if (page.need == need && nth-- == 0) return &page;
  return nullptr;
}

// Pages not in use are listed too, with setUp false, so a caller must test setUp itself.
std::vector<SetUpPage> SetUpPages(Compiler& c) {
  const ProjectModel& m = c.model;
  SymbolLookupContext lookup = c.Lookup();
  std::vector<SetUpPage> pages;
  const auto& pins = m.PinAssignment;
  SetUpPage lcd{"LCD", SetUpNeed::Lcd, m.LcdSettings.Cek5[4] == 1, {pins.begin(), pins.begin() + kLcdPins}};
  // R/W is driven only by the busy test; the data lines read the busy flag
  // in the test's own routine, which gives their direction back.
  lcd.driven = {{"RS", pins[0]}, {"E", pins[2]}, {"data", pins[3]}};
  // R/W goes in second place, giving RS, R/W, E, data; UndrivenPinText names the first offender in
  // this order.
  if (m.LcdSettings.BusyTest) lcd.driven.insert(lcd.driven.begin() + 1, DrivenPin{"R/W", pins[1]});
  pages.push_back(std::move(lcd));
  SetUpPage keypad{"Keypad", SetUpNeed::Keypad, false, {}, true};
  for (std::size_t line = 0; line < 2 * kKeypadLines; ++line) {
    // A line not ticked adds no pin, so its text is never checked; one ticked line is enough to
    // set the page up.
    if (m.KeypadSettings.Cek6[line] != 1) continue;
    keypad.setUp = true;
    const std::string& pin = pins[kFirstKeypadPin + line];
    keypad.pins.push_back(pin);
    // The scan drives the rows one by one.
    if (line < kKeypadLines) keypad.driven.push_back({"row " + std::to_string(line + 1), pin});
  }
  pages.push_back(std::move(keypad));
  const GlcdSettings& g = m.GLcd;
  pages.push_back({"GLCD", SetUpNeed::Glcd, g.Enable, {g.Bus, g.Cs1, g.Cs2, g.Di, g.E, g.Rw, g.Reset}, false,
                   {{"data", g.Bus}, {"CS1", g.Cs1}, {"CS2", g.Cs2}, {"D/I", g.Di}, {"E", g.E}, {"R/W", g.Rw},
                    {"RST", g.Reset}}});
  const Rs232Settings& u = m.Rs232Settings;
  pages.push_back({"USART", SetUpNeed::Usart, u.Cek232, {u.Cob1, u.Cob2}});
  // The I2C lines are pins of the page where the chip has no master of its own.
  const bool softI2c = !FindRegisterSymbol(lookup, "SSPCON2");
  const bool i2c = m.SSp.IC2Enable == 1 && m.SSp.SSPmode > 5;
  pages.push_back({"I2C", SetUpNeed::Mssp, i2c, softI2c ? std::vector<std::string>{m.SSp.IC2sda, m.SSp.IC2scl}
                                                        : std::vector<std::string>{}});
  pages.push_back({"1-Wire", SetUpNeed::OneWire, m.OWire.Enable, {m.OWire.DQpin}});
  // An empty RC5 pin is the RC5 plan's refusal.
  pages.push_back({"RC5", SetUpNeed::Rc5, m.Rc5.Enabled, {m.Rc5.Rx_port, m.Rc5.Tx_port}, false,
                   {{"TX", m.Rc5.Tx_port, "rc5out"}}});
  const Mm53200Settings& codec = m.Mm53200Settings;
  pages.push_back({"Codec", SetUpNeed::Codec, codec.Abi53200, {codec.Port53200, codec.PortTX53200}, true,
                   {{"TX", codec.PortTX53200, "cod53200"}}});
  const DisplaySettings& d = m.DisplaySettings;
  pages.push_back({"Serial display", SetUpNeed::SerialDisplay, d.DispEnable != 0, {d.COB6[0], d.COB6[1], d.COB6[2]},
                   true, {{"data enable", d.COB6[0]}, {"serial data", d.COB6[1]}, {"clock", d.COB6[2]}}});
  const MatrixSettings& x = m.Matrix;
  pages.push_back({"Matrix", SetUpNeed::Matrix, x.Enable, {x.A0, x.A1, x.A2, x.Bus, x.Ce1, x.Rd, x.Wr}, false,
                   {{"A0", x.A0}, {"A1", x.A1}, {"A2", x.A2}, {"data", x.Bus}, {"CE1", x.Ce1}, {"RD", x.Rd},
                    {"WR", x.Wr}}});
  // Motors not in use keep their place, so `nth` in PageOf equals the index in Mot: nth 1 is
  // "Motor 2".
  for (std::size_t i = 0; i < m.Mot.size(); ++i)
    pages.push_back({"Motor " + std::to_string(i + 1), SetUpNeed::Motor, m.Mot[i].InUse(), {m.Mot[i].Port}});
  return pages;
}

// Pins are tried in page order and the first lacked port wins. Texts that name no port are passed
// over, and setUp is not consulted.
std::optional<std::string> LackedPort(SymbolLookupContext& lookup, const SetUpPage& page) {
  for (const std::string& pin : page.pins)
    if (const std::optional<std::string> port = PortOfPin(pin); port && !IsDeviceRegister(lookup, *port)) return port;
  return std::nullopt;
}

// Looks only at the first page of the need, so for Motor at "Motor 1". A need without a page, such
// as Ccp, gives nullopt, the same answer as a page without a lacked port.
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

std::optional<std::string> UndrivenPinText(Compiler& c, const SetUpPage& page, std::string_view keyword) {
  for (const DrivenPin& driven : page.driven) {
    // An entry with an empty `by` counts for every statement; RC5's TX counts only when the
    // keyword is exactly "rc5out".
    if (!driven.by.empty() && driven.by != keyword) continue;
    const std::optional<PinText> pin = ReadPinText(driven.pin);
    const std::optional<int> port = pin ? PortIndexOf(pin->port) : std::nullopt;
    // A text that names no known port has no direction to look up, so it is passed over here.
    if (!port) continue;
    // A pin, a group of data lines, or a whole port.
    const PinGroup group = pin->group.value_or(PinGroup::Eight);
    int first = group == PinGroup::HighNibble ? 4 : 0;
    int last = group == PinGroup::LowNibble ? 3 : 7;
    // A single bit replaces the group's range: "PORTB,3" checks bit 3 alone, while a HighNibble
    // group checks 4 to 7 and a whole port 0 to 7.
    if (pin->bit) first = last = *pin->bit;
    for (int bit = first; bit <= last; ++bit)
      if (c.model.PinDirection[static_cast<std::size_t>(*port)][static_cast<std::size_t>(bit)] != 0)
        return page.name + " " + driven.function + " on " + pin->port + "," + std::to_string(bit) +
               " is an input in the Pin Out window; the " + page.name + " drives it: make it an output";
  }
  return std::nullopt;
}

std::string EmptyPinText(const std::string& page) { return page + " set up with a pin left empty"; }

}  // namespace veldrano::compiler
