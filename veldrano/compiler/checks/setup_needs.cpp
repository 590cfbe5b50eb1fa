// The set-up needs of the statements: the pages of settings they build on,
// the CCP module's mode, the chip's voltage reference.
#include "veldrano/compiler/checks/setup_needs.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <variant>

#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/symbol_places.h"
#include "veldrano/compiler/checks/statement_checkers.h"
#include "veldrano/compiler/glcd/glcd_wiring.h"
#include "veldrano/compiler/peripherals/dot_matrix.h"
#include "veldrano/compiler/peripherals/mm53200.h"
#include "veldrano/compiler/peripherals/mssp.h"
#include "veldrano/compiler/peripherals/one_wire.h"
#include "veldrano/compiler/peripherals/rc5.h"
#include "veldrano/compiler/statements/motor_statements.h"
#include "veldrano/project/model/setting_conversions.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

constexpr int kConfigurationWrong = 19;
constexpr int kNotSupported = 74;
constexpr int kCcpWrong = 84;
constexpr int kModeNotSupported = 92;
constexpr int kLcdNotUsed = 59;
constexpr int kUsartNotSet = 56;
constexpr int kPeripheralNotSet = 99;
constexpr int kRc5NotSet = 93;
constexpr int kNoKeypadLine = 25;
constexpr int kNoKeyCode = 75;
constexpr std::size_t kNoKeyEntry = 16;

// Posts the error of a page on a port the chip lacks; true when it did.
bool PostLackedPort(StatementCheck& k, const SetUpPage* page) {
  if (!page) return false;
  const std::optional<std::string> port = LackedPort(k.lookup(), *page);
  if (!port) return false;
  k.Post(LackedPortText(*page, *port, k.model().DeviceName));
  return true;
}

bool PostLackedPort(StatementCheck& k, SetUpNeed need) {
  return PostLackedPort(k, PageOf(SetUpPages(k.compiler()), need));
}

// The CCP module number of token 1, when a CCP statement takes it.
std::optional<std::size_t> CcpModule(StatementCheck& k) {
  const std::optional<int64_t> module = k.Number(1);
  if (!module || *module < 1 || *module > CcpModuleLargest(k)) return std::nullopt;
  return static_cast<std::size_t>(*module);
}

// The module of token 1 is set up in the keyword's mode (capture, compare or
// PWM), as a CCP module or as an enhanced one; a chip without a CCP module
// has none set up. Without a CCP module PWM drives a pin in software.
void CheckCcpMode(StatementCheck& k) {
  const std::string word = k.Lower(0);
  const int16_t mode = word.find("capture") != std::string::npos   ? 1
                       : word.find("compare") != std::string::npos ? 2
                                                                   : 3;
  if (mode == 3 && !k.IsRegister("eccp" + k.Tok(1) + "con") && !k.device().Features.HasCcp1) return;
  const std::optional<std::size_t> n = CcpModule(k);
  if (!n) return;  // the statement's check refuses the number
  const PwmSettings& s = k.model().PwmSettings;
  // A module not set up in the mode is one error, at its first statement.
  if (CcpModuleCount(k) == 0 || (s.IndCCP[*n] != mode && s.EIndCCP[*n] != mode))
    k.PostOnce("CCP " + std::to_string(*n) + " mode " + std::to_string(mode), LoadText(kCcpWrong));
}

bool CheckUsartPage(StatementCheck& k) {
  const Rs232Settings& s = k.model().Rs232Settings;
  // On a chip with the module an empty rate is the project check's error.
  const bool software = !k.device().Features.HasUsart;
  if (!s.Cek232 || (software && (s.Cob3.empty() || s.Cob1.empty() || s.Cob2.empty()))) {
    k.TextOnly(kUsartNotSet);
    return false;
  }
  PostLackedPort(k, SetUpNeed::Usart);
  return true;
}

bool CheckMsspPage(StatementCheck& k) {
  const SspSettings& ssp = k.model().SSp;
  if (ssp.IC2Enable != 1) {
    k.TokenBlank(k.Tok(0), kConfigurationWrong);
    return false;
  }
  if (!MsspModeSupported(k.compiler())) {
    k.TextOnly(kModeNotSupported);
    return false;
  }
  if (ssp.SSPmode <= 5) return true;
  const bool softMaster = !k.IsDeviceReg("SSPCON2");
  const bool wrong = ssp.IC2devADDR > 255 || ssp.IC2devADDR == 0 || SoftI2cPinsFault(k.compiler()) ||
                     // The masters know three bus speeds only.
                     ((softMaster || ssp.SSPmode == 8) && !I2cBusHz(ssp.IC2BitRate));
  if (wrong) {
    k.TokenBlank(k.Tok(0), kConfigurationWrong);
    return false;
  }
  return !PostLackedPort(k, SetUpNeed::Mssp);
}

bool CheckOneWirePage(StatementCheck& k) {
  if (k.model().OWire.Enable && PostLackedPort(k, SetUpNeed::OneWire)) return true;
  if (!OneWireBusPin(k.compiler())) k.TextOnly(kPeripheralNotSet);
  return true;
}

bool CheckRc5Page(StatementCheck& k) {
  const Rc5Settings& r = k.model().Rc5;
  // A carrier of 0 is the project's RC5 error: the statements build nothing.
  if (LeadingReal(k.model().OscillatorHz) == 0) throw CheckFailure("oscillator of 0");
  // The statement's own pin must be there; the other one only draws a notice.
  const bool receive = k.Lower(0) == "rc5in";
  const std::string& own = receive ? r.Rx_port : r.Tx_port;
  const std::string& other = receive ? r.Tx_port : r.Rx_port;
  // Settings the project refused (a pin left empty among them): its one error.
  if (r.Enabled && std::holds_alternative<Rc5Refusal>(PlanRc5Settings(k.model()))) return true;
  if (!r.Enabled || !Rc5PinGiven(own)) {
    k.TextOnly(kRc5NotSet);
    return true;
  }
  if (PostLackedPort(k, SetUpNeed::Rc5)) return true;
  if (!Rc5PinGiven(other)) k.Notice(kRc5NotSet);
  return true;
}

bool CheckKeypadPage(StatementCheck& k) {
  const KeypadSettings& pad = k.model().KeypadSettings;
  const auto none = [&](std::size_t first) {
    return std::all_of(pad.Cek6.begin() + static_cast<std::ptrdiff_t>(first),
                       pad.Cek6.begin() + static_cast<std::ptrdiff_t>(first + kKeypadLines),
                       [](int16_t on) { return on == 0; });
  };
  if (none(0) || none(kKeypadLines)) {
    k.TextOnly(kNoKeypadLine);
    return false;
  }
  if (pad.CommRet[kNoKeyEntry].empty()) {
    k.TextOnly(kNoKeyCode);
    return false;
  }
  PostLackedPort(k, SetUpNeed::Keypad);
  return true;
}

bool CheckMatrixPage(StatementCheck& k) {
  const MatrixSettings& m = k.model().Matrix;
  if (!m.Enable) {
    k.TokenBlank(k.Tok(0), kConfigurationWrong);
    return false;
  }
  // An empty setting, or one that names no pin of the device.
  if (!PostLackedPort(k, SetUpNeed::Matrix) && !MatrixWiringOf(k.compiler())) k.TextOnly(kConfigurationWrong);
  return true;
}

bool CheckMotorPage(StatementCheck& k) {
  const std::optional<int64_t> number = k.Number(1);
  if (!number || *number < 1 || *number > static_cast<int64_t>(k.model().Mot.size())) return true;
  const auto m = static_cast<std::size_t>(*number - 1);
  if (!k.model().Mot[m].InUse()) {
    k.TokenBlank(k.Tok(0), kConfigurationWrong);
    return false;
  }
  if (PostLackedPort(k, PageOf(SetUpPages(k.compiler()), SetUpNeed::Motor, m))) return false;
  // The port text names the motor's port and its direction register.
  const MotorLines lines = MotorLinesOf(k.model().Mot[m].Port);
  if (lines.port.empty() || !k.IsDeviceReg(lines.port) || !k.IsDeviceReg(lines.tris)) {
    k.TokenBlank(k.Tok(0), kConfigurationWrong);
    return false;
  }
  return true;
}

// PEEK and POKE drive the EEPROM's unlock register and the bits of its
// read, write and end-of-write.
bool CheckDataEeprom(StatementCheck& k) {
  constexpr std::string_view kBits[] = {"rd", "wr", "wren", "eeif"};
  const bool eeprom = k.IsDeviceReg("EECON2") && std::all_of(std::begin(kBits), std::end(kBits), [&](std::string_view bit) {
                        return k.IsBit(bit);
                      });
  if (!eeprom) k.TextOnly(kNotSupported);
  return eeprom;
}

// The voltage reference: VRCON or CVRCON, and for VOUTON and VOUTOFF the
// bit that puts the reference on its pin.
bool CheckVoltageReference(StatementCheck& k, bool output) {
  const bool module = k.IsDeviceReg("VRCON") || k.IsDeviceReg("CVRCON");
  if (!module || (output && !k.IsBit("vroe") && !k.IsBit("cvroe"))) {
    k.TextOnly(kNotSupported);
    return false;
  }
  return true;
}

}  // namespace

namespace {

// A pin the chip has that can be an output: its port bit is read and written
// (an input-only pin reads only, a bit past the port's pins is unimplemented).
bool CanDrive(Compiler& c, const SoftI2cPin& pin) {
  const std::optional<FoundRegister> port = FindRegisterPlace(c, pin.portRegister);
  if (!port || !RegisterMap::InRange(port->Bank, port->Address, pin.bit)) return false;
  return std::as_const(c.model.device.RegisterMap)(port->Bank, port->Address, pin.bit).BitAccess == kBitReadWrite;
}

}  // namespace

std::optional<std::string> SoftI2cPinsFault(Compiler& c) {
  SymbolLookupContext lookup = c.Lookup();
  const SspSettings& ssp = c.model.SSp;
  if (IsDeviceRegister(lookup, "SSPCON2")) return std::nullopt;
  if (ssp.IC2scl.empty() || ssp.IC2sda.empty()) return EmptyPinText("I2C");
  if (LackedPortOf(c, SetUpNeed::Mssp)) return std::nullopt;
  const std::optional<SoftI2cLines> lines = SoftI2cLinesOf(ssp);
  // One pin cannot be both lines of the bus; in an SPI mode the module's own pins carry it.
  const bool onePin = lines && lines->scl.port == lines->sda.port && lines->scl.bit == lines->sda.bit;
  if (!lines || (onePin && ssp.SSPmode > 5))
    return " - I2C - " + LoadText(kConfigurationWrong);
  // The lines are driven through their direction bits, which a 12-bit core's ports lack.
  for (const SoftI2cPin& pin : {lines->scl, lines->sda})
    if (!IsDeviceRegister(lookup, pin.directionRegister)) return " - I2C - " + LoadText(kNotSupported);
  for (const SoftI2cPin& pin : {lines->scl, lines->sda})
    if (!CanDrive(c, pin)) return " - I2C - " + LoadText(kConfigurationWrong);
  return std::nullopt;
}

void CheckSetUpPorts(Compiler& c) {
  SymbolLookupContext lookup = c.Lookup();
  for (const SetUpPage& page : SetUpPages(c)) {
    if (!page.setUp) continue;
    if (const std::optional<std::string> port = LackedPort(lookup, page))
      AddError(c, LackedPortText(page, *port, c.model.DeviceName));
    else if (page.everyPinNeeded && std::any_of(page.pins.begin(), page.pins.end(),
                                                [](const std::string& pin) { return vb::Trim(pin).empty(); }))
      AddError(c, EmptyPinText(page.name));
  }
}

namespace {

bool CheckPage(StatementCheck& k, SetUpNeed need) {
  switch (need) {
    case SetUpNeed::None:
      return true;
    case SetUpNeed::Lcd:
      if (k.model().LcdSettings.Cek5[4] != 1) k.TextOnly(kLcdNotUsed);
      else PostLackedPort(k, need);
      return true;
    case SetUpNeed::Glcd:
      if (!k.model().GLcd.Enable) {
        k.TokenBlank(k.Tok(0), kConfigurationWrong);
        return false;
      }
      if (!PostLackedPort(k, need) && !GlcdWiringOf(k.compiler())) k.TextOnly(kConfigurationWrong);
      return true;
    case SetUpNeed::Hid:
      if (!k.model().UsbSettings.Enabled) {
        k.TokenBlank(k.Tok(0), kConfigurationWrong);
        return false;
      }
      return true;
    case SetUpNeed::Usart:
      return CheckUsartPage(k);
    case SetUpNeed::Mssp:
      return CheckMsspPage(k);
    case SetUpNeed::OneWire:
      return CheckOneWirePage(k);
    case SetUpNeed::Rc5:
      return CheckRc5Page(k);
    case SetUpNeed::Keypad:
      return CheckKeypadPage(k);
    case SetUpNeed::Codec: {
      const Mm53200Settings& codec = k.model().Mm53200Settings;
      if (!codec.Abi53200 || codec.Freq53200 == 0) {
        k.TextOnly(kConfigurationWrong);
        return false;
      }
      if (PostLackedPort(k, need)) return true;
      if (const std::optional<int> text = Mm53200Refusal(k.compiler(), k.Lower(0) == "cod53200"))
        k.TokenFirst(k.Upper(0), *text);
      return true;
    }
    case SetUpNeed::SerialDisplay:
      if (k.model().DisplaySettings.DispEnable == 0) k.TokenFirst(k.Tok(0), kConfigurationWrong);
      else PostLackedPort(k, need);
      return true;
    case SetUpNeed::Matrix:
      return CheckMatrixPage(k);
    case SetUpNeed::Motor:
      return CheckMotorPage(k);
    case SetUpNeed::Ccp:
      CheckCcpMode(k);
      return true;
    case SetUpNeed::VoltageReference:
      return CheckVoltageReference(k, false);
    case SetUpNeed::VoltageReferenceOutput:
      return CheckVoltageReference(k, true);
    case SetUpNeed::DataEeprom:
      return CheckDataEeprom(k);
  }
  return true;
}

}  // namespace

bool CheckSetUpNeed(StatementCheck& k, SetUpNeed need) {
  Compiler& c = k.compiler();
  const int64_t errorsBefore = c.records.ErrorCount;
  if (!CheckPage(k, need)) return false;
  // A page its statements can use: the pins they drive must be outputs,
  // told once, at the first statement.
  if (c.records.ErrorCount != errorsBefore) return true;
  const std::vector<SetUpPage> pages = SetUpPages(c);
  const SetUpPage* page = PageOf(pages, need);
  if (!page || !page->setUp) return true;
  if (const std::optional<std::string> text = UndrivenPinText(c, *page, k.Lower(0)))
    k.PostOnce("pin directions " + page->name, *text);
  return true;
}

}  // namespace veldrano::compiler
