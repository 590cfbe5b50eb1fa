// The operand places of the statements that take a number, one row each:
// the statement with "#" where the operand goes, the value put there, and
// what the program run on the simulator shows for it (a register, a pin, a
// byte the display, the serial line or the sensor received). Each value is
// written in every literal form the place takes; each form must build with no
// diagnostic at its line and show the value. A form past the place's range
// (the chip's channels and modules, the display's size) is an error counted
// at its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "adc_converter.h"
#include "basic_program.h"
#include "character_lcd.h"
#include "data_eeprom.h"
#include "dot_matrix_display.h"
#include "graphic_lcd.h"
#include "hardware_usart.h"
#include "i2c_bus.h"
#include "i2c_eeprom.h"
#include "mssp_i2c.h"
#include "one_wire_sensor.h"
#include "pin_waveform.h"
#include "pins.h"
#include "rc5_line.h"
#include "serial_display.h"
#include "simulator.h"
#include "symbol_loader.h"
#include "veldrano/base/message_box.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/glcd/glcd_test_support.h"
#include "veldrano/compiler/statements/run_program_support.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/model/settings_file.h"
#include "veldrano/project/texts/text_table.h"

namespace {

using Lines = std::vector<std::string>;

// What a program of a bench has attached: the peripheral that shows the rows'
// values, wired as the bench's settings say.
enum class Bench { Eeprom, Registers, Pins, Pwm, Vref, Adc, Usart, OneWire, I2c, Rc5, Display, Lcd, Matrix, Glcd };
constexpr Bench kBenches[] = {Bench::Eeprom,  Bench::Registers, Bench::Pins, Bench::Pwm, Bench::Vref,
                              Bench::Adc,     Bench::Usart,     Bench::OneWire, Bench::I2c, Bench::Rc5,
                              Bench::Display, Bench::Lcd,       Bench::Matrix, Bench::Glcd};

// The 18F452 has no voltage reference module; the 16F628A has no port C or
// D and one CCP module: its benches are those wired on port B.
bool BenchOn(Bench bench, const std::string& device) {
  if (device == "16F628A")
    return bench == Bench::Eeprom || bench == Bench::Pins || bench == Bench::OneWire || bench == Bench::Rc5;
  return bench != Bench::Vref || device != "18F452";
}

struct Rig {
  Rig(qorsim::Simulator& s, qorsim::NameAddresses v) : sim(s), variables(std::move(v)) {}
  qorsim::Simulator& sim;
  qorsim::NameAddresses variables;
  uint64_t start = 0;         // the cycle the case began at
  uint8_t portBAtStart = 0;  // port B's levels then
  qorsim::AdcConverter adc;
  qorsim::DataEeprom eeprom;
  std::unique_ptr<qorsim::PinWaveform> wave;
  std::unique_ptr<qorsim::HardwareUsart> usart;
  std::unique_ptr<qorsim::OneWireSensor> oneWire;
  std::unique_ptr<qorsim::SerialDisplay> display;
  std::unique_ptr<qorsim::I2cBus> bus;
  std::unique_ptr<qorsim::MsspI2c> mssp;
  std::unique_ptr<qorsim::I2cEeprom> rom;
  std::unique_ptr<qorsim::CharacterLcd> lcd;
  std::unique_ptr<qorsim::DotMatrixDisplay> matrix;
  std::unique_ptr<qorsim::GraphicLcd> glcd;

  int64_t Var(const std::string& name, int bytes = 1) const {
    return qorsim::VariableValue(sim, variables, name, bytes);
  }
  int64_t Reg(const std::string& name) const { return sim.ReadRegister(name); }
  int64_t Reg16(const std::string& low, const std::string& high) const { return Reg(high) << 8 | Reg(low); }
  // The pin's changes since the case began.
  std::vector<std::pair<uint64_t, bool>> Changes(const std::string& pin) const {
    std::vector<std::pair<uint64_t, bool>> changes;
    for (const auto& change : sim.Pins().History(pin))
      if (change.first >= start) changes.push_back(change);
    return changes;
  }
};

// The value the run shows for the place after the row's lines ran.
using Probe = std::function<int64_t(const Rig&)>;

// The literal forms a place takes.
// kVariable and kElement: a BYTE variable or element set to the value before
// the statement (a WORD one for a value above 255).
enum Form : unsigned { kPlain = 1, kDot = 2, kHex = 4, kBinary = 8, kCharacter = 16, kVariable = 32, kElement = 64 };
constexpr unsigned kValueForms = kDot | kHex | kBinary;
constexpr unsigned kBuildForms = kPlain | kValueForms;
// A place that reads a value at run time: a literal in a prefixed form or a
// variable; plain digits there are a name.
constexpr unsigned kValuePlace = kValueForms | kVariable | kElement;

struct Place {
  Bench bench;
  const char* statement;  // lines split by "|"; "#" is the operand
  int64_t value;          // written in every form but the character constant, which puts 'A'
  unsigned forms;
  Probe probe;
  const char* pastRange;  // a form the place refuses on both chips ("" none)
};

// The digits of v, `bits` bits a digit (1 binary, 4 hexadecimal).
std::string Digits(int64_t v, int bits) {
  static const char* const kDigits = "0123456789ABCDEF";
  std::string digits;
  do {
    digits.insert(digits.begin(), kDigits[v & ((1 << bits) - 1)]);
    v >>= bits;
  } while (v > 0);
  return digits;
}

// One form of one place: the lines with the operand written, and the value the run must show.
struct Case {
  const Place* place;
  int64_t expected;
  Lines lines;
};

const std::vector<Place>& Places();

// The statement's lines with the operand in place of "#".
Lines Fill(const char* statement, const std::string& operand) {
  Lines lines;
  std::string rest = statement;
  for (;;) {
    const std::size_t bar = rest.find('|');
    std::string line = rest.substr(0, bar);
    if (const std::size_t at = line.find('#'); at != std::string::npos) line.replace(at, 1, operand);
    lines.push_back(line);
    if (bar == std::string::npos) break;
    rest = rest.substr(bar + 1);
  }
  return lines;
}

// The forms of the places. Every other place writes its prefixes in capitals
// and its digits after a leading zero.
std::vector<Case> Cases(const std::vector<const Place*>& places) {
  std::vector<Case> cases;
  for (const Place* place : places) {
    const Place& p = *place;
    const bool second = (&p - Places().data()) % 2 == 1;
    const std::string zero = second ? "0" : "";
    const unsigned forms = p.forms;
    const auto add = [&](unsigned form, const std::string& operand, int64_t expected) {
      if (forms & form) cases.push_back({&p, expected, Fill(p.statement, operand)});
    };
    const auto addHolding = [&](unsigned form, const std::string& holder) {
      if (!(forms & form)) return;
      Lines lines = {holder + " = ." + std::to_string(p.value)};
      for (const std::string& line : Fill(p.statement, holder)) lines.push_back(line);
      cases.push_back({&p, p.value, lines});
    };
    const bool wide = p.value > 255;
    addHolding(kVariable, wide ? "vw" : "vb");
    addHolding(kElement, wide ? "vwa(1)" : "va(2)");
    add(kPlain, std::to_string(p.value), p.value);
    add(kDot, "." + zero + std::to_string(p.value), p.value);
    add(kHex, (second ? "0X" : "0x") + zero + Digits(p.value, 4), p.value);
    add(kBinary, (second ? "B'" : "b'") + zero + Digits(p.value, 1) + "'", p.value);
    add(kCharacter, "'A'", 'A');
  }
  return cases;
}

// ---- The benches' wiring

constexpr int kPortB = 1, kPortC = 2, kPortD = 3;

void Outputs(veldrano::ProjectModel& m, int port) { m.PinDirection[static_cast<std::size_t>(port)].fill(0); }

// An eight-bit character LCD on port D, RS RB0, E RB2, no busy flag: two lines of 20.
void WireLcd(veldrano::ProjectModel& m) { veldrano::compiler::testing::WireEightBitLcd(m); }

// Two display chips: the bus on port D, A0..A2 RB0..RB2, select RB3, RD RB4, WR RB5.
void WireMatrix(veldrano::ProjectModel& m) {
  m.Matrix = {"PORTB,0", "PORTB,1", "PORTB,2", "PORTD0/7", "PORTB,3", "PORTB,4", "PORTB,5", true, 2};
}

// A/D channels AN0..AN7 analog, right-justified; GP2 sensors 0 and 1 on AN1 and AN5.
void WireAdc(veldrano::ProjectModel& m) {
  m.PinoutSettings.Adfm = 1;
  m.PinoutSettings.AppAnsel = "0000000011111111";
  m.PinoutSettings.IndOLDopt = 0;
  m.PinDirection[0].fill(1);
  m.PinDirection[4].fill(1);
  m.GP2.Enable = true;
  m.GP2.MMpin[0] = "AN1";
  m.GP2.MMpin[1] = "AN5";
}

void Configure(Bench bench, veldrano::ProjectModel& m) {
  switch (bench) {
    case Bench::Eeprom:
      Outputs(m, kPortB);
      break;
    case Bench::Registers:
      Outputs(m, kPortB);
      m.PinDirection[kPortC][0] = 1;
      m.PwmSettings.IndCCP[1] = 2;  // compare
      m.PwmSettings.IndCCP[2] = 1;  // capture
      break;
    case Bench::Pins:
      Outputs(m, kPortB);
      m.Mot[0] = {0, 1, "100", "PORTB0/3"};
      m.Mot[1] = {0, 1, "250", "PORTB4/7"};
      break;
    case Bench::Vref:
      break;
    case Bench::Pwm:
      m.PwmSettings.IndCCP[1] = 3;
      m.PwmSettings.PwmOut[1] = 1;
      m.PinDirection[kPortC][2] = 0;
      break;
    case Bench::Adc:
      WireAdc(m);
      break;
    case Bench::Usart:
      m.Rs232Settings = {true, "PORTC,7", "PORTC,6", "9600"};
      m.PinDirection[kPortC][6] = 0;
      m.PinDirection[kPortC][7] = 1;
      break;
    case Bench::OneWire:
      m.OWire.Enable = true;
      m.OWire.DQpin = "PORTB,3";
      break;
    case Bench::I2c:
      // 100 kHz, two address bytes, device code 1010, chip-select bits 0.
      m.SSp.IC2Enable = 1;
      m.SSp.SSPmode = 8;
      m.SSp.IC2BitRate = 0;
      m.SSp.IC28Bit = 2;
      m.SSp.IC2devADDR = 10;
      m.SSp.IC2chipEn = 0;
      m.SSp.IC2scl = "PORTC,3";
      m.SSp.IC2sda = "PORTC,4";
      break;
    case Bench::Rc5:
      // 562 bits a second, one start bit, sent on RB1; timer 1 on the instruction clock.
      m.Rc5.Enabled = true;
      m.Rc5.Rx_port = "PORTB,0";
      m.Rc5.Tx_port = "PORTB,1";
      m.Rc5.TimeOut = 0;
      m.Rc5.StartBit = 1;
      m.PinDirection[kPortB][1] = 0;
      m.PinDirection[kPortB][0] = 1;
      m.TimerSettings[1].Enable = 1;
      m.TimerSettings[1].Source = 0;
      m.TimerSettings[1].Pre = 0;
      break;
    case Bench::Display:
      m.DisplaySettings.DispEnable = 1;
      m.DisplaySettings.COB6 = {"PORTD,0", "PORTD,1", "PORTD,2", ""};
      m.DisplaySettings.TEXT5 = "500000";
      Outputs(m, kPortD);
      break;
    case Bench::Lcd:
      WireLcd(m);
      break;
    case Bench::Matrix:
      WireMatrix(m);
      break;
    case Bench::Glcd:
      veldrano::compiler::testing::WireGlcd(m);
      m.GLcd.font[0] = true;
      Outputs(m, kPortC);
      Outputs(m, kPortD);
      break;
  }
}

void Attach(Bench bench, Rig& r) {
  switch (bench) {
    case Bench::Eeprom:
      r.sim.Attach(r.eeprom);
      break;
    case Bench::Registers: {
      r.sim.Attach(r.eeprom);
      // RC0 high for 5 ms, low for 2 ms, over and over.
      std::vector<std::pair<uint64_t, bool>> steps;
      for (uint64_t t = 0; t < 20000000; t += 7000) {
        steps.emplace_back(t, true);
        steps.emplace_back(t + 5000, false);
      }
      r.wave = std::make_unique<qorsim::PinWaveform>("RC0", std::move(steps));
      r.sim.Attach(*r.wave);
      break;
    }
    case Bench::Pins:
    case Bench::Pwm:
    case Bench::Vref:
    case Bench::Rc5:
      break;
    case Bench::I2c:
      r.bus = std::make_unique<qorsim::I2cBus>("RC3", "RC4");
      r.mssp = std::make_unique<qorsim::MsspI2c>(*r.bus);
      r.rom = std::make_unique<qorsim::I2cEeprom>(qorsim::I2cEepromShape{32768, 64, 2, 0, 0}, 0);
      r.bus->AddDevice(*r.rom);
      r.sim.Attach(*r.bus);
      r.sim.Attach(*r.mssp);
      break;
    case Bench::Adc:
      r.adc.SetValue(1, 100);
      r.adc.SetValue(5, 503);
      r.sim.Attach(r.adc);
      break;
    case Bench::Usart:
      r.usart = std::make_unique<qorsim::HardwareUsart>();
      r.sim.Attach(*r.usart);
      break;
    case Bench::OneWire:
      r.oneWire = std::make_unique<qorsim::OneWireSensor>("RB3", 4000000.0);
      r.sim.Attach(*r.oneWire);
      break;
    case Bench::Display:
      r.display = std::make_unique<qorsim::SerialDisplay>("RD0", "RD1", "RD2");
      r.sim.Attach(*r.display);
      break;
    case Bench::Lcd:
      r.lcd = std::make_unique<qorsim::CharacterLcd>(qorsim::LcdWiring::EightBit("RB0", "", "RB2", "RD"), 1.0);
      r.sim.Attach(*r.lcd);
      break;
    case Bench::Matrix:
      r.matrix = std::make_unique<qorsim::DotMatrixDisplay>(
          qorsim::DotMatrixWiring{"RD", "RB0", "RB1", "RB2", "RB3", "RB4", "RB5", 2});
      r.sim.Attach(*r.matrix);
      break;
    case Bench::Glcd:
      r.glcd = std::make_unique<qorsim::GraphicLcd>(
          qorsim::GlcdWiring::OnPort("RD", "RC0", "RC1", "RC2", "RC3", "RC4", "RC5"), 1.0);
      r.sim.Attach(*r.glcd);
      break;
  }
}

// ---- Probes

// An address of the data EEPROM.
constexpr int64_t kScratch = 126;

int64_t LastOf(const std::vector<uint8_t>& bytes) { return bytes.empty() ? -1 : bytes.back(); }

int64_t LastControlWord(const Rig& r, int chip) { return LastOf(r.matrix->ControlWords(chip)); }

// The chip and digit whose character has its attribute bit set: chip * 4 + digit, -1 none.
int64_t MarkedCell(const Rig& r) {
  for (int chip = 0; chip < 2; ++chip)
    for (int digit = 0; digit < qorsim::DotMatrixDisplay::kDigits; ++digit)
      if (r.matrix->Character(chip, digit) & 0x80) return chip * 4 + digit;
  return -1;
}

// The first set pixel along a row (x) or a column (y) of the graphic display; -1 none.
int64_t FirstInRow(const Rig& r, int y) {
  for (int x = 0; x < qorsim::GraphicLcd::kColumns; ++x)
    if (r.glcd->Pixel(x, y)) return x;
  return -1;
}
int64_t LastInRow(const Rig& r, int y) {
  for (int x = qorsim::GraphicLcd::kColumns - 1; x >= 0; --x)
    if (r.glcd->Pixel(x, y)) return x;
  return -1;
}
int64_t FirstInColumn(const Rig& r, int x) {
  for (int y = 0; y < qorsim::GraphicLcd::kRows; ++y)
    if (r.glcd->Pixel(x, y)) return y;
  return -1;
}
int64_t LastInColumn(const Rig& r, int x) {
  for (int y = qorsim::GraphicLcd::kRows - 1; y >= 0; --y)
    if (r.glcd->Pixel(x, y)) return y;
  return -1;
}

// The PWM duty of CCP module 1, ten bits.
int64_t Duty(const Rig& r) { return r.Reg("CCPR1L") << 2 | (r.Reg("CCP1CON") >> 4 & 3); }

// The motors whose nibble of port B is an output: 1 the low one, 2 the high one, 3 both.
int64_t MotorsOn(const Rig& r) { return ((r.Reg("TRISB") & 0x0F) == 0 ? 1 : 0) + ((r.Reg("TRISB") & 0xF0) == 0 ? 2 : 0); }

// The last pulse on RB1: its resting level, and its length in milliseconds at 4 MHz; -1 none.
int64_t PulseRest(const Rig& r) {
  const auto c = r.Changes("RB1");
  return c.size() < 2 ? -1 : c.back().second ? 1 : 0;
}
int64_t PulseMilliseconds(const Rig& r) {
  const auto c = r.Changes("RB1");
  if (c.size() < 2) return -1;
  return static_cast<int64_t>((c[c.size() - 1].first - c[c.size() - 2].first + 500) / 1000);
}

// The last RC5 frame sent on RB1 since the case began.
std::optional<qorsim::Rc5Frame> SentFrame(const Rig& r) {
  constexpr uint64_t kCarrierGap = 100;  // cycles: longer than a carrier pulse's low time
  const qorsim::Rc5Format format{1e6 / 562 / 2, 1, 5, 6};
  const auto frames = qorsim::DecodeRc5Frames(
      qorsim::Rc5Envelope(qorsim::CarrierBursts(r.Changes("RB1"), kCarrierGap)), format);
  if (frames.empty()) return std::nullopt;
  return frames.back();
}

// The hexadecimal number the seven-segment display's last frame shows, its
// blank digits left out; -1 without a frame or with a digit of no number.
int64_t DisplayedHex(const Rig& r) {
  if (r.display->Frames().empty()) return -1;
  int64_t v = 0;
  for (uint8_t segments : r.display->Frames().back().digits) {
    if (segments == 0) continue;
    const int digit = qorsim::SevenSegmentDigit(segments);
    if (digit < 0) return -1;
    v = v << 4 | digit;
  }
  return v;
}

// The low nibble of port B, motor 1's coils; a full step turns one coil on
// in place of its neighbour, a half step from one coil turns on two.
int64_t Coils(const Rig& r) { return r.sim.Pins().Levels(kPortB) & 0x0F; }
int64_t StepDirection(const Rig& r) {
  const int from = r.portBAtStart & 0x0F;
  if (Coils(r) == ((from << 1 | from >> 3) & 0x0F)) return 1;  // left
  if (Coils(r) == ((from >> 1 | from << 3) & 0x0F)) return 0;  // right
  return -1;
}
int64_t StepMode(const Rig& r) {
  const int coils = std::popcount(static_cast<unsigned>(Coils(r)));
  return coils == 1 ? 1 : coils == 2 ? 0 : -1;
}

// The CCP module (1 or 2) whose control register is set; 0 neither, 3 both.
int64_t ModulesOn(const Rig& r) { return (r.Reg("CCP1CON") != 0 ? 1 : 0) + (r.Reg("CCP2CON") != 0 ? 2 : 0); }

// ---- The table

const std::vector<Place>& Places() {
  static const std::vector<Place> places = {
      // Registers and pins.
      {Bench::Eeprom, "POKE .126, .0|POKE #, .90", kScratch, kValuePlace,
       [](const Rig& r) { return r.eeprom.Data(kScratch) == 90 ? kScratch : -1; }, "POKE .256, .90"},
      {Bench::Eeprom, "POKE .126, #", 0x5A, kValuePlace | kCharacter, [](const Rig& r) { return int64_t{r.eeprom.Data(kScratch)}; },
       "POKE .126, .256"},
      {Bench::Eeprom, "y = .0|POKE .126, .77|PEEK #, y", kScratch, kValuePlace,
       [](const Rig& r) { return r.Var("y") == 77 ? kScratch : -1; }, "PEEK .256, y"},
      // A pin set from a literal; the capitals and the leading zero of the first row's forms.
      {Bench::Registers, "OFF RB2|RB2 = #", 1, kValueForms, [](const Rig& r) { return (r.Reg("PORTB") >> 2) & 1; },
       ""},
      {Bench::Registers, "OFF RB2|RB2 = #", 1, kValueForms, [](const Rig& r) { return (r.Reg("PORTB") >> 2) & 1; },
       ""},
      // A pin compared with a literal, both spellings.
      {Bench::Registers, "y = .0|ON RB2|IF RB2 = # THEN y = .1", 1, kValueForms, [](const Rig& r) { return r.Var("y"); },
       ""},
      {Bench::Registers, "y = .0|ON RB2|IF RB2 = # THEN y = .1", 1, kValueForms, [](const Rig& r) { return r.Var("y"); },
       ""},
      {Bench::Registers, "y = .0|ON RB2|DO|INC y|LOOP UNTIL RB2 = #", 1, kValueForms,
       [](const Rig& r) { return r.Var("y"); }, ""},
      {Bench::Registers, "y = .0|ON RB2|DO|INC y|LOOP UNTIL RB2 = #", 1, kValueForms,
       [](const Rig& r) { return r.Var("y"); }, ""},
      {Bench::Registers, "d = .1|ROTATE d #", 1, kBuildForms,
       [](const Rig& r) { return r.Var("d") == 2 ? 1 : r.Var("d") == 1 ? -1 : 0; }, "ROTATE d .2"},
      {Bench::Registers, "COMPARE 1 .0|COMPARE 1 #", 0x1234, kValuePlace | kCharacter,
       [](const Rig& r) { return r.Reg16("CCPR1L", "CCPR1H"); }, "COMPARE 1 .65536"},
      // Module 1 compares, module 2 captures.
      {Bench::Registers, "COMPARE 1 .0|COMPARE # .500", 1, kBuildForms,
       [](const Rig& r) { return r.Reg16("CCPR1L", "CCPR1H") == 500 ? 1 : 0; }, "COMPARE 3 .500"},
      {Bench::Registers, "COMPAREOFF 1|CAPTUREOFF 2|CAPTUREON #", 2, kBuildForms, ModulesOn, "CAPTUREON 3"},
      {Bench::Registers, "COMPAREOFF 1|CAPTUREOFF 2|COMPAREON #", 1, kBuildForms, ModulesOn, "COMPAREON 3"},
      {Bench::Registers, "COMPAREON 1|CAPTUREON 2|CAPTUREOFF #", 2, kBuildForms,
       [](const Rig& r) { return 3 - ModulesOn(r); }, "CAPTUREOFF 3"},
      {Bench::Registers, "COMPAREON 1|CAPTUREON 2|COMPAREOFF #", 1, kBuildForms,
       [](const Rig& r) { return 3 - ModulesOn(r); }, "COMPAREOFF 3"},
      {Bench::Registers, "COMPARE 1 .111|wd = .999|CAPTURE # wd", 2, kBuildForms,
       [](const Rig& r) {
         const int64_t v = r.Var("wd", 2);
         return v == r.Reg16("CCPR2L", "CCPR2H") && v != 111 ? 2 : v == 111 ? 1 : -1;
       },
       "CAPTURE 3 wd"},
      // A pulse on RC0 measured from its resting level: 1 times the low 2 ms, 0 the high 5 ms.
      {Bench::Registers, "PULSEIN RC0 # y", 1, kBuildForms,
       [](const Rig& r) {
         const int64_t ms = r.Var("y");
         return ms >= 1 && ms <= 3 ? 1 : ms >= 4 && ms <= 6 ? 0 : -1;
       },
       "PULSEIN RC0 .2 y"},
      // A wait in plain microseconds, one a cycle at 4 MHz, within 2 %.
      {Bench::Registers, "PAUSE #", 3000, kPlain,
       [](const Rig& r) {
         const int64_t cycles = static_cast<int64_t>(r.sim.Cycles() - r.start);
         return std::abs(cycles - 3000) <= 60 ? 3000 : cycles;
       },
       ""},
      // The numbers of the blocks: how often a body ran, which branch was taken.
      {Bench::Registers, "y = .0|FOR d = .1 TO #|INC y|NEXT d", 5, kValueForms | kCharacter,
       [](const Rig& r) { return r.Var("y"); }, ""},
      {Bench::Registers, "y = .0|FOR d = # TO .8|INC y|NEXT d", 3, kValueForms,
       [](const Rig& r) { return 9 - r.Var("y"); }, ""},
      {Bench::Registers, "y = .0|FOR d = .0 TO .12 STEP #|INC y|NEXT d", 3, kValueForms,
       [](const Rig& r) { return r.Var("y") > 1 ? 12 / (r.Var("y") - 1) : -1; }, ""},
      {Bench::Registers, "y = .0|d = .5|IF d = # THEN y = .1", 5, kValueForms,
       [](const Rig& r) { return r.Var("y") == 1 ? 5 : -1; }, ""},
      {Bench::Registers, "y = .0|d = .65|IF d = # THEN|y = .1|END IF", 65, kValueForms | kCharacter,
       [](const Rig& r) { return r.Var("y") == 1 ? 65 : -1; }, ""},
      {Bench::Registers, "y = .0|d = .7|SELECT CASE d|CASE IS = #|y = .1|END SELECT", 7, kValueForms,
       [](const Rig& r) { return r.Var("y") == 1 ? 7 : -1; }, ""},
      {Bench::Registers, "y = .0|DO|INC y|LOOP UNTIL y = #", 6, kValueForms | kCharacter,
       [](const Rig& r) { return r.Var("y"); }, ""},
      // Pins: a pulse, the stepper motors' port bits.
      {Bench::Pins, "ON RB1|PULSEOUT RB1 # .2", 1, kBuildForms, PulseRest, "PULSEOUT RB1 .2 .2"},
      {Bench::Pins, "OFF RB1|PULSEOUT RB1 0 #", 3, kValuePlace | kCharacter, PulseMilliseconds, ""},
      {Bench::Pins, "MOTOROFF 1|MOTOROFF 2|MOTORON #", 2, kBuildForms, MotorsOn, "MOTORON .4"},
      {Bench::Pins, "MOTORON 1|MOTORON 2|MOTOROFF #", 2, kBuildForms, [](const Rig& r) { return 3 - MotorsOn(r); },
       "MOTOROFF .4"},
      // Motor 1 full steps: direction 1 is left, mode 1 full steps.
      {Bench::Pins, "MOTORON 1|MOTORSTEP 1 # 1", 1, kBuildForms, StepDirection, "MOTORSTEP 1 .2 1"},
      {Bench::Pins, "MOTORON 1|MOTORSTEP 1 0 #", 1, kBuildForms, StepMode, "MOTORSTEP 1 0 .2"},
      // The voltage reference's level: the low nibble of the value, or of the byte named.
      {Bench::Vref, "VOUT #", 9, kValuePlace, [](const Rig& r) { return r.Reg("CVRCON") & 0x0F; }, ""},
      {Bench::Vref, "wd = 0x0503|VOUT wd #", 1, kBuildForms,
       [](const Rig& r) { return (r.Reg("CVRCON") & 0x0F) == 5 ? 1 : (r.Reg("CVRCON") & 0x0F) == 3 ? 0 : -1; },
       "VOUT wd .2"},
      // PWM on CCP module 1: the period, the duty.
      {Bench::Pwm, "PWM 1 # .512", 1000, kBuildForms,
       [](const Rig& r) { return r.Reg("PR2") == 249 ? 1000 : -r.Reg("PR2"); }, ""},
      {Bench::Pwm, "PWM 1 .1000 #", 0x155, kValuePlace, Duty, "PWM 1 .1000 .1024"},
      {Bench::Pwm, "PWM # .1000 .512", 1, kBuildForms, [](const Rig& r) { return Duty(r) == 512 ? 1 : 0; },
       "PWM 3 .1000 .512"},
      {Bench::Pwm, "PWM 1 .1000 .512|PWMDUTY 1 #", 0x2AA, kValuePlace | kCharacter, Duty, "PWMDUTY 1 .1024"},
      {Bench::Pwm, "PWM 1 .1000 .512|PWMDUTY # .300", 1, kBuildForms,
       [](const Rig& r) { return Duty(r) == 300 ? 1 : 0; }, "PWMDUTY 3 .300"},
      {Bench::Pwm, "PWMOFF 1|PWMON #", 1, kBuildForms, [](const Rig& r) { return (r.Reg("CCP1CON") & 0x0F) == 0x0C ? 1 : 0; },
       "PWMON 3"},
      {Bench::Pwm, "PWMON 1|PWMOFF #", 1, kBuildForms, [](const Rig& r) { return (r.Reg("CCP1CON") & 0x0F) == 0 ? 1 : 0; },
       "PWMOFF 3"},
      // A/D channels and sensors.
      {Bench::Adc, "READ #, y", 5, kBuildForms,
       [](const Rig& r) { return r.adc.Conversions().empty() ? -1 : r.adc.Conversions().back().channel; },
       "READ .8, y"},
      {Bench::Adc, "GP2IN #, y", 1, kBuildForms,
       [](const Rig& r) {
         if (r.adc.Conversions().empty()) return int64_t{-1};
         const int channel = r.adc.Conversions().back().channel;
         return int64_t{channel == 5 ? 1 : channel == 1 ? 0 : -channel};
       },
       ""},
      {Bench::Adc, "READ 5, y, #", 1, kBuildForms,
       [](const Rig& r) { return r.Var("y") == 503 >> 8 ? 1 : r.Var("y") == (503 & 0xFF) ? 0 : -1; }, "READ 5, y, .2"},
      // Bytes sent.
      {Bench::Usart, "USART SEND #", 0x3C, kValuePlace | kCharacter,
       [](const Rig& r) { return LastOf(r.usart->Sent()); }, "USART SEND .256"},
      {Bench::OneWire, "OWRESET|OWOUT #", 0xCC, kValuePlace | kCharacter,
       [](const Rig& r) { return LastOf(r.oneWire->Received()); }, "OWOUT .256"},
      {Bench::OneWire, "wd = 0x1234|OWRESET|OWOUT wd, #", 1, kValueForms,
       [](const Rig& r) { return LastOf(r.oneWire->Received()) == 0x12 ? 1 : 0; }, "OWOUT wd, .2"},
      // The I2C memory's bytes, a byte read back.
      {Bench::I2c, "PUT 0x0123, .0|PUT #, .90", 0x0123, kValuePlace,
       [](const Rig& r) { return r.rom->At(0x0123) == 90 ? 0x0123 : -1; }, "PUT .65536, .90"},
      {Bench::I2c, "PUT .300, #", 0xA5, kValuePlace | kCharacter, [](const Rig& r) { return int64_t{r.rom->At(300)}; },
       "PUT .300, .256"},
      {Bench::I2c, "PUT 0x0155, .77|y = .0|GET #, y", 0x0155, kValuePlace,
       [](const Rig& r) { return r.Var("y") == 77 ? 0x0155 : -1; }, "GET .65536, y"},
      // The RC5 frame sent.
      {Bench::Rc5, "RC5OUT #, .5", 21, kValuePlace,
       [](const Rig& r) { return SentFrame(r) ? int64_t{SentFrame(r)->address} : -1; }, "RC5OUT .32, .5"},
      {Bench::Rc5, "RC5OUT .5, #", 42, kValuePlace,
       [](const Rig& r) { return SentFrame(r) ? int64_t{SentFrame(r)->command} : -1; }, "RC5OUT .5, .64"},
      // The seven-segment display's frame.
      // A byte fills the two digits on the left.
      {Bench::Display, "DISPLAYEX #", 0x3C, kValuePlace | kCharacter, [](const Rig& r) { return DisplayedHex(r) >> 8; },
       "DISPLAYEX .65536"},
      {Bench::Display, "DISPLAYEX #", 0x1234, kValuePlace, DisplayedHex, ""},
      {Bench::Display, "DISPLAYBCD #", 0x76, kValuePlace | kCharacter,
       [](const Rig& r) { return r.display->Frames().empty() ? -1 : r.display->Frames().back().digits[0]; },
       "DISPLAYBCD .65536"},
      // The character LCD: the address its cursor moved to, the character shown.
      {Bench::Lcd, "LOCATE # 0", 2, kBuildForms, [](const Rig& r) { return r.lcd->AddressCounter() >= 64 ? 2 : 1; },
       "LOCATE .5 0"},
      {Bench::Lcd, "LOCATE 1 #", 7, kBuildForms | kCharacter,
       [](const Rig& r) { return int64_t{r.lcd->AddressCounter()}; }, "LOCATE 1 .256"},
      {Bench::Lcd, "LOCATE 1 0|PRINT #", 0x3C, kValuePlace | kCharacter,
       [](const Rig& r) { return int64_t{r.lcd->Ddram(0)}; }, "PRINT .256"},
      {Bench::Lcd, "CURSOR 0 0|CURSOR # 0", 1, kBuildForms, [](const Rig& r) { return r.lcd->CursorOn() ? 1 : 0; },
       "CURSOR .2 0"},
      {Bench::Lcd, "CURSOR 0 0|CURSOR 0 #", 1, kBuildForms, [](const Rig& r) { return r.lcd->BlinkOn() ? 1 : 0; },
       "CURSOR 0 .2"},
      // The display shifted left (its shift counts up) and the cursor moved
      // right one place: direction 1 is left, 0 right.
      {Bench::Lcd, "CLS|ROTATE LCD #", 1, kBuildForms,
       [](const Rig& r) { return r.lcd->DisplayShift() == 0 ? -1 : r.lcd->DisplayShift() > 0 ? 1 : 0; },
       "ROTATE LCD .2"},
      {Bench::Lcd, "CLS|ROTATE CURSOR #", 0, kBuildForms,
       [](const Rig& r) { return r.lcd->AddressCounter() == 1 ? 0 : r.lcd->AddressCounter() == 0 ? -1 : 1; },
       "ROTATE CURSOR .2"},
      // The dot-matrix display: its control words and characters.
      {Bench::Matrix, "MATRIX BRGHT #", 2, kBuildForms, [](const Rig& r) { return LastControlWord(r, 0) & 3; },
       "MATRIX BRGHT .4"},
      {Bench::Matrix, "MATRIX BLINK #", 1, kBuildForms, [](const Rig& r) { return LastControlWord(r, 0) >> 5 & 1; },
       "MATRIX BLINK .2"},
      {Bench::Matrix, "MATRIX PRINT \"ABCDEFGH\"|MATRIX ATTRIB #, 2, 3, 1", 1, kBuildForms,
       [](const Rig& r) { return MarkedCell(r) == 6 ? 1 : MarkedCell(r) == 2 ? 0 : -1; }, "MATRIX ATTRIB .2, 2, 3, 1"},
      {Bench::Matrix, "MATRIX PRINT \"ABCDEFGH\"|MATRIX ATTRIB 1, #, 3, 1", 2, kBuildForms,
       [](const Rig& r) { return MarkedCell(r) - 4; }, "MATRIX ATTRIB 1, .4, 3, 1"},
      {Bench::Matrix, "MATRIX PRINT \"ABCDEFGH\"|MATRIX ATTRIB 1, 2, #, 1", 3, kBuildForms,
       [](const Rig& r) { return LastControlWord(r, 1) >> 2 & 3; }, "MATRIX ATTRIB 1, 2, .4, 1"},
      {Bench::Matrix, "MATRIX PRINT \"ABCDEFGH\"|MATRIX ATTRIB 1, 2, 3, #", 1, kBuildForms,
       [](const Rig& r) { return LastControlWord(r, 1) >> 4 & 1; }, "MATRIX ATTRIB 1, 2, 3, .2"},
      {Bench::Matrix, "MATRIX PRINT #", 0x3C, kValuePlace | kCharacter,
       [](const Rig& r) { return int64_t{r.matrix->Character(0, 3)}; }, "MATRIX PRINT .256"},
      // The graphic display: the pixels drawn.
      {Bench::Glcd, "GLCD CLS|PSET #, .5", 100, kValuePlace | kCharacter, [](const Rig& r) { return FirstInRow(r, 5); },
       "PSET .128, .5"},
      {Bench::Glcd, "GLCD CLS|PSET .5, #", 40, kValuePlace, [](const Rig& r) { return FirstInColumn(r, 5); },
       "PSET .5, .64"},
      {Bench::Glcd, "GLCD CLS|GLCD LINE .0, .10, #, .10", 100, kValuePlace | kCharacter,
       [](const Rig& r) { return LastInRow(r, 10); }, "GLCD LINE .0, .10, .300, .10"},
      {Bench::Glcd, "GLCD CLS|GLCD LINE #, .12, .100, .12", 30, kValuePlace | kCharacter,
       [](const Rig& r) { return FirstInRow(r, 12); }, "GLCD LINE .128, .12, .100, .12"},
      {Bench::Glcd, "GLCD CLS|GLCD LINE .40, #, .40, .60", 25, kValuePlace,
       [](const Rig& r) { return FirstInColumn(r, 40); }, "GLCD LINE .40, .64, .40, .60"},
      {Bench::Glcd, "GLCD CLS|GLCD RECTANGLE #, .10, .100, .20", 30, kValuePlace | kCharacter,
       [](const Rig& r) { return FirstInRow(r, 15); }, "GLCD RECTANGLE .128, .10, .100, .20"},
      {Bench::Glcd, "GLCD CLS|GLCD RECTANGLE .10, #, .100, .50", 20, kValuePlace,
       [](const Rig& r) { return FirstInColumn(r, 50); }, "GLCD RECTANGLE .10, .64, .100, .50"},
      {Bench::Glcd, "GLCD CLS|GLCD RECTANGLE .10, .10, #, .20", 90, kValuePlace | kCharacter,
       [](const Rig& r) { return LastInRow(r, 15); }, "GLCD RECTANGLE .10, .10, .128, .20"},
      {Bench::Glcd, "GLCD CLS|GLCD RECTANGLE .10, .10, .100, #", 40, kValuePlace,
       [](const Rig& r) { return LastInColumn(r, 50); },
       "GLCD RECTANGLE .10, .10, .100, .64"},
      {Bench::Glcd, "GLCD CLS|GLCD CIRCLE #, .32, .10", 65, kValuePlace | kCharacter,
       [](const Rig& r) { return LastInRow(r, 32) - 10; }, "GLCD CIRCLE .128, .32, .10"},
      {Bench::Glcd, "GLCD CLS|GLCD CIRCLE .60, #, .10", 30, kValuePlace,
       [](const Rig& r) { return FirstInColumn(r, 60) + 10; }, "GLCD CIRCLE .60, .64, .10"},
      {Bench::Glcd, "GLCD CLS|GLCD CIRCLE .60, .32, #", 20, kValuePlace,
       [](const Rig& r) { return LastInRow(r, 32) - 60; }, "GLCD CIRCLE .60, .32, .300"},
      {Bench::Glcd, "GLCD CLS|NPSET .0, .0|GLCD FILL .255|NPSET #, .9", 77, kValuePlace | kCharacter,
       [](const Rig& r) {
         for (int x = 0; x < qorsim::GraphicLcd::kColumns; ++x)
           if (!r.glcd->Pixel(x, 9)) return int64_t{x};
         return int64_t{-1};
       },
       "NPSET .128, .9"},
      {Bench::Glcd, "GLCD CLS|GLCD H_LINE .3, #, .20", 90, kValuePlace | kCharacter,
       [](const Rig& r) { return LastInRow(r, 20); }, "GLCD H_LINE .3, .128, .20"},
      {Bench::Glcd, "GLCD CLS|GLCD H_LINE .3, .90, #", 33, kValuePlace,
       [](const Rig& r) { return FirstInColumn(r, 50); }, "GLCD H_LINE .3, .90, .64"},
      {Bench::Glcd, "GLCD CLS|GLCD V_LINE #, .2, .30", 70, kValuePlace | kCharacter,
       [](const Rig& r) { return FirstInRow(r, 10); }, "GLCD V_LINE .128, .2, .30"},
      {Bench::Glcd, "GLCD CLS|GLCD V_LINE .70, .2, #", 50, kValuePlace,
       [](const Rig& r) { return LastInColumn(r, 70); },
       "GLCD V_LINE .70, .2, .64"},
      {Bench::Glcd, "GLCD STARTLINE #", 5, kValuePlace, [](const Rig& r) { return int64_t{r.glcd->StartLine(0)}; },
       "GLCD STARTLINE .64"},
      {Bench::Glcd, "GLCD LOCATE #, .10", 3, kValuePlace, [](const Rig& r) { return int64_t{r.glcd->Page(0)}; }, ""},
      {Bench::Glcd, "GLCD LOCATE .3, #", 40, kValuePlace, [](const Rig& r) { return int64_t{r.glcd->Column(0)}; },
       "GLCD LOCATE .3, .128"},
      {Bench::Glcd, "GLCD FILL #", 0x5A, kValuePlace | kCharacter,
       [](const Rig& r) { return int64_t{r.glcd->Byte(3, 70)}; }, "GLCD FILL .256"},
  };
  return places;
}

const Lines kDeclarations = {"DIM y AS BYTE",     "DIM d AS BYTE",      "DIM wd AS WORD",      "DIM vb AS BYTE",
                             "DIM vw AS WORD",    "DIM va(3) AS BYTE",  "DIM vwa(2) AS WORD",  "DIM fl AS BIT",
                             "DIM led AS PORTB 7"};

// The program of one bench: its declarations, then each case after a label
// T_<n> of its own, then done.
Lines Program(const std::vector<Case>& cases, std::vector<std::size_t>* caseOfLine = nullptr) {
  Lines source = kDeclarations;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    source.push_back("T_" + std::to_string(i) + ":");
    for (const std::string& line : cases[i].lines) {
      if (caseOfLine) caseOfLine->resize(source.size() + 1, cases.size());
      if (caseOfLine) (*caseOfLine)[source.size()] = i;
      source.push_back(line);
    }
  }
  source.insert(source.end(), {"done:", "GOTO done"});
  return source;
}

// The source lines (counted from 0) with their numbered diagnostics, one a
// line, and the errors counted.
struct Compiled {
  std::map<std::size_t, std::string> diagnosticAt;
  long errors = 0;
};

Compiled Compile(veldrano::compiler::testing::CompileFixture& f) {
  EXPECT_EQ(veldrano::compiler::CompileProject(*f.compiler).outcome, veldrano::compiler::CompileOutcome::Completed);
  Compiled c;
  c.errors = f.model->compiler.ErrorCount;
  const std::regex numbered(R"(^(\d+) - )");
  for (const std::string& d : f.diagnostics.lines) {
    std::smatch match;
    if (!std::regex_search(d, match, numbered)) continue;
    std::string& at = c.diagnosticAt[std::stoul(match[1])];
    at += (at.empty() ? "" : "\n") + d;
  }
  return c;
}

// The program compiled with the bench's settings.
Compiled Compile(const Lines& source, const std::string& device, Bench bench) {
  veldrano::compiler::testing::CompileFixture f(source, -1, device);
  veldrano::ProjectModel& m = *f.model;
  m.OscillatorHz = "4000000";
  Configure(bench, m);
  veldrano::MemoryMessageBox messages;
  EXPECT_TRUE(veldrano::SaveProjectSettings(m, messages).ok());
  return Compile(f);
}

// Each form builds with no diagnostic at its line and, run, shows its value.
void ExpectFormsShowTheirValues(const std::string& device) {
  for (Bench bench : kBenches) {
    if (!BenchOn(bench, device)) continue;
    std::vector<const Place*> places;
    for (const Place& p : Places())
      if (p.bench == bench) places.push_back(&p);
    const std::vector<Case> candidates = Cases(places);
    if (candidates.empty()) continue;
    SCOPED_TRACE(device + " bench " + std::to_string(static_cast<int>(bench)));

    // A form with a diagnostic is reported and left out of the run.
    std::vector<std::size_t> caseOfLine;
    const Compiled compiled = Compile(Program(candidates, &caseOfLine), device, bench);
    std::map<std::size_t, std::string> refused;
    for (const auto& [line, text] : compiled.diagnosticAt)
      if (line < caseOfLine.size() && caseOfLine[line] < candidates.size()) refused.emplace(caseOfLine[line], text);
    std::vector<Case> cases;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      if (refused.contains(i))
        ADD_FAILURE() << device << ": [" << candidates[i].lines.back() << "] refused: " << refused.at(i);
      else
        cases.push_back(candidates[i]);
    }
    if (cases.empty()) continue;

    qorsim::BasicProgram p = veldrano::compiler::testing::BuildRunProgram(
        "operand_places_run", Program(cases), device,
        "bench" + std::to_string(static_cast<int>(bench)),
        [bench](veldrano::ProjectModel& m) { Configure(bench, m); });
    if (!p.sim) continue;
    Rig r{*p.sim, qorsim::CblockAddresses(p.asmLines)};
    Attach(bench, r);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_T_0", 2000000), qorsim::StopReason::kReached);
    for (std::size_t i = 0; i < cases.size(); ++i) {
      r.start = p.sim->Cycles();
      r.portBAtStart = p.sim->Pins().Levels(kPortB);
      const std::string next = i + 1 < cases.size() ? "LABEL_T_" + std::to_string(i + 1) : "LABEL_done";
      const std::string& line = cases[i].lines.back();
      if (p.sim->RunUntilLabel(next, 2000000) != qorsim::StopReason::kReached) {
        ADD_FAILURE() << device << ": [" << line << "] does not end";
        break;
      }
      EXPECT_EQ(cases[i].place->probe(r), cases[i].expected) << device << ": [" << line << "]";
    }
  }
}

class OperandPlacesRun : public ::testing::TestWithParam<const char*> {};

TEST_P(OperandPlacesRun, EveryFormReachesThePeripheralByItsValue) { ExpectFormsShowTheirValues(GetParam()); }

// A form past each place's range is an error counted at its line.
TEST_P(OperandPlacesRun, AFormPastTheRangeIsAnErrorAtItsLine) {
  const std::string device = GetParam();
  for (Bench bench : kBenches) {
    if (!BenchOn(bench, device)) continue;
    Lines source = kDeclarations;
    std::map<std::size_t, std::string> lines;
    for (const Place& p : Places()) {
      if (p.bench != bench || std::string(p.pastRange).empty()) continue;
      lines[source.size()] = p.pastRange;
      source.push_back(p.pastRange);
    }
    const Compiled compiled = Compile(source, device, bench);
    for (const auto& [at, line] : lines)
      EXPECT_TRUE(compiled.diagnosticAt.contains(at)) << device << ": [" << line << "] taken";
    EXPECT_GE(compiled.errors, static_cast<long>(lines.size())) << device;
  }
}

// What a place cannot take is an error counted at its line: where a value is
// read at run time, plain digits, a bit, a pin alias and an undeclared name
// are no variable (6); where the build needs a number, a variable is refused.
TEST_P(OperandPlacesRun, WhatAPlaceCannotTakeIsAnErrorAtItsLine) {
  const std::string device = GetParam();
  const std::string notDefined = veldrano::LoadText(6);
  for (Bench bench : kBenches) {
    if (!BenchOn(bench, device)) continue;
    struct Refused {
      std::string line;
      bool notDefined;  // the error is 6
    };
    Lines source = kDeclarations;
    std::map<std::size_t, Refused> refused;
    for (const Place& p : Places()) {
      if (p.bench != bench) continue;
      std::vector<std::pair<std::string, bool>> operands;
      if (p.forms & kVariable) operands = {{"5", true}, {"fl", true}, {"led", true}, {"zq", true}};
      else if (p.forms & kPlain) operands = {{"vb", false}};
      for (const auto& [operand, six] : operands) {
        const Lines filled = Fill(p.statement, operand);
        const std::size_t at = source.size() + static_cast<std::size_t>(std::count(
                                                   p.statement, p.statement + std::string(p.statement).find('#'), '|'));
        source.insert(source.end(), filled.begin(), filled.end());
        refused[at] = {source[at], six};
      }
    }
    if (refused.empty()) continue;
    const Compiled compiled = Compile(source, device, bench);
    for (const auto& [at, r] : refused) {
      ASSERT_TRUE(compiled.diagnosticAt.contains(at)) << device << ": [" << r.line << "] taken";
      if (r.notDefined) {
        EXPECT_NE(compiled.diagnosticAt.at(at).find(notDefined), std::string::npos)
            << device << ": [" << r.line << "] " << compiled.diagnosticAt.at(at);
      }
    }
    EXPECT_GE(compiled.errors, static_cast<long>(refused.size())) << device;
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, OperandPlacesRun, ::testing::Values("16F877A", "18F452", "16F628A"));

// DS1820IN stores the degrees in a byte: a variable or an element takes them;
// a bit, a pin, a pin alias, a constant or an undeclared name is 6.
TEST(OperandPlacesOneWire, DsTemperatureGoesIntoAByteAndNothingElse) {
  const std::string notDefined = veldrano::LoadText(6);
  for (const char* device : {"16F877A", "18F452", "16F628A"}) {
    SCOPED_TRACE(device);
    Lines source = kDeclarations;
    source.push_back("DIM sg AS BIT");
    const std::size_t first = source.size();
    const Lines wrong = {"fl", "RB1", "led", ".5", "5", "zq"};
    for (const std::string& operand : wrong) source.push_back("DS1820IN " + operand + ", sg");
    const Compiled compiled = Compile(source, device, Bench::OneWire);
    for (std::size_t i = 0; i < wrong.size(); ++i) {
      ASSERT_TRUE(compiled.diagnosticAt.contains(first + i)) << "[" << source[first + i] << "] taken";
      EXPECT_NE(compiled.diagnosticAt.at(first + i).find(notDefined), std::string::npos)
          << compiled.diagnosticAt.at(first + i);
    }
    EXPECT_EQ(compiled.diagnosticAt.size(), wrong.size());

    Lines program = kDeclarations;
    program.insert(program.end(), {"DIM sg AS BIT", "vb = .0", "va(2) = .0", "DS1820IN vb, sg", "DS1820IN va(2), sg",
                                   "done:", "GOTO done"});
    qorsim::BasicProgram p = veldrano::compiler::testing::BuildRunProgram(
        "operand_places_run", program, device, "ds1820",
        [](veldrano::ProjectModel& m) { Configure(Bench::OneWire, m); });
    ASSERT_TRUE(p.sim);
    Rig r{*p.sim, qorsim::CblockAddresses(p.asmLines)};
    Attach(Bench::OneWire, r);
    r.oneWire->SetTemperature(50, 0);  // 25 degrees in half degrees
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 20000000), qorsim::StopReason::kReached);
    EXPECT_EQ(r.Var("vb"), 25);
    EXPECT_EQ(static_cast<int64_t>(p.sim->Read(r.variables.at("va") + 2)), 25);
  }
}

// The A/D channel and the CCP module a statement may name end where the chip's
// end: the last is taken, the next is an error at its line.
TEST(OperandPlacesOfTheChip, TheLastChannelAndModuleAreTakenAndTheNextRefused) {
  struct Chip {
    const char* device;
    int lastChannel;  // -1: no A/D converter
    int modules;      // 0: no CCP module
  };
  for (const Chip& chip : {Chip{"16F877A", 7, 2}, Chip{"18F4550", 12, 2}, Chip{"12F675", 3, 0}, Chip{"16F628A", -1, 1}}) {
    Lines taken, refused;
    if (chip.lastChannel >= 0) {
      taken.push_back("READ ." + std::to_string(chip.lastChannel) + ", y");
      refused.push_back("READ ." + std::to_string(chip.lastChannel + 1) + ", y");
    }
    if (chip.modules > 0) {
      taken.push_back("COMPARE ." + std::to_string(chip.modules) + " .500");
      refused.push_back("COMPARE ." + std::to_string(chip.modules + 1) + " .500");
    }
    Lines source = {"DIM y AS BYTE"};
    source.insert(source.end(), taken.begin(), taken.end());
    source.insert(source.end(), refused.begin(), refused.end());
    veldrano::compiler::testing::CompileFixture f(source, -1, chip.device);
    veldrano::ProjectModel& m = *f.model;
    m.PinoutSettings.Adfm = 1;
    m.PinoutSettings.AppAnsel = "1111111111111111";
    m.PinoutSettings.IndOLDopt = 0;
    for (auto& port : m.PinDirection) port.fill(1);
    m.PwmSettings.IndCCP[static_cast<std::size_t>(chip.modules)] = 2;  // the last module compares
    veldrano::MemoryMessageBox messages;
    ASSERT_TRUE(veldrano::SaveProjectSettings(m, messages).ok());
    const Compiled compiled = Compile(f);
    for (std::size_t i = 0; i < source.size(); ++i) {
      const bool isRefused = i > taken.size();
      EXPECT_EQ(compiled.diagnosticAt.contains(i), isRefused)
          << chip.device << ": [" << source[i] << "] " << (compiled.diagnosticAt.contains(i) ? compiled.diagnosticAt.at(i) : "");
    }
  }
}

}  // namespace
