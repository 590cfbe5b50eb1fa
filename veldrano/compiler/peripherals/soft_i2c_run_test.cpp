// GET and PUT on the software I2C master (devices without SSPCON2),
// compiled from BASIC, assembled with Build all's options and run on the
// simulator against a serial EEPROM: the addressed write, acknowledge
// polling during the write time, random reads, a missing device, and the
// bus timing of each speed the settings page offers for the oscillator.
#include <gtest/gtest.h>

#include "character_lcd.h"
#include "i2c_bus.h"
#include "i2c_eeprom.h"
#include "mssp_run_support.h"
#include "pins.h"
#include "veldrano/compiler/statements/run_program_support.h"

namespace {

using Lines = std::vector<std::string>;
using Frames = std::vector<std::string>;
using veldrano::compiler::testing::BuildMsspProgram;
using veldrano::compiler::testing::MsspProgram;

// A PUT of 0xA5 to `near`, a GET inside the write time (not acknowledged),
// a wait longer than the write time, the GET again with the carry set on
// entry, and a GET of `far`, which the test fills with 0x3C. `failed`
// counts the statements that left I2C_Error set.
Lines Program(const std::string& near, const std::string& far) {
  return {"DIM r AS BYTE",
          "DIM s AS BYTE",
          "DIM early AS BYTE",
          "DIM failed AS BYTE",
          "DIM i AS WORD",
          "failed = .0",
          "PUT " + near + ", 0xA5",
          "IF I2C_Error = .1 THEN INC failed",
          "GET " + near + ", early",
          "IF I2C_Error = .1 THEN INC failed",
          "FOR i = .1 TO .3000",
          "NEXT",
          "ASM BSF STATUS,0",
          "GET " + near + ", r",
          "IF I2C_Error = .1 THEN INC failed",
          "GET " + far + ", s",
          "IF I2C_Error = .1 THEN INC failed",
          "done:",
          "GOTO done"};
}

// Each address mode of the page with its chip: mode 0 one address byte and
// the chip-select bits (5 here), mode 1 one address byte and the block bits
// of a 2 KB part, mode 2 two address bytes of a 32 KB part.
struct AddressMode {
  int mode;
  int chipSelect;
  qorsim::I2cEepromShape shape;
  const char* near;
  const char* far;
  uint32_t nearAt, farAt;
  Frames present;  // with the EEPROM on the bus
  Frames absent;   // without it
};

const AddressMode kModes[] = {
    {0, 5, {256, 8, 1, 0, 5}, "0x23", "0xF0", 0x23, 0xF0,
     {"S AA+ 23+ A5+ P", "S AA- P", "S AA+ 23+ Sr AB+ A5- P", "S AA+ F0+ Sr AB+ 3C- P"}, Frames(4, "S AA- P")},
    {1, 0, {2048, 16, 1, 3, 0}, "0x0123", "0x06F0", 0x123, 0x6F0,
     {"S A2+ 23+ A5+ P", "S A2- P", "S A2+ 23+ Sr A3+ A5- P", "S AC+ F0+ Sr AD+ 3C- P"},
     {"S A2- P", "S A2- P", "S A2- P", "S AC- P"}},
    {2, 0, {32768, 64, 2, 0, 0}, "0x0123", "0x7E01", 0x123, 0x7E01,
     {"S A0+ 01+ 23+ A5+ P", "S A0- P", "S A0+ 01+ 23+ Sr A1+ A5- P", "S A0+ 7E+ 01+ Sr A1+ 3C- P"}, Frames(4, "S A0- P")},
};

// Shortest times of each speed index, in nanoseconds: clock high and low,
// data setup, start hold, repeated start setup, stop setup, bus free time.
struct Limits {
  double high, low, dataSetup, startHold, startSetup, stopSetup, busFree;
};
constexpr Limits kLimits[] = {
    {4000, 4700, 250, 4000, 4700, 4000, 4700},  // 100 kHz
    {600, 1300, 100, 600, 600, 600, 1300},      // 400 kHz
    {260, 500, 50, 260, 260, 260, 500},         // 1 MHz
};

struct Case {
  const char* device;
  const char* oscillator;
  int speed;
  int mode;
};
void PrintTo(const Case& k, std::ostream* out) {
  *out << k.device << " at " << k.oscillator << " speed " << k.speed << " mode " << k.mode;
}

// SDA on bit 0, SCL on bit 1.
struct Wiring {
  std::string port, pin;
};
Wiring WiringOf(const std::string& device) {
  return device == "12F675" ? Wiring{"GPIO", "GP"} : Wiring{"PORTB", "RB"};
}

class SoftwareI2cRun : public ::testing::TestWithParam<Case> {
 protected:
  static double Nanoseconds(uint64_t cycles, double oscillatorHz) { return cycles * 4e9 / oscillatorHz; }

  void ExpectTiming(const qorsim::I2cTiming& t) {
    const Case k = GetParam();
    const double f = std::stod(k.oscillator);
    const Limits& l = kLimits[k.speed];
    EXPECT_GE(Nanoseconds(t.clockHigh, f), l.high);
    EXPECT_GE(Nanoseconds(t.clockLow, f), l.low);
    EXPECT_GE(Nanoseconds(t.dataSetup, f), l.dataSetup);
    EXPECT_GE(Nanoseconds(t.startHold, f), l.startHold);
    EXPECT_GE(Nanoseconds(t.startSetup, f), l.startSetup);
    EXPECT_GE(Nanoseconds(t.stopSetup, f), l.stopSetup);
    EXPECT_GE(Nanoseconds(t.busFree, f), l.busFree);
    // Every kind was seen.
    for (uint64_t v : {t.clockHigh, t.clockLow, t.dataSetup, t.startHold, t.startSetup, t.stopSetup, t.busFree})
      EXPECT_NE(v, qorsim::I2cTiming::kNone);
  }
};

// Without the chip every statement stops after the control byte and sets
// I2C_Error; with it the program writes, polls, and reads both locations.
TEST_P(SoftwareI2cRun, GetAndPutThroughTheEeprom) {
  const Case k = GetParam();
  const AddressMode& a = kModes[k.mode];
  const Wiring w = WiringOf(k.device);
  MsspProgram p = BuildMsspProgram(Program(a.near, a.far), k.device, [&](veldrano::ProjectModel& m) {
    veldrano::SspSettings& ssp = m.SSp;
    ssp.IC2Enable = 1;
    ssp.SSPmode = 8;
    ssp.IC2BitRate = static_cast<int16_t>(k.speed);
    ssp.IC28Bit = static_cast<int16_t>(a.mode);
    ssp.IC2devADDR = 10;
    ssp.IC2chipEn = static_cast<int16_t>(a.chipSelect);
    ssp.IC2sda = w.port + ",0";
    ssp.IC2scl = w.port + ",1";
    m.OscillatorHz = k.oscillator;
  });
  ASSERT_TRUE(p.sim);
  qorsim::I2cBus bus(w.pin + "1", w.pin + "0");
  p.sim->Attach(bus);
  // 5 ms of write time.
  const auto writeCycles = static_cast<uint64_t>(std::stod(k.oscillator) / 4 * 0.005);

  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 200000), qorsim::StopReason::kReached);
  EXPECT_EQ(p.sim->Read(p.variables.at("failed")), 4);
  EXPECT_EQ(bus.Frames(), a.absent);

  qorsim::I2cEeprom rom(a.shape, writeCycles);
  rom.Set(a.farAt, 0x3C);
  bus.AddDevice(rom);
  p.sim->Reset();
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 400000), qorsim::StopReason::kReached);
  EXPECT_EQ(rom.At(a.nearAt), 0xA5);
  EXPECT_EQ(rom.Writes(), 1);
  EXPECT_EQ(p.sim->Read(p.variables.at("r")), 0xA5);
  EXPECT_EQ(p.sim->Read(p.variables.at("s")), 0x3C);
  EXPECT_EQ(p.sim->Read(p.variables.at("failed")), 1);
  EXPECT_EQ(rom.Unanswered(), 1);
  // Each byte sent is acknowledged; the byte read is not.
  EXPECT_EQ(bus.Frames(), a.present);
  ExpectTiming(bus.Timing());
  // Open drain: the pins only ever pull low.
  EXPECT_FALSE(bus.PinDroveHigh());
}

// The speeds the page offers: at 4 MHz the first two (the third has no
// delay left), at 20 MHz all three. Every address mode runs on each device.
// Where a quarter bit rounds down the clock phases are shortest.
INSTANTIATE_TEST_SUITE_P(
    Devices, SoftwareI2cRun,
    ::testing::Values(Case{"16F628A", "4000000", 0, 0}, Case{"16F628A", "4000000", 0, 2},
                      Case{"16F628A", "4000000", 1, 0}, Case{"16F628A", "4000000", 1, 2},
                      Case{"16F628A", "20000000", 0, 0}, Case{"16F628A", "20000000", 0, 2},
                      Case{"16F628A", "20000000", 1, 0}, Case{"16F628A", "20000000", 1, 2},
                      Case{"16F628A", "20000000", 2, 0}, Case{"16F628A", "20000000", 2, 2},
                      Case{"16F628A", "4000000", 1, 1}, Case{"16F628A", "20000000", 0, 1},
                      Case{"16F628A", "16000000", 1, 2},  // a quarter of 2.5 cycles, rounded down
                      Case{"16F84A", "4000000", 0, 0}, Case{"16F84A", "4000000", 0, 2},
                      Case{"16F84A", "4000000", 1, 0}, Case{"16F84A", "4000000", 1, 2},
                      Case{"16F84A", "20000000", 0, 0}, Case{"16F84A", "20000000", 0, 2},
                      Case{"16F84A", "20000000", 1, 0}, Case{"16F84A", "20000000", 1, 2},
                      Case{"16F84A", "20000000", 2, 0}, Case{"16F84A", "20000000", 2, 2},
                      Case{"16F84A", "4000000", 0, 1}, Case{"16F84A", "20000000", 2, 1},
                      Case{"12F675", "4000000", 0, 2}, Case{"12F675", "4000000", 1, 0},
                      Case{"12F675", "20000000", 0, 1}, Case{"12F675", "20000000", 1, 2},
                      Case{"12F675", "20000000", 2, 0}),
    [](const ::testing::TestParamInfo<Case>& info) {
      const Case& k = info.param;
      return std::string("P") + k.device + "_" + std::to_string(std::stoi(k.oscillator) / 1000000) + "MHz_speed" +
             std::to_string(k.speed) + "_mode" + std::to_string(k.mode);
    });

// The lines on other ports and bits, their texts in any letter case as a
// hand-edited project may hold them: a PUT and a GET of one cell.
TEST(SoftwareI2cPins, AnyPortAndLetterCase) {
  struct Row {
    const char *device, *scl, *sda, *sclPin, *sdaPin;
  };
  const Row rows[] = {
      {"16F628A", "porta,1", "PortA,0", "RA1", "RA0"},
      {"16F628A", "PORTB,6", "portb,7", "RB6", "RB7"},
      {"16F84A", "PORTA,0", "portb,7", "RA0", "RB7"},
      {"12F675", "gpio,4", "Gpio,5", "GP4", "GP5"},
      {"16F88", "portb,4", "PORTB,1", "RB4", "RB1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.device) + " [" + row.scl + "] [" + row.sda + "]");
    MsspProgram p = BuildMsspProgram(
        {"DIM r AS BYTE", "DIM i AS WORD", "PUT 0x23, 0xA5", "FOR i = .1 TO .3000", "NEXT", "GET 0x23, r", "done:",
         "GOTO done"},
        row.device, [&](veldrano::ProjectModel& m) {
          veldrano::compiler::testing::WireI2c(m, 0, row.scl, row.sda);
          m.OscillatorHz = "4000000";
        });
    if (!p.sim) continue;
    qorsim::I2cBus bus(row.sclPin, row.sdaPin);
    qorsim::I2cEeprom rom({256, 8, 1, 0, 0}, 5000);
    bus.AddDevice(rom);
    p.sim->Attach(bus);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 200000), qorsim::StopReason::kReached);
    EXPECT_EQ(rom.At(0x23), 0xA5);
    EXPECT_EQ(p.sim->Read(p.variables.at("r")), 0xA5);
    EXPECT_EQ(bus.Frames(), (Frames{"S A0+ 23+ A5+ P", "S A0+ 23+ Sr A1+ A5- P"}));
  }
}

// Writes of the port's other pins between transfers: a bit write, a
// whole-port write that sets both lines' latches, and a PRINT to a display
// on the rest of the port. The bus idles released from reset, so the first
// PUT reaches the EEPROM; every later PUT does too, without I2C_Error.
TEST(SoftwareI2cPins, TransfersSurviveWritesOfTheOtherPins) {
  struct Row {
    const char* device;
    int sda, scl;
    const char* bitWrite;
    const char* portWrite;
    bool display;  // RS RB2, E RB3, data RB4..RB7
  };
  const Row rows[] = {
      {"16F628A", 1, 0, "RB5 = .1", "PORTB = .243", true},
      {"16F84A", 1, 0, "RB5 = .1", "PORTB = .243", true},
      {"12F675", 1, 0, "GP5 = .1", "GPIO = .255", false},
      // The lines of the help's example.
      {"16F628A", 0, 1, "RB5 = .1", "PORTB = .243", true},
      {"16F84A", 0, 1, "RB5 = .1", "PORTB = .243", true},
      {"12F675", 0, 1, "GP5 = .1", "GPIO = .255", false},
  };
  for (const Row& row : rows) {
    const bool gpio = std::string(row.device) == "12F675";
    const std::string port = gpio ? "GPIO" : "PORTB";
    const std::string prefix = gpio ? "GP" : "RB";
    SCOPED_TRACE(std::string(row.device) + " SDA " + std::to_string(row.sda) + " SCL " + std::to_string(row.scl));
    const std::string check = "IF I2C_Error = .1 THEN INC failed";
    MsspProgram p = BuildMsspProgram(
        {"DIM failed AS BYTE", "first:", "PUT .7, 0x23", check, row.bitWrite, "PUT .8, 0x24", check, row.portWrite,
         "PUT .9, 0x25", check, row.display ? "PRINT \"A\"" : "", "PUT .10, 0x26", check, "done:", "GOTO done"},
        row.device, [&](veldrano::ProjectModel& m) {
          veldrano::compiler::testing::WireI2c(m, 0, port + "," + std::to_string(row.scl),
                                                port + "," + std::to_string(row.sda));
          m.OscillatorHz = "4000000";
          if (row.display)
            veldrano::compiler::testing::WireLcd(m, false, "PORTB,2", "", "PORTB,3", "PORTB4/7");
          // The Pin Out page's defaults elsewhere; the lines' directions are the library's.
          m.PinDirection[gpio ? 0 : 1][5] = 0;
        });
    ASSERT_TRUE(p.sim);
    const std::string scl = prefix + std::to_string(row.scl), sda = prefix + std::to_string(row.sda);
    qorsim::I2cBus bus(scl, sda);
    qorsim::I2cEeprom rom({256, 8, 1, 0, 0}, 1);
    bus.AddDevice(rom);
    p.sim->Attach(bus);
    std::unique_ptr<qorsim::CharacterLcd> lcd;
    if (row.display) {
      lcd = std::make_unique<qorsim::CharacterLcd>(qorsim::LcdWiring::FourBit("RB2", "", "RB3", "RB", 4), 1.0);
      p.sim->Attach(*lcd);
    }
    // Released from reset: both lines high, neither pin an output.
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_first", 1000000), qorsim::StopReason::kReached);
    EXPECT_TRUE(bus.Level(qorsim::I2cLine::Scl));
    EXPECT_TRUE(bus.Level(qorsim::I2cLine::Sda));
    EXPECT_EQ(p.sim->Pins().History(scl).size() + p.sim->Pins().History(sda).size(), 0u);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 400000), qorsim::StopReason::kReached);
    EXPECT_EQ(p.sim->Read(p.variables.at("failed")), 0);
    for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(rom.At(7 + k), 0x23 + k) << k;
    EXPECT_EQ(bus.Frames(), (Frames{"S A0+ 07+ 23+ P", "S A0+ 08+ 24+ P", "S A0+ 09+ 25+ P", "S A0+ 0A+ 26+ P"}));
    EXPECT_FALSE(bus.PinDroveHigh());
    // The display's data lines take RB5 over; without it the pin keeps its write.
    if (lcd)
      EXPECT_EQ(lcd->Line(1), "A");
    else
      EXPECT_TRUE(p.sim->Pins().Level(prefix + "5"));
  }
}

}  // namespace
