// The run matrix: I2C, the character LCD, the USART and 1-Wire.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "character_lcd.h"
#include "hardware_usart.h"
#include "i2c_bus.h"
#include "i2c_eeprom.h"
#include "mssp_i2c.h"
#include "one_wire_sensor.h"
#include "pin_waveform.h"
#include "serial_line.h"
#include "veldrano/compiler/compile/run_matrix_cells_test_support.h"
#include "veldrano/compiler/peripherals/mssp_run_support.h"
#include "veldrano/compiler/statements/run_program_support.h"

namespace veldrano::compiler::testing::matrix {

// ---- I2C: the hardware master where the chip has one, else the software
// master; one address byte (a 2 KB part: the high bits in the control
// byte) or two (a 32 KB part). A PUT, the write time, a GET, against a
// serial EEPROM that answers at 1010 000x.

constexpr uint64_t kEepromWriteCycles = 5000;  // 5 ms at 4 MHz

const Lines kPutGet = {"DIM r AS BYTE", "DIM failed AS BYTE", "DIM i AS WORD", ">PUT 0x0123, 0xA5",
                       "IF I2C_Error = .1 THEN INC failed", "FOR i = .1 TO .1000", "NEXT", ">GET 0x0123, r",
                       "IF I2C_Error = .1 THEN INC failed"};

bool HasMsspMaster(const Chip& chip) { return Is(chip, {"16F877A", "18F452"}); }

std::vector<Variant> I2cVariants(const Chip& chip) {
  const std::string scl = HasMsspMaster(chip) ? "PORTC,3" : Setting(chip, 4);
  const std::string sda = HasMsspMaster(chip) ? "PORTC,4" : Setting(chip, 5);
  const std::string sclPin = HasMsspMaster(chip) ? "RC3" : Pin(chip, 4);
  const std::string sdaPin = HasMsspMaster(chip) ? "RC4" : Pin(chip, 5);
  std::vector<Variant> variants;
  for (int mode : {1, 2}) {
    const Configure wire = [=](ProjectModel& m) { WireI2c(m, mode, scl, sda); };
    const Run run = [=, &chip](Cell& c) {
      qorsim::I2cBus bus(sclPin, sdaPin);
      std::unique_ptr<qorsim::MsspI2c> mssp;
      if (HasMsspMaster(chip)) mssp = std::make_unique<qorsim::MsspI2c>(bus);
      const qorsim::I2cEepromShape shape =
          mode == 1 ? qorsim::I2cEepromShape{2048, 16, 1, 3, 0} : qorsim::I2cEepromShape{32768, 64, 2, 0, 0};
      qorsim::I2cEeprom rom(shape, kEepromWriteCycles);
      bus.AddDevice(rom);
      c.sim().Attach(bus);
      if (mssp) c.sim().Attach(*mssp);
      if (!c.RunTo("done", 400000)) return;
      EXPECT_EQ(rom.At(0x0123), 0xA5);
      EXPECT_EQ(c.Var("r"), 0xA5u);
      EXPECT_EQ(c.Var("failed"), 0u);
      // The software master reads its one byte without an acknowledge; the
      // module's read shows as the bus model decodes it.
      const std::string read = HasMsspMaster(chip) ? "A5+ P" : "A5- P";
      const std::vector<std::string> frames =
          mode == 1 ? std::vector<std::string>{"S A2+ 23+ A5+ P", "S A2+ 23+ Sr A3+ " + read}
                    : std::vector<std::string>{"S A0+ 01+ 23+ A5+ P", "S A0+ 01+ 23+ Sr A1+ " + read};
      EXPECT_EQ(bus.Frames(), frames);
      EXPECT_GE(bus.Timing().clockHigh, 4u);  // 100 kHz: 4 us high
    };
    variants.push_back({std::string(HasMsspMaster(chip) ? "mssp" : "software") + "_" + std::to_string(mode) +
                            "_address_bytes",
                        kPutGet, wire, run});
  }
  return variants;
}

// ---- The character LCD: eight data lines on port D where the chip has
// one, four on the high half of port B (RS RA0, E RA1) or port D; none on
// the 12F675 (the page needs more pins than it has).

struct LcdBus {
  const char* name;
  bool eight;
  const char* rs;
  const char* e;
  const char* bus;         // the settings' bus
  const char* rsPin;
  const char* ePin;
  const char* portPrefix;  // the data lines' port in the simulator
  int first;               // the first data line's bit on a four-line bus
  const char* reset = "10000";  // the page's Reset Time, us
};

std::vector<LcdBus> LcdBuses(const Chip& chip) {
  if (Is(chip, {"16F877A", "18F452"}))
    return {{"eight_lines", true, "PORTB,0", "PORTB,2", "PORTD0/7", "RB0", "RB2", "RD", 0},
            {"four_lines", false, "PORTB,0", "PORTB,2", "PORTD4/7", "RB0", "RB2", "RD", 4},
            // A short Reset Time: each command of the start-up still waits what it needs.
            {"four_lines_reset_1ms", false, "PORTB,0", "PORTB,2", "PORTD4/7", "RB0", "RB2", "RD", 4, "1000"}};
  if (Is(chip, {"16F84A", "16F628A"}))
    return {{"four_lines", false, "PORTA,0", "PORTA,1", "PORTB4/7", "RA0", "RA1", "RB", 4}};
  return {};
}

// What the display shows after the lines under test.
using LcdCheck = std::function<void(Cell&, qorsim::CharacterLcd&)>;

std::vector<Variant> LcdVariants(const Chip& chip, const Lines& program, const LcdCheck& check) {
  std::vector<Variant> variants;
  for (const LcdBus& b : LcdBuses(chip)) {
    const Configure wire = [b](ProjectModel& m) { WireLcd(m, b.eight, b.rs, "", b.e, b.bus, b.reset); };
    const Run run = [b, check](Cell& c) {
      const qorsim::LcdWiring wiring = b.eight ? qorsim::LcdWiring::EightBit(b.rsPin, "", b.ePin, b.portPrefix)
                                               : qorsim::LcdWiring::FourBit(b.rsPin, "", b.ePin, b.portPrefix, b.first);
      qorsim::CharacterLcd lcd(wiring, 1.0);
      c.sim().Attach(lcd);
      if (!c.RunTo("done", 400000)) return;
      EXPECT_EQ(lcd.WritesWhileBusy(), 0);
      check(c, lcd);
    };
    variants.push_back({b.name, program, wire, run});
  }
  // Without the page the statement is refused at its line.
  if (variants.empty()) variants.push_back({"no_page", program, nullptr, nullptr, {}, 59});
  return variants;
}

Variants Lcd(Lines program, LcdCheck check) {
  return [program, check](const Chip& chip) { return LcdVariants(chip, program, check); };
}

std::map<std::string, Variants> LcdRuns() {
  std::map<std::string, Variants> runs;
  // A byte goes to the display as the character of its code.
  runs["PRINT"] = Lcd({"DIM y AS BYTE", "y = 0x43", ">PRINT \"AB\"", ">PRINT y"},
                      [](Cell&, qorsim::CharacterLcd& lcd) { EXPECT_EQ(lcd.Line(1), "ABC"); });
  runs["LOCATE"] = Lcd({">LOCATE 2 3", "PRINT \"X\""},
                       [](Cell&, qorsim::CharacterLcd& lcd) { EXPECT_EQ(lcd.Ddram(0x40 + 3), 'X'); });
  runs["CLS"] = Lcd({"PRINT \"AB\"", ">CLS"}, [](Cell&, qorsim::CharacterLcd& lcd) {
    EXPECT_EQ(lcd.Ddram(0), ' ');
    EXPECT_EQ(lcd.AddressCounter(), 0);
  });
  runs["RESET"] = Lcd({"PRINT \"AB\"", ">RESET", "PRINT \"C\""}, [](Cell&, qorsim::CharacterLcd& lcd) {
    EXPECT_EQ(lcd.Line(1), "CB");
  });
  runs["OFF LCD"] = Lcd({">OFF LCD"}, [](Cell&, qorsim::CharacterLcd& lcd) { EXPECT_FALSE(lcd.DisplayOn()); });
  runs["ON LCD"] = Lcd({"OFF LCD", ">ON LCD"}, [](Cell&, qorsim::CharacterLcd& lcd) { EXPECT_TRUE(lcd.DisplayOn()); });
  runs["ROTATE LCD"] = Lcd({">ROTATE LCD LEFT", ">ROTATE LCD LEFT"},
                           [](Cell&, qorsim::CharacterLcd& lcd) { EXPECT_EQ(lcd.DisplayShift(), 2); });
  runs["ROTATE CURSOR"] = Lcd({">ROTATE CURSOR RIGHT", ">ROTATE CURSOR RIGHT"},
                              [](Cell&, qorsim::CharacterLcd& lcd) { EXPECT_EQ(lcd.AddressCounter(), 2); });
  runs["CURSOR"] = Lcd({">CURSOR 1 1"}, [](Cell&, qorsim::CharacterLcd& lcd) {
    EXPECT_TRUE(lcd.CursorOn());
    EXPECT_TRUE(lcd.BlinkOn());
  });
  return runs;
}

// ---- The USART: the chip's module where it has one (TX RB2, RX RB1 on the
// 16F628A; RC6, RC7), else the software routines on pins 1 (out) and 2 (in);
// 9600 baud.

struct UsartPins {
  bool hardware;
  std::string tx, rx;  // settings
  std::string txPin, rxPin;
  int port;
};

UsartPins UsartOf(const Chip& chip) {
  if (Is(chip, {"16F877A", "18F452"})) return {true, "PORTC,6", "PORTC,7", "RC6", "RC7", 2};
  if (Is(chip, {"16F628A"})) return {true, "PORTB,2", "PORTB,1", "RB2", "RB1", 1};
  return {false, Setting(chip, 1), Setting(chip, 2), Pin(chip, 1), Pin(chip, 2), chip.portIndex};
}

constexpr double kBitCycles = 1e6 / 9600;  // at 4 MHz

std::vector<Variant> UsartVariants(const Chip& chip, const Lines& program, const std::vector<uint8_t>& incoming,
                                   const std::function<void(Cell&, const std::vector<uint8_t>&)>& check) {
  const UsartPins u = UsartOf(chip);
  const Configure wire = [u](ProjectModel& m) { WireUsart(m, u.rx, u.tx, static_cast<std::size_t>(u.port)); };
  const Run run = [u, incoming, check](Cell& c) {
    qorsim::HardwareUsart usart;
    std::unique_ptr<qorsim::PinWaveform> line;
    if (u.hardware) c.sim().Attach(usart);
    if (!incoming.empty()) {
      c.sim().Pins().SetInput(u.rxPin, true);
      if (!c.RunTo("a")) return;
      if (u.hardware) {
        for (uint8_t b : incoming) usart.Receive(b);
      } else {
        // The routine times the frame from its call: the start bit falls then.
        const uint32_t routine = c.sim().LabelAddress("LABEL_USART_Receive");
        if (c.sim().RunUntilAddress(routine, 10000) != qorsim::StopReason::kReached) {
          ADD_FAILURE() << "no call of the receive routine";
          return;
        }
        line = std::make_unique<qorsim::PinWaveform>(
            u.rxPin, qorsim::SerialFrameLevels(incoming, c.sim().Cycles() - 2, kBitCycles));
        c.sim().Attach(*line);
      }
    }
    if (!c.RunTo("done", 200000)) return;
    if (u.hardware) {
      check(c, usart.Sent());
    } else {
      std::vector<uint8_t> sent;
      for (const qorsim::SerialFrame& f : qorsim::DecodeSerialFrames(c.sim().Pins().History(u.txPin), kBitCycles))
        if (f.startBit && f.stopBit) sent.push_back(f.byte);
      check(c, sent);
    }
  };
  return {{u.hardware ? "module" : "software", program, wire, run}};
}

std::map<std::string, Variants> UsartRuns() {
  std::map<std::string, Variants> runs;
  runs["USART SEND"] = [](const Chip& chip) {
    return UsartVariants(chip, {"DIM y AS BYTE", "y = 0x5A", ">USART SEND y & \"Ok\""}, {},
                         [](Cell&, const std::vector<uint8_t>& sent) {
                           EXPECT_EQ(sent, (std::vector<uint8_t>{0x5A, 'O', 'k'}));
                         });
  };
  runs["USART RECEIVE"] = [](const Chip& chip) {
    return UsartVariants(chip, {"DIM y AS BYTE", "a:", ">USART RECEIVE y"}, {0xC3},
                         [](Cell& c, const std::vector<uint8_t>&) { EXPECT_EQ(c.Var("y"), 0xC3u); });
  };
  return runs;
}

// ---- 1-Wire: a sensor on pin 3 (GP2 on the 12F675) that rejects slots
// outside the data sheet's windows.

std::string OneWireBit(const Chip& chip) { return std::to_string(Is(chip, {"12F675"}) ? 2 : 3); }

Variants OneWire(Lines program, std::function<void(qorsim::OneWireSensor&)> set,
                 std::function<void(Cell&, qorsim::OneWireSensor&)> check) {
  return [=](const Chip& chip) {
    const int bit = std::stoi(OneWireBit(chip));
    const Configure wire = [&chip, bit](ProjectModel& m) {
      m.OWire.Enable = true;
      m.OWire.DQpin = Setting(chip, bit);
    };
    const Run run = [=, &chip](Cell& c) {
      qorsim::OneWireSensor sensor(Pin(chip, bit), 4e6);
      if (set) set(sensor);
      c.sim().Attach(sensor);
      if (!c.RunTo("done", 2000000)) return;
      EXPECT_EQ(sensor.Faults(), Lines{});
      check(c, sensor);
    };
    return std::vector<Variant>{{"", program, wire, run}};
  };
}

std::map<std::string, Variants> OneWireRuns() {
  std::map<std::string, Variants> runs;
  runs["OWRESET"] = OneWire({"DIM seen AS BYTE", ">OWRESET", "IF OW_IOBit = .1 THEN seen = .1"}, nullptr,
                            [](Cell& c, qorsim::OneWireSensor& s) {
                              EXPECT_EQ(s.Resets(), 1);
                              EXPECT_EQ(c.Var("seen"), 1u);
                            });
  runs["OWOUT"] = OneWire({"DIM a AS BYTE", "a = 0x5A", "OWRESET", ">OWOUT 0xCC", ">OWOUT a"}, nullptr,
                          [](Cell&, qorsim::OneWireSensor& s) {
                            EXPECT_EQ(s.Received(), (std::vector<uint8_t>{0xCC, 0x5A}));
                          });
  runs["OWIN"] = OneWire({"DIM o1 AS BYTE", "DIM o2 AS BYTE", "OWRESET", "OWOUT 0xCC", ">OWIN o1, o2"},
                         [](qorsim::OneWireSensor& s) { s.ReplyAfter(1, {0xA5, 0x3C}); },
                         [](Cell& c, qorsim::OneWireSensor&) {
                           EXPECT_EQ(c.Var("o1"), 0xA5u);
                           EXPECT_EQ(c.Var("o2"), 0x3Cu);
                         });
  // -25 degrees: 0xCE 0xFF, half of 0xCE with the sign.
  runs["DS1820IN"] = OneWire({"DIM t AS BYTE", "DIM neg AS BIT", ">DS1820IN t, neg"},
                             [](qorsim::OneWireSensor& s) {
                               s.SetTemperature(0xCE, 0xFF);
                               s.SetConversionMicroseconds(20000);
                             },
                             [](Cell& c, qorsim::OneWireSensor& s) {
                               EXPECT_EQ(s.Conversions(), 1);
                               EXPECT_EQ(c.Var("t"), 103u);
                               EXPECT_EQ(c.BitVar("neg"), 1);
                             });
  return runs;
}

}  // namespace veldrano::compiler::testing::matrix
