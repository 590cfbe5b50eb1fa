// The run matrix, shared library axis: each library statement a handler may
// use, in the main program and in a ticked timer-0 handler at once, on each
// device class. Before each statement under test the main program loads
// timer 0 so that it overflows a little later each pass, and arms the
// handler, which then runs its own statement once: the handler is entered
// in the middle of the main program's use, at a new place each pass. Each
// cell runs right on both sides (the values, the bytes on the wire, the
// result bits), or is one error, 77 naming both users, at a line under test.
//
// A cell known to run wrong is listed with the chips it runs wrong on: its
// run must still show a fault there, so a mended cell comes off the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "adc_converter.h"
#include "character_lcd.h"
#include "data_eeprom.h"
#include "hardware_usart.h"
#include "i2c_bus.h"
#include "i2c_eeprom.h"
#include "key_matrix.h"
#include "mssp_i2c.h"
#include "mssp_spi.h"
#include "one_wire_sensor.h"
#include "pin_waveform.h"
#include "rc5_line.h"
#include "serial_line.h"
#include "spi_eeprom.h"
#include "veldrano/compiler/compile/run_matrix_cells_test_support.h"
#include "veldrano/compiler/compile/run_matrix_test_support.h"
#include "veldrano/compiler/glcd/glcd_run_support.h"
#include "veldrano/compiler/peripherals/mssp_run_support.h"
#include "veldrano/compiler/statements/run_program_support.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler::testing;
using namespace veldrano::compiler::testing::matrix;

// The five classes and the 18F4550, where a cell builds on it.
const std::vector<Chip>& AxisChips() {
  static const std::vector<Chip> chips = [] {
    std::vector<Chip> all(std::begin(kChips), std::end(kChips));
    all.push_back({"18F4550", "PORTB", "RB", 1});
    return all;
  }();
  return chips;
}

bool Is18(const Chip& chip) { return Is(chip, {"18F452", "18F4550"}); }
std::string Timer0(const Chip& chip) { return Is18(chip) ? "TMR0L" : "TMR0"; }
std::string Timer0Handler(const Chip& chip) { return Is18(chip) ? "TMR0IF" : "T0IF"; }
bool HasUsartModule(const Chip& chip) { return !Is(chip, {"16F84A", "12F675"}); }
bool HasI2cModule(const Chip& chip) { return Is(chip, {"16F877A", "18F452", "18F4550"}); }

std::string Differs(const std::string& what, uint32_t got, uint32_t want) {
  return got == want ? "" : what + " " + std::to_string(got) + " for " + std::to_string(want) + "; ";
}

// The models a cell's run attaches.
struct Bench {
  std::unique_ptr<qorsim::I2cBus> bus;
  std::unique_ptr<qorsim::MsspI2c> mssp;
  std::unique_ptr<qorsim::I2cEeprom> rom;
  qorsim::HardwareUsart usart;
  qorsim::DataEeprom eeprom;
  qorsim::AdcConverter adc;
  std::unique_ptr<qorsim::OneWireSensor> sensor;
  std::vector<std::unique_ptr<qorsim::PinWaveform>> waves;
  std::unique_ptr<qorsim::KeyMatrix> keys;
  std::unique_ptr<qorsim::MsspSpi> spi;
  std::unique_ptr<qorsim::SpiEeprom> spiRom;
  std::string txPin;
  int passes = 0;  // the main program's passes, at the end
};

// The high pulses on a pin: their lengths in cycles.
std::vector<uint64_t> HighPulses(Cell& c, const std::string& pin) {
  std::vector<uint64_t> lengths;
  uint64_t rose = 0;
  bool high = false;
  for (const auto& [cycle, level] : c.sim().Pins().History(pin)) {
    if (level && !high) rose = cycle;
    if (!level && high) lengths.push_back(cycle - rose);
    high = level;
  }
  return lengths;
}

// What is wrong with the high pulses on a pin: not `count` of them, or one
// outside `shortest` to `longest` cycles.
std::string Pulses(Cell& c, const std::string& pin, uint32_t count, uint64_t shortest, uint64_t longest) {
  const std::vector<uint64_t> lengths = HighPulses(c, pin);
  std::string fault = Differs(pin + " pulses", static_cast<uint32_t>(lengths.size()), count);
  for (const uint64_t length : lengths)
    if (length < shortest || length > longest) return fault + pin + " pulse of " + std::to_string(length) + "; ";
  return fault;
}

using Check = std::function<std::string(Cell&, Bench&)>;

// A cell: the main program (its lines before "top:" run once, the rest each
// pass; a line under test begins with ">"), the handler's statements, the
// pages, the models, what is wrong after a pass and at the end.
struct AxisCell {
  const char* name;
  std::function<bool(const Chip&)> on;
  Lines main;
  Lines handler;
  std::function<void(const Chip&, ProjectModel&)> page;
  std::function<void(const Chip&, Cell&, Bench&)> attach;
  Check pass;
  Check end;
  int passes = 12;
  uint64_t passCycles = 400000;
  int refusal = 0;                  // 77: refused at a line under test on every chip it is on
  std::set<std::string> known = {};  // chips it runs wrong on
};


// The program: the handler runs its statements once after each arming.
Lines Program(const AxisCell& k, const Chip& chip, std::set<long>& tested) {
  Lines p = {"DIM arm AS BYTE", "DIM ofs AS BYTE", "DIM hruns AS BYTE", "arm = .0", "ofs = .0", "hruns = .0"};
  const auto pins = [&chip](std::string line) {
    for (std::size_t at; (at = line.find('@')) != std::string::npos;) line.replace(at, 1, chip.prefix);
    return line;
  };
  for (const std::string& written : k.main) {
    const std::string line = pins(written);
    if (line.empty() || line[0] != '>') {
      p.push_back(line);
      continue;
    }
    p.insert(p.end(), {"ofs = ofs + .29", Timer0(chip) + " = ofs", "arm = .1"});
    tested.insert(static_cast<long>(p.size()));
    p.push_back(line.substr(1));
  }
  p.insert(p.end(), {"check:", "GOTO top", "SUB " + Timer0Handler(chip), "IF arm = .0 THEN GOTO hdone", "arm = .0"});
  for (const std::string& line : k.handler) {
    tested.insert(static_cast<long>(p.size()));
    p.push_back(pins(line));
  }
  p.insert(p.end(), {"INC hruns", "hdone:", "END SUB"});
  return p;
}

// Timer 0 without a prescaler, its interrupt ticked.
Configure Ticked(const Chip& chip, const AxisCell& k) {
  return [&chip, &k](ProjectModel& m) {
    m.InterruptFlagBits[0] = Timer0Handler(chip);
    m.InterruptEnabled[0] = 1;
    m.AnyInterruptEnabled = true;
    m.TimerSettings[0].Psa = 1;
    m.TimerSettings[0].Enable = 1;
    m.TimerSettings[0].LBit = 1;
    if (k.page) k.page(chip, m);
  };
}

// ---- I2C: a serial EEPROM on the module's lines, or on pins 1 (SCL) and
// 2 (SDA) of the software master.

std::pair<std::string, std::string> I2cPins(const Chip& chip) {
  if (Is(chip, {"18F4550"})) return {"RB1", "RB0"};
  if (HasI2cModule(chip)) return {"RC3", "RC4"};
  return {Pin(chip, 1), Pin(chip, 2)};
}

void I2cPage(const Chip& chip, ProjectModel& m) {
  if (Is(chip, {"18F4550"})) return WireI2c(m, 1, "PORTB,1", "PORTB,0");
  if (HasI2cModule(chip)) return WireI2c(m, 1, "PORTC,3", "PORTC,4");
  WireI2c(m, 1, Setting(chip, 1), Setting(chip, 2));
}

void I2cBench(const Chip& chip, Cell& c, Bench& b) {
  const auto [scl, sda] = I2cPins(chip);
  b.bus = std::make_unique<qorsim::I2cBus>(scl, sda);
  b.rom = std::make_unique<qorsim::I2cEeprom>(qorsim::I2cEepromShape{2048, 16, 1, 3, 0}, 5000);
  b.rom->Set(100, 0x3C);
  b.bus->AddDevice(*b.rom);
  c.sim().Attach(*b.bus);
  if (HasI2cModule(chip)) {
    b.mssp = std::make_unique<qorsim::MsspI2c>(*b.bus);
    c.sim().Attach(*b.mssp);
  }
}

// ---- The USART: the module's lines, else pin 1 out and pin 2 in; 9600 baud.

struct UsartLines {
  std::string tx, rx, txPin;
  std::size_t port;
};
UsartLines UsartOf(const Chip& chip) {
  if (Is(chip, {"16F628A"})) return {"PORTB,2", "PORTB,1", "RB2", 1};
  if (HasUsartModule(chip)) return {"PORTC,6", "PORTC,7", "RC6", 2};
  return {Setting(chip, 1), Setting(chip, 2), Pin(chip, 1), static_cast<std::size_t>(chip.portIndex)};
}

void UsartPage(const Chip& chip, ProjectModel& m) {
  const UsartLines u = UsartOf(chip);
  WireUsart(m, u.rx, u.tx, u.port);
}

void UsartBench(const Chip& chip, Cell& c, Bench& b) {
  const UsartLines u = UsartOf(chip);
  b.txPin = u.txPin;
  c.sim().Pins().SetInput(Pin(chip, 2), true);
  if (HasUsartModule(chip)) c.sim().Attach(b.usart);
}

// The bytes sent: the module's, else the frames on the software line.
std::vector<uint8_t> Sent(const Chip& chip, Cell& c, Bench& b) {
  if (HasUsartModule(chip)) return b.usart.Sent();
  std::vector<uint8_t> sent;
  for (const qorsim::SerialFrame& f : qorsim::DecodeSerialFrames(c.sim().Pins().History(b.txPin), 1e6 / 9600))
    sent.push_back(f.startBit && f.stopBit ? f.byte : 0xFF);
  return sent;
}

// ---- 1-Wire: a sensor on pin 3 (GP2 on the 12F675).

int OneWireBit(const Chip& chip) { return Is(chip, {"12F675"}) ? 2 : 3; }

void OneWirePage(const Chip& chip, ProjectModel& m) {
  m.OWire.Enable = true;
  m.OWire.DQpin = Setting(chip, OneWireBit(chip));
}

// ---- Pulses played into input pins: `count` high pulses of `high` cycles,
// one each `period`, from `start`.

void Train(Cell& c, Bench& b, const std::string& pin, uint64_t start, uint64_t high, uint64_t period, int count) {
  qorsim::PinLevels levels = {{0, false}};
  for (int k = 0; k < count; ++k) {
    const uint64_t at = start + period * static_cast<uint64_t>(k);
    levels.emplace_back(at, true);
    levels.emplace_back(at + high, false);
  }
  b.waves.push_back(std::make_unique<qorsim::PinWaveform>(pin, levels));
  c.sim().Attach(*b.waves.back());
}

void Inputs(const Chip& chip, ProjectModel& m, std::initializer_list<int> bits) {
  auto& directions = m.PinDirection[static_cast<std::size_t>(chip.portIndex)];
  for (const int bit : bits) directions[static_cast<std::size_t>(bit)] = 1;
}

// ---- The keypad on port C of the 16F877A and the 18F452, else port B: key (1, 2), '9'.

bool KeypadOnPortC(const Chip& chip) { return Is(chip, {"16F877A", "18F452"}); }

// ---- The CCP module's PWM where the chip has one, else PWM on pins 2 and 4.

bool HasCcpModule(const Chip& chip) { return !Is(chip, {"16F84A", "12F675"}); }
uint32_t CcpDuty(Cell& c) {
  return (c.sim().ReadRegister("CCPR1L") << 2) | ((c.sim().ReadRegister("CCP1CON") >> 4) & 3);
}

// ---- The RC5 page: sending on pin 4, receiving on pin 0, no time-out.

void Rc5Page(const Chip& chip, ProjectModel& m) {
  m.Rc5.Enabled = true;
  m.Rc5.Rx_port = Setting(chip, 0);
  m.Rc5.Tx_port = Setting(chip, 4);
  m.Rc5.StartBit = 1;
  m.Rc5.TimeOut = 0;
  Inputs(chip, m, {0});
}

const std::vector<AxisCell>& Cells() {
  static const std::vector<AxisCell> cells = {
      // The main program writes each byte and reads it back after the
      // write time; the handler reads a byte of its own, which it finds
      // unanswered while the memory writes.
      {"get_put",
       [](const Chip&) { return true; },
       {"DIM k AS BYTE", "DIM v AS BYTE", "DIM r AS BYTE", "DIM er AS BYTE", "DIM hv AS BYTE", "DIM hgot AS BYTE",
        "DIM hbad AS BYTE", "k = .0", "er = .0", "hgot = .0", "hbad = .0", "top:", "INC k", "v = k + .64",
        ">PUT k, v", "IF I2C_Error = .1 THEN INC er", "PAUSE 6000", ">GET k, r", "IF I2C_Error = .1 THEN INC er"},
       {"GET .100, hv", "IF I2C_Error = .1 THEN GOTO hdone", "INC hgot", "IF hv <> 0x3C THEN INC hbad"},
       [](const Chip& chip, ProjectModel& m) { I2cPage(chip, m); },
       I2cBench,
       [](Cell& c, Bench& b) {
         const uint32_t k = c.Var("k");
         return Differs("memory", b.rom->At(k), k + 64) + Differs("read back", c.Var("r"), k + 64) +
                Differs("main's errors", c.Var("er"), 0);
       },
       [](Cell& c, Bench&) {
         return (c.Var("hgot") == 0 ? std::string("the handler never read its byte; ") : "") +
                Differs("handler's wrong bytes", c.Var("hbad"), 0);
       }},
      // PUT in the main program only, GET in the handler only, as users
      // write them (a tab, a comment, a hex address): the memory holds each
      // byte; the handler's GET, held until the PUT ends, finds the memory
      // writing and has its own I2C_Error set, never a wrong byte.
      {"put_main_get_handler",
       [](const Chip&) { return true; },
       {"DIM k AS BYTE", "DIM v AS BYTE", "DIM er AS BYTE", "DIM hv AS BYTE", "DIM hgot AS BYTE", "DIM hbad AS BYTE",
        "k = .0", "er = .0", "hgot = .0", "hbad = .0", "top:", "INC k", "v = k + .64", ">PUT k, v\t' store it",
        "IF I2C_Error = .1 THEN INC er", "PAUSE 6000"},
       {"GET 0x64, hv\t' its own byte", "IF I2C_Error = .1 THEN GOTO hbusy", "INC hgot", "IF hv <> 0x3C THEN INC hbad",
        "hbusy:"},
       [](const Chip& chip, ProjectModel& m) { I2cPage(chip, m); },
       I2cBench,
       [](Cell& c, Bench& b) {
         const uint32_t k = c.Var("k");
         return Differs("memory", b.rom->At(k), k + 64) + Differs("main's errors", c.Var("er"), 0);
       },
       [](Cell& c, Bench&) { return Differs("handler's wrong bytes", c.Var("hbad"), 0); }},
      // Both sides send on the one line: every byte goes out whole, the
      // main program's in order.
      {"usart_send",
       [](const Chip&) { return true; },
       {"DIM hx AS BYTE", "hx = 0x78", "top:", ">USART SEND \"AB\""},
       {"USART SEND hx"},
       UsartPage,
       UsartBench,
       nullptr,
       [](Cell& c, Bench& b) {
         const std::vector<uint8_t> sent = Sent(c.chip, c, b);
         std::string mains;
         uint32_t handler = 0;
         for (const uint8_t byte : sent) {
           if (byte == 'x') ++handler;
           else mains += static_cast<char>(byte);
         }
         std::string want;
         while (want.size() < mains.size()) want += "AB";
         std::string fault = mains.size() < 20 ? "few bytes sent; " : "";
         if (mains != want) fault += "main's bytes \"" + mains + "\"; ";
         return fault + Differs("handler's bytes", handler, c.Var("hruns"));
       },
       12,
       400000},
      // A received byte reaches one reader.
      {"usart_receive",
       [](const Chip&) { return true; },
       {"DIM y AS BYTE", "DIM hy AS BYTE", "top:", ">USART RECEIVE y"},
       {"USART RECEIVE hy"},
       UsartPage,
       nullptr,
       nullptr,
       nullptr,
       1,
       0,
       77},
      // The digits go through the work registers on both sides.
      {"decasc",
       [](const Chip&) { return true; },
       {"DIM num AS BYTE", "DIM a1 AS BYTE", "DIM a2 AS BYTE", "DIM a3 AS BYTE", "DIM hnum AS BYTE",
        "DIM h1 AS BYTE", "DIM h2 AS BYTE", "DIM h3 AS BYTE", "DIM hbad AS BYTE", "num = .139", "hnum = .250",
        "hbad = .0", "top:", ">DECASC num a1 a2 a3"},
       {"DECASC hnum h1 h2 h3", "IF h1 <> 0x32 THEN INC hbad", "IF h3 <> 0x30 THEN INC hbad"},
       nullptr,
       nullptr,
       [](Cell& c, Bench&) {
         return Differs("a1", c.Var("a1"), '1') + Differs("a2", c.Var("a2"), '3') + Differs("a3", c.Var("a3"), '9');
       },
       [](Cell& c, Bench&) { return Differs("handler's wrong digits", c.Var("hbad"), 0); },
       200,
       20000},
      // The seven-segment digits by table reads on both sides.
      {"decbcd",
       [](const Chip&) { return true; },
       {"DIM num AS BYTE", "DIM a1 AS BYTE", "DIM a2 AS BYTE", "DIM a3 AS BYTE", "DIM hnum AS BYTE",
        "DIM h1 AS BYTE", "DIM h2 AS BYTE", "DIM h3 AS BYTE", "DIM hbad AS BYTE", "num = .139", "hnum = .250",
        "hbad = .0", "top:", ">DECBCD num a1 a2 a3"},
       {"DECBCD hnum h1 h2 h3", "IF h1 <> 0x5B THEN INC hbad", "IF h3 <> 0x3F THEN INC hbad"},
       nullptr,
       nullptr,
       [](Cell& c, Bench&) {
         return Differs("a1", c.Var("a1"), 0x06) + Differs("a2", c.Var("a2"), 0x4F) + Differs("a3", c.Var("a3"), 0x6F);
       },
       [](Cell& c, Bench&) { return Differs("handler's wrong digits", c.Var("hbad"), 0); },
       200,
       20000},
      // Both sides convert a channel of the A/D converter.
      {"read",
       [](const Chip& chip) { return !Is(chip, {"16F84A", "16F628A"}); },
       {"DIM v AS WORD", "DIM hv AS WORD", "DIM hbad AS BYTE", "hbad = .0", "top:", ">READ 0, v"},
       {"READ 1, hv", "IF hv <> 0x155 THEN INC hbad"},
       [](const Chip&, ProjectModel& m) {
         m.PinoutSettings.Adfm = 1;
         m.PinoutSettings.AppAnsel = "0000000000000011";
         m.PinoutSettings.IndOLDopt = 0b0100;
         m.PinDirection[0][0] = 1;
         m.PinDirection[0][1] = 1;
       },
       [](const Chip&, Cell& c, Bench& b) {
         b.adc.SetValue(0, 0x2C7);
         b.adc.SetValue(1, 0x155);
         c.sim().Attach(b.adc);
       },
       [](Cell& c, Bench&) { return Differs("v", c.Var("v", 2), 0x2C7); },
       [](Cell& c, Bench&) { return Differs("handler's wrong values", c.Var("hbad"), 0); },
       200,
       20000},
      // Both sides write the data EEPROM.
      {"poke",
       [](const Chip&) { return true; },
       {"DIM i AS BYTE", "DIM adr AS BYTE", "DIM hv AS BYTE", "i = .0", "hv = .0", "top:", "INC i",
        "adr = i AND .15", ">POKE adr, i"},
       {"INC hv", "POKE .32, hv"},
       nullptr,
       [](const Chip&, Cell& c, Bench& b) {
         b.eeprom.SetWriteCycles(40);
         c.sim().Attach(b.eeprom);
       },
       [](Cell& c, Bench& b) {
         const uint32_t i = c.Var("i");
         return Differs("EEPROM byte", b.eeprom.Data(static_cast<uint8_t>(i & 15)), i) +
                Differs("refused writes", b.eeprom.Refused(), 0);
       },
       [](Cell& c, Bench& b) { return Differs("handler's byte", b.eeprom.Data(32), c.Var("hv")); },
       60,
       100000},
      // Tones on two pins: each period whole on both.
      {"sound",
       [](const Chip&) { return true; },
       {"top:", ">SOUND @4 1000 20000"},
       {"SOUND @5 2000 2000"},
       nullptr,
       nullptr,
       nullptr,
       [](Cell& c, Bench& b) {
         return Pulses(c, Pin(c.chip, 4), 20 * static_cast<uint32_t>(b.passes), 485, 510) +
                Pulses(c, Pin(c.chip, 5), 4 * c.Var("hruns"), 235, 260);
       },
       8,
       400000},
      // RC5 frames from both sides on the one transmit pin (pin 4): each
      // whole, the main program's and the handler's with their own address
      // and command.
      {"rc5out",
       [](const Chip&) { return true; },
       {"top:", ">RC5OUT .5, .35\t' address, command", "PAUSE 30000"},
       {"RC5OUT 0x6, .20"},
       [](const Chip& chip, ProjectModel& m) {
         m.Rc5.Enabled = true;
         m.Rc5.Rx_port = "none";
         m.Rc5.Tx_port = Setting(chip, 4);
         m.Rc5.StartBit = 1;
         m.Rc5.Freq = "562";
       },
       nullptr,
       nullptr,
       [](Cell& c, Bench& b) {
         const qorsim::Rc5Format format{1e6 / 562 / 2, 1, 5, 6};
         const std::vector<qorsim::Rc5Frame> frames = qorsim::DecodeRc5Frames(
             qorsim::Rc5Envelope(qorsim::CarrierBursts(c.sim().Pins().History(Pin(c.chip, 4)), 100)), format);
         uint32_t mains = 0, handlers = 0, wrong = 0;
         for (const qorsim::Rc5Frame& f : frames) {
           if (!f.startBits || !f.coded) ++wrong;
           else if (f.address == 5 && f.command == 35) ++mains;
           else if (f.address == 6 && f.command == 20) ++handlers;
           else ++wrong;
         }
         return Differs("main's frames", mains, static_cast<uint32_t>(b.passes)) +
                Differs("handler's frames", handlers, c.Var("hruns")) + Differs("wrong frames", wrong, 0);
       },
       4,
       400000},
      // Pulses on two pins, each as long as its statement says.
      {"pulseout",
       [](const Chip&) { return true; },
       {"top:", ">PULSEOUT @4 0 .2", "PAUSE 300"},
       {"PULSEOUT @5 0 .1"},
       nullptr,
       nullptr,
       nullptr,
       [](Cell& c, Bench& b) {
         return Pulses(c, Pin(c.chip, 4), static_cast<uint32_t>(b.passes), 2000, 2120) +
                Pulses(c, Pin(c.chip, 5), c.Var("hruns"), 1000, 1070);
       },
       30,
       100000},
      // A motor's phase is one side's: a step between another's read and
      // write of it would be lost.
      {"motorstep",
       [](const Chip& chip) { return !Is(chip, {"12F675"}); },
       {"MOTORON 1", "top:", ">MOTORSTEP 1 LEFT HALF"},
       {"MOTORSTEP 1 LEFT HALF"},
       [](const Chip&, ProjectModel& m) { m.Mot[0] = {0, 1, "100", "PORTB0/3"}; },
       nullptr,
       nullptr,
       nullptr,
       1,
       0,
       77},
      // Two motors, one on each side, both on port B: every step of each.
      {"motorstep_two",
       [](const Chip& chip) { return !Is(chip, {"12F675"}); },
       {"MOTORON 1", "MOTORON 2", "top:", ">MOTORSTEP 1 LEFT HALF"},
       {"MOTORSTEP 2 LEFT HALF"},
       [](const Chip&, ProjectModel& m) {
         m.Mot[0] = {0, 1, "100", "PORTB0/3"};
         m.Mot[1] = {0, 1, "100", "PORTB4/7"};
       },
       nullptr,
       nullptr,
       [](Cell& c, Bench& b) {
         constexpr uint32_t kHalfStepsLeft[] = {8, 9, 1, 3, 2, 6, 4, 12};
         const uint32_t levels = c.sim().Pins().Levels(1);
         return Differs("motor 1", levels & 0x0F, kHalfStepsLeft[static_cast<uint32_t>(b.passes) % 8]) +
                Differs("motor 2", levels >> 4, kHalfStepsLeft[c.Var("hruns") % 8]);
       },
       40,
       100000},
      // The data EEPROM read on both sides.
      {"peek",
       [](const Chip&) { return true; },
       {"DIM v AS BYTE", "DIM hv AS BYTE", "DIM hbad AS BYTE", "hbad = .0", "top:", ">PEEK .5, v"},
       {"PEEK .6, hv", "IF hv <> 0x5A THEN INC hbad"},
       nullptr,
       [](const Chip&, Cell& c, Bench& b) {
         c.sim().Attach(b.eeprom);
         b.eeprom.SetData(5, 0xA5);
         b.eeprom.SetData(6, 0x5A);
       },
       [](Cell& c, Bench&) { return Differs("v", c.Var("v"), 0xA5); },
       [](Cell& c, Bench&) { return Differs("handler's wrong bytes", c.Var("hbad"), 0); },
       300,
       20000},
      // The character LCD keeps its cursor and its half bytes for one side.
      {"print",
       [](const Chip& chip) { return !Is(chip, {"12F675"}); },
       {"top:", "LOCATE 1 1", ">PRINT \"AB\""},
       {"PRINT \"x\""},
       [](const Chip& chip, ProjectModel& m) {
         if (Is(chip, {"16F877A", "18F452", "18F4550"})) return WireEightBitLcd(m);
         WireLcd(m, false, "PORTA,0", "", "PORTA,1", "PORTB4/7");
       },
       nullptr,
       nullptr,
       nullptr,
       1,
       0,
       77},
      // The 1-Wire exchange is one side's: a reset and bytes on the other
      // side would break it.
      {"owout",
       [](const Chip&) { return true; },
       {"top:", "OWRESET", ">OWOUT 0xCC", ">OWOUT 0x44"},
       {"OWRESET", "OWOUT 0xCC"},
       OneWirePage,
       nullptr,
       nullptr,
       nullptr,
       1,
       0,
       77},
      {"owin",
       [](const Chip&) { return true; },
       {"DIM a AS BYTE", "DIM h AS BYTE", "top:", "OWRESET", "OWOUT 0xCC", ">OWIN a"},
       {"OWRESET", "OWOUT 0xCC", "OWIN h"},
       OneWirePage,
       nullptr,
       nullptr,
       nullptr,
       1,
       0,
       77},
      {"ds1820in",
       [](const Chip&) { return true; },
       {"DIM t AS BYTE", "DIM neg AS BIT", "DIM h AS BYTE", "DIM hneg AS BIT", "top:", ">DS1820IN t, neg"},
       {"DS1820IN h, hneg"},
       OneWirePage,
       nullptr,
       nullptr,
       nullptr,
       1,
       0,
       77},
      // Each side measures the pulses on its own pin: the main program 5 ms
      // ones on pin 0, the handler 2 ms ones on pin 1.
      {"pulsein",
       [](const Chip&) { return true; },
       {"DIM v AS BYTE", "DIM hv AS BYTE", "DIM hbad AS BYTE", "hbad = .0", "top:", ">PULSEIN @0 0 v"},
       {"PULSEIN @1 0 hv", "IF hv < .1 THEN INC hbad", "IF hv > .3 THEN INC hbad"},
       [](const Chip& chip, ProjectModel& m) { Inputs(chip, m, {0, 1}); },
       [](const Chip& chip, Cell& c, Bench& b) {
         Train(c, b, Pin(chip, 0), 3000, 5000, 9000, 400);
         Train(c, b, Pin(chip, 1), 1000, 2000, 5000, 700);
       },
       [](Cell& c, Bench&) {
         const uint32_t v = c.Var("v");
         return v >= 4 && v <= 6 ? std::string() : "v " + std::to_string(v) + " for 5; ";
       },
       [](Cell& c, Bench&) { return Differs("handler's wrong widths", c.Var("hbad"), 0); },
       12,
       400000},
      // Three counters on one port: the main program switches counter 0 on
      // at each pass, the handler counter 2, while counter 1 counts 40
      // pulses on its pin; the pins of 0 and 2 stay low.
      {"count",
       [](const Chip&) { return true; },
       {"COUNT 0 RESET", "COUNT 1 RESET", "COUNT 2 RESET", "COUNT 1 ON", "top:", ">COUNT 0 ON", "PAUSE 3000"},
       {"COUNT 2 ON"},
       [](const Chip& chip, ProjectModel& m) {
         for (const std::size_t n : {0u, 1u, 2u}) m.CounterSettings[n] = {1, 0, 1};
         if (Is(chip, {"12F675"})) return Inputs(chip, m, {0, 1, 2});
         Inputs(chip, m, {4, 5, 6});
       },
       [](const Chip& chip, Cell& c, Bench& b) {
         const int first = Is(chip, {"12F675"}) ? 0 : 4;
         c.sim().Pins().SetInput(Pin(chip, first), false);
         c.sim().Pins().SetInput(Pin(chip, first + 2), false);
         Train(c, b, Pin(chip, first + 1), 20000, 1200, 2500, 40);
       },
       nullptr,
       [](Cell& c, Bench&) {
         return Differs("COUNT0", c.Var("COUNT0"), 0) + Differs("COUNT1", c.Var("COUNT1"), 40) +
                Differs("COUNT2", c.Var("COUNT2"), 0);
       },
       60,
       100000},
      // Both sides read the keypad: each gets the key held down.
      {"keypad",
       [](const Chip& chip) { return !Is(chip, {"12F675"}); },
       {"DIM k AS BYTE", "DIM hk AS BYTE", "DIM hbad AS BYTE", "hbad = .0", "top:", ">INPUT k"},
       {"INPUT hk", "IF hk <> 0x39 THEN INC hbad"},
       [](const Chip& chip, ProjectModel& m) {
         if (KeypadOnPortC(chip)) return WireKeypad(m, "PORTC", 2, "0123456789ABCDEF");
         WireKeypad(m, "PORTB", 1, "0123456789ABCDEF");
       },
       [](const Chip& chip, Cell& c, Bench& b) {
         const std::string prefix = KeypadOnPortC(chip) ? "RC" : "RB";
         b.keys = std::make_unique<qorsim::KeyMatrix>(
             std::array<std::string, 4>{prefix + "0", prefix + "1", prefix + "2", prefix + "3"},
             std::array<std::string, 4>{prefix + "4", prefix + "5", prefix + "6", prefix + "7"});
         c.sim().Attach(*b.keys);
         b.keys->Press(c.sim(), 1, 2);
       },
       [](Cell& c, Bench&) { return Differs("k", c.Var("k"), '9'); },
       [](Cell& c, Bench&) { return Differs("handler's wrong keys", c.Var("hbad"), 0); },
       40,
       100000},
      // PWM on the CCP module from both sides: the duty the module holds is
      // one side's whole (513 or 202), never the high bits of one and the
      // low bits of the other.
      {"pwm_module",
       HasCcpModule,
       {"top:", ">PWM 1 0x3E8 .513"},
       {"PWM 1 0x3E8 .202"},
       [](const Chip& chip, ProjectModel& m) {
         m.PwmSettings.IndCCP[1] = 3;
         m.PwmSettings.PwmOut[1] = 1;
         if (Is(chip, {"16F628A"})) m.PinDirection[1][3] = 0;
         else m.PinDirection[2][2] = 0;
       },
       nullptr,
       [](Cell& c, Bench&) {
         const uint32_t duty = CcpDuty(c);
         return duty == 513 || duty == 202 ? std::string() : "duty " + std::to_string(duty) + "; ";
       },
       nullptr,
       200,
       20000},
      // PWM in software on two pins: each period's high part whole.
      {"pwm_software",
       [](const Chip& chip) { return !HasCcpModule(chip); },
       {"DIM d AS BYTE", "DIM hd AS BYTE", "d = .30", "hd = .50", "top:", ">PWM @2 4000 d"},
       {"PWM @4 2000 hd"},
       [](const Chip& chip, ProjectModel& m) {
         m.PwmSettings.PWMresa = 100;
         m.PwmSettings.PWMedga = 0;
         m.PinDirection[static_cast<std::size_t>(chip.portIndex)][2] = 0;
         m.PinDirection[static_cast<std::size_t>(chip.portIndex)][4] = 0;
       },
       nullptr,
       nullptr,
       [](Cell& c, Bench& b) {
         return Pulses(c, Pin(c.chip, 2), static_cast<uint32_t>(b.passes), 1185, 1230) +
                Pulses(c, Pin(c.chip, 4), c.Var("hruns"), 985, 1030);
       },
       30,
       100000},
      // GET and PUT on an SPI memory (chip select RC2): the main program
      // writes each byte and reads it back, the handler reads one of its own.
      {"spi",
       [](const Chip& chip) { return Is(chip, {"16F877A", "18F452"}); },
       {"DIM k AS BYTE", "DIM v AS BYTE", "DIM r AS BYTE", "DIM hv AS BYTE", "DIM hbad AS BYTE", "k = .0",
        "hbad = .0", "top:", "INC k", "v = k + .64", ">PUT k, v, RC2", ">GET k, r, RC2"},
       {"GET .100, hv, RC2", "IF hv <> 0x3C THEN INC hbad"},
       [](const Chip&, ProjectModel& m) {
         SspSettings& ssp = m.SSp;
         ssp.IC2Enable = 1;
         ssp.SSPmode = 0;
         ssp.SPImodes = 0;
         ssp.BitAddr = 2;
         ssp.IstructionEnable = true;
         ssp.WREN = 6;
         ssp.RDSR = 5;
         ssp.WRSR = 1;
         ssp.READ = 3;
         ssp.WRITE = 2;
         m.PinDirection[2][2] = 0;
       },
       [](const Chip&, Cell& c, Bench& b) {
         b.spi = std::make_unique<qorsim::MsspSpi>();
         b.spiRom = std::make_unique<qorsim::SpiEeprom>("RC2", 5000, 0);
         b.spiRom->Set(100, 0x3C);
         b.spi->AddTarget(*b.spiRom);
         c.sim().Attach(*b.spi);
         c.sim().Attach(*b.spiRom);
       },
       [](Cell& c, Bench& b) {
         const uint32_t k = c.Var("k");
         return Differs("memory", b.spiRom->At(k), k + 64) + Differs("read back", c.Var("r"), k + 64);
       },
       [](Cell& c, Bench& b) {
         return Differs("handler's wrong bytes", c.Var("hbad"), 0) + Differs("refused writes", b.spiRom->Refused(), 0);
       },
       12,
       400000},
      // The graphic LCD keeps its place and the bytes of a drawing between
      // moves: one side's, as the character LCD is.
      {"glcd",
       [](const Chip& chip) { return Is(chip, {"16F877A", "18F452"}); },
       {"GLCD CLS", "top:", ">PSET .64, .63"},
       {"PSET .10, .20"},
       [](const Chip&, ProjectModel& m) { WireGlcdWithFonts(m); },
       nullptr,
       nullptr,
       nullptr,
       1,
       0,
       77},
      // A frame on the receive pin reaches one reader; and the frame
      // registers one side fills while receiving, the other's RC5OUT would
      // overwrite.
      {"rc5in",
       [](const Chip&) { return true; },
       {"DIM a AS BYTE", "DIM k AS WORD", "DIM ha AS BYTE", "DIM hk AS WORD", "top:", ">RC5IN a, k"},
       {"RC5IN ha, hk"},
       Rc5Page,
       nullptr,
       nullptr,
       nullptr,
       1,
       0,
       77},
      {"rc5out_main_rc5in_handler",
       [](const Chip&) { return true; },
       {"DIM ha AS BYTE", "DIM hk AS WORD", "top:", ">RC5OUT .5, .35"},
       {"RC5IN ha, hk"},
       Rc5Page,
       nullptr,
       nullptr,
       nullptr,
       1,
       0,
       77},
      {"rc5in_main_rc5out_handler",
       [](const Chip&) { return true; },
       {"DIM a AS BYTE", "DIM k AS WORD", "top:", ">RC5IN a, k"},
       {"RC5OUT .6, .20"},
       Rc5Page,
       nullptr,
       nullptr,
       nullptr,
       1,
       0,
       77},
  };
  return cells;
}

std::string RunCellOnce(const AxisCell& k, const Chip& chip);

// Runs a cell on a chip: empty when it ran right, else what was wrong (a
// run the simulator stops, a stack overflowed, among them).
std::string RunCell(const AxisCell& k, const Chip& chip) {
  try {
    return RunCellOnce(k, chip);
  } catch (const std::exception& e) {
    return std::string("the run stops: ") + e.what();
  }
}

std::string RunCellOnce(const AxisCell& k, const Chip& chip) {
  std::set<long> tested;
  const Lines program = Program(k, chip, tested);
  CellBuild b = BuildCell(program, chip.name, CellFolder("run_matrix_shared_library", k.name + std::string(chip.name)),
                          Ticked(chip, k));
  if (k.refusal) {
    std::string fault = b.errors == 1 ? "" : std::to_string(b.errors) + " errors " + Dump(b) + "; ";
    return fault + RefusalFault(b, tested, k.refusal);
  }
  if (b.Refused()) return "refused: " + Dump(b);
  if (!b.assemblerErrors.empty()) return "assembler: " + b.assemblerErrors;
  LoadFactoryCalibration(*b.sim);
  Bench bench;
  bench.passes = k.passes;
  Cell c{chip, b};
  if (k.attach) k.attach(chip, c, bench);
  std::string first;
  int wrong = 0;
  for (int pass = 0; pass < k.passes; ++pass) {
    if (b.sim->RunUntilLabel("LABEL_check", k.passCycles) != qorsim::StopReason::kReached)
      return "pass " + std::to_string(pass) + " does not end";
    const std::string fault = k.pass ? k.pass(c, bench) : "";
    if (!fault.empty() && wrong++ == 0) first = "pass " + std::to_string(pass) + ": " + fault;
    // On to the next pass: an interrupt may be taken at "check" and come
    // back there.
    if (pass + 1 < k.passes && b.sim->RunUntilLabel("LABEL_top", k.passCycles) != qorsim::StopReason::kReached)
      return "pass " + std::to_string(pass) + " goes nowhere";
  }
  std::string fault = wrong ? "wrong in " + std::to_string(wrong) + " passes, first " + first : "";
  if (c.Var("hruns") == 0) fault += "the handler never ran its statements; ";
  if (k.end) fault += k.end(c, bench);
  return fault;
}

TEST(RunMatrixSharedLibrary, EachLibraryStatementRunsRightOnBothSidesOrIsOneError) {
  for (const AxisCell& k : Cells())
    for (const Chip& chip : AxisChips()) {
      if (!k.on(chip)) continue;
      SCOPED_TRACE(std::string(k.name) + " on " + chip.name);
      const std::string fault = RunCell(k, chip);
      if (k.known.contains(chip.name)) {
        EXPECT_NE(fault, "") << "a known wrong cell runs right: take it off the list";
      } else {
        EXPECT_EQ(fault, "");
      }
    }
}

// A library that holds nothing and shares a register: the main program and
// the handler run one routine of their own on a byte of RAM that it keeps
// from one instruction to a later one, with interrupts on. The axis finds it.
TEST(RunMatrixSharedLibrary, APlantedCellThatHoldsNothingFails) {
  const AxisCell planted = {
      "planted",
      [](const Chip&) { return true; },
      {"DIM a AS BYTE", "DIM shared AS BYTE", "DIM hv AS BYTE", "DIM j AS BYTE", "top:", ">CALL lib", "a = shared",
       "GOTO check", "lib:", "shared = .7", "FOR j = .0 TO .40", "NEXT", "shared = shared + .1", "RETURN"},
      {"shared = .100", "hv = shared"},
      nullptr,
      nullptr,
      [](Cell& c, Bench&) { return Differs("a", c.Var("a"), 8); },
      nullptr,
      60,
      100000};
  for (const Chip& chip : AxisChips()) {
    SCOPED_TRACE(chip.name);
    EXPECT_NE(RunCell(planted, chip), "");
  }
}

// The keypad's scan and the CCP module's writes hold interrupts only where
// the other side uses them too: beside a handler that does not, they hold
// nothing.
TEST(RunMatrixSharedLibrary, ScansAndModuleWritesHoldOnlyBesideTheOtherSidesUse) {
  struct Case {
    const char* name;
    std::string main, handler;
    std::function<void(ProjectModel&)> page;
  };
  const std::vector<Case> cases = {
      {"keypad", "INPUT k", "INPUT h", [](ProjectModel& m) { WireKeypad(m, "PORTC", 2, "0123456789ABCDEF"); }},
      {"pwm", "PWM 1 0x3E8 .513", "PWMDUTY 1 .202", [](ProjectModel& m) {
         m.PwmSettings.IndCCP[1] = 3;
         m.PinDirection[2][2] = 0;
       }}};
  // The program around the two statements ("M" the main program's, "H"
  // the handler's, "-" none), and whether the sides share the library.
  struct Shape {
    Lines lines;
    bool shared;
  };
  const std::vector<Shape> shapes = {
      {{"top:", "M", "GOTO top", "SUB T0IF", "H", "END SUB"}, true},
      {{"top:", "M", "GOTO top", "SUB T0IF", "INC h", "END SUB"}, false},
      {{"top:", "GOTO top", "SUB T0IF", "H", "END SUB"}, false},
      // Through routines: the handler's own, the main program's own.
      {{"top:", "M", "GOTO top", "hr:", "H", "RETURN", "SUB T0IF", "call hr", "END SUB"}, true},
      {{"top:", "CALL mr", "GOTO top", "mr:", "M", "RETURN", "SUB T0IF", "CALL hr", "END SUB", "hr:", "INC h",
        "RETURN"},
       false},
      {{"top:", "CALL mr", "GOTO top", "hr:", "INC h", "RETURN", "mr:", "M", "RETURN", "SUB T0IF", "CALL hr",
        "END SUB"},
       false},
      // A routine both call, reached by the main program's fall-through.
      {{"top:", "both:", "M", "IF h = .0 THEN GOTO top", "RETURN", "SUB T0IF", "CALL both", "END SUB"}, true},
  };
  const std::regex hold(R"(\sbcf\s+INTCON,7$)");
  for (const Chip& chip : kChips) {
    if (!Is(chip, {"16F877A"})) continue;
    for (const Case& k : cases)
      for (std::size_t n = 0; n < shapes.size(); ++n) {
        const bool shared = shapes[n].shared;
        SCOPED_TRACE(std::string(k.name) + " shape " + std::to_string(n));
        Lines program = {"DIM k AS BYTE", "DIM h AS BYTE"};
        for (const std::string& line : shapes[n].lines)
          program.push_back(line == "M" ? k.main : line == "H" ? k.handler : line);
        const std::string folder = std::string("hold_") + k.name + std::to_string(n);
        CellBuild b = BuildCell(program, chip.name, CellFolder("run_matrix_shared_library", folder),
                                [&k](ProjectModel& m) {
                                  k.page(m);
                                  m.InterruptFlagBits[0] = "T0IF";
                                  m.InterruptEnabled[0] = 1;
                                  m.AnyInterruptEnabled = true;
                                });
        ASSERT_FALSE(b.Refused()) << Dump(b);
        const auto holds = std::count_if(b.asmLines.begin(), b.asmLines.end(),
                                         [&](const std::string& l) { return std::regex_search(l, hold); });
        EXPECT_EQ(holds > 0, shared);
      }
  }
}

}  // namespace

namespace {

// Three sides of the 18F452 run GET and PUT on the module: the main program
// writes and reads back, the low timer-0 handler reads a byte of its own
// every fourth run, the high timer-1 handler another on each of its runs,
// reloaded to come back often enough to fall inside the others' transfers.
TEST(RunMatrixSharedLibrary, GetAndPutOnThreeSidesOfThe18F452) {
  const Chip& chip = kChips[4];
  ASSERT_TRUE(Is(chip, {"18F452"}));
  const Lines program = {"DIM k AS BYTE", "DIM v AS BYTE", "DIM r AS BYTE", "DIM er AS BYTE", "DIM lv AS BYTE",
                         "DIM lgot AS BYTE", "DIM lbad AS BYTE", "DIM lt AS BYTE", "DIM hv AS BYTE",
                         "DIM hgot AS BYTE", "DIM hbad AS BYTE", "k = .0", "er = .0", "lgot = .0", "lbad = .0",
                         "lt = .0", "hgot = .0", "hbad = .0", "top:", "INC k", "v = k + .64",
                         "PUT k, v\t' write", "IF I2C_Error = .1 THEN INC er", "PAUSE 6000",
                         "GET k, r\t' and read back", "IF I2C_Error = .1 THEN INC er", "IF r <> v THEN INC er",
                         "IF k < .12 THEN GOTO top", "done:", "GOTO done",
                         "SUB TMR0IF", "INC lt", "IF lt < .4 THEN GOTO ldone", "lt = .0", "GET .100, lv",
                         "IF I2C_Error = .1 THEN GOTO ldone", "INC lgot", "IF lv <> 0x3C THEN INC lbad", "ldone:",
                         "END SUB",
                         "SUB TMR1IF", "TMR1H = 0xF9", "TMR1L = .0", "GET .101, hv",
                         "IF I2C_Error = .1 THEN GOTO hdone", "INC hgot", "IF hv <> 0x5A THEN INC hbad", "hdone:",
                         "END SUB"};
  CellBuild b = BuildCell(program, chip.name, CellFolder("run_matrix_shared_library", "i2c_three_sides"),
                          [&chip](ProjectModel& m) {
                            I2cPage(chip, m);
                            m.InterruptFlagBits[0] = "TMR0IF";
                            m.InterruptEnabled[0] = 1;
                            m.InterruptLowPriority[0] = 1;
                            m.AnyLowPriority = true;
                            m.AnyInterruptEnabled = true;
                            m.TimerSettings[0].Psa = 1;
                            m.TimerSettings[0].Enable = 1;
                            m.TimerSettings[0].LBit = 1;
                            m.InterruptFlagBits[1] = "TMR1IF";
                            m.InterruptEnabled[1] = 1;
                            m.TimerSettings[1].Enable = 1;
                          });
  ASSERT_FALSE(b.Refused()) << Dump(b);
  ASSERT_EQ(b.assemblerErrors, "");
  LoadFactoryCalibration(*b.sim);
  Bench bench;
  Cell c{chip, b};
  I2cBench(chip, c, bench);
  bench.rom->Set(101, 0x5A);
  ASSERT_TRUE(c.RunTo("done", 20000000));
  EXPECT_EQ(c.Var("er"), 0u) << "the main program's errors";
  for (uint32_t k = 1; k <= 12; ++k) EXPECT_EQ(bench.rom->At(k), k + 64) << k;
  EXPECT_GT(c.Var("lgot"), 0u);
  EXPECT_GT(c.Var("hgot"), 0u);
  EXPECT_EQ(c.Var("lbad"), 0u);
  EXPECT_EQ(c.Var("hbad"), 0u);
}

}  // namespace
