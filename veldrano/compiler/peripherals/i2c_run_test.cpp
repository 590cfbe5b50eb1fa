// GET and PUT over I2C compiled from BASIC, assembled with Build all's
// options and run on the simulator with a serial EEPROM on the bus: the MSSP
// master's addressed write and read, and the software master's byte routines
// framed by its start, repeated start and stop routines.
#include <gtest/gtest.h>

#include "i2c_bus.h"
#include "i2c_eeprom.h"
#include "mssp_i2c.h"
#include "mssp_run_support.h"
#include "pins.h"

namespace {

using Lines = std::vector<std::string>;
using Frames = std::vector<std::string>;
using veldrano::compiler::testing::BuildMsspProgram;
using veldrano::compiler::testing::MsspProgram;

constexpr uint64_t kWriteCycles = 5000;  // 5 ms at 4 MHz

// 100 kHz, device code 1010, chip-select bits 0.
void I2cSettings(veldrano::ProjectModel& m, int addressMode, const char* scl, const char* sda) {
  veldrano::SspSettings& ssp = m.SSp;
  ssp.IC2Enable = 1;
  ssp.SSPmode = 8;
  ssp.IC2BitRate = 0;
  ssp.IC28Bit = static_cast<int16_t>(addressMode);
  ssp.IC2devADDR = 10;
  ssp.IC2chipEn = 0;
  ssp.IC2scl = scl;
  ssp.IC2sda = sda;
}

// A PUT, a GET inside the write time (not acknowledged), a wait longer than
// the write time, and the GET again; `failed` counts the GETs that saw
// I2C_Error.
const Lines kPutWaitGet = {"DIM r AS BYTE",
                           "DIM early AS BYTE",
                           "DIM failed AS BYTE",
                           "DIM i AS WORD",
                           "PUT 0x0123, 0xA5",
                           "GET 0x0123, early",
                           "IF I2C_Error = .1 THEN INC failed",
                           "FOR i = .1 TO .1000",
                           "NEXT",
                           "GET 0x0123, r",
                           "IF I2C_Error = .1 THEN INC failed",
                           "done:",
                           "GOTO done"};

struct Case {
  const char* device;
  int addressMode;
};
void PrintTo(const Case& k, std::ostream* out) { *out << k.device << " mode " << k.addressMode; }
std::string Name(const ::testing::TestParamInfo<Case>& info) {
  return std::string("P") + info.param.device + "_mode" + std::to_string(info.param.addressMode);
}

class HardwareI2cRun : public ::testing::TestWithParam<Case> {
 protected:
  MsspProgram Build() {
    const int mode = GetParam().addressMode;
    return BuildMsspProgram(kPutWaitGet, GetParam().device,
                            [&](veldrano::ProjectModel& m) { I2cSettings(m, mode, "PORTC,3", "PORTC,4"); });
  }
};

// Mode 1 puts the address's high bits in the control byte (a 2 KB part);
// mode 2 sends both address bytes (a 32 KB part).
TEST_P(HardwareI2cRun, PutWaitGetThroughTheEeprom) {
  const Case k = GetParam();
  MsspProgram p = Build();
  ASSERT_TRUE(p.sim);
  qorsim::I2cBus bus("RC3", "RC4");
  qorsim::MsspI2c mssp(bus);
  const qorsim::I2cEepromShape shape =
      k.addressMode == 1 ? qorsim::I2cEepromShape{2048, 16, 1, 3, 0} : qorsim::I2cEepromShape{32768, 64, 2, 0, 0};
  qorsim::I2cEeprom rom(shape, kWriteCycles);
  bus.AddDevice(rom);
  p.sim->Attach(bus);
  p.sim->Attach(mssp);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 100000), qorsim::StopReason::kReached);
  EXPECT_EQ(rom.At(0x0123), 0xA5);
  EXPECT_EQ(p.sim->Read(p.variables.at("r")), 0xA5);
  EXPECT_EQ(p.sim->Read(p.variables.at("failed")), 1);
  EXPECT_EQ(rom.Unanswered(), 1);
  const Frames expected = k.addressMode == 1
                              ? Frames{"S A2+ 23+ A5+ P", "S A2- P", "S A2+ 23+ Sr A3+ A5+ P"}
                              : Frames{"S A0+ 01+ 23+ A5+ P", "S A0- P", "S A0+ 01+ 23+ Sr A1+ A5+ P"};
  EXPECT_EQ(bus.Frames(), expected);
  // SSPADD 9: five cycles high at 4 MHz, at least the 4 us of 100 kHz.
  EXPECT_GE(bus.ShortestClockHigh(), 4u);
}

// Nothing answers: the PUT stops after the control byte and the GETs set
// I2C_Error; the program goes on.
TEST_P(HardwareI2cRun, NoDeviceSetsTheErrorFlagAndTheProgramGoesOn) {
  MsspProgram p = Build();
  ASSERT_TRUE(p.sim);
  qorsim::I2cBus bus("RC3", "RC4");
  qorsim::MsspI2c mssp(bus);
  p.sim->Attach(bus);
  p.sim->Attach(mssp);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 100000), qorsim::StopReason::kReached);
  EXPECT_EQ(p.sim->Read(p.variables.at("failed")), 2);
  const std::string control = GetParam().addressMode == 1 ? "S A2- P" : "S A0- P";
  EXPECT_EQ(bus.Frames(), Frames(3, control));
}

INSTANTIATE_TEST_SUITE_P(Devices, HardwareI2cRun,
                         ::testing::Values(Case{"16F877A", 1}, Case{"16F877A", 2}, Case{"18F452", 1},
                                           Case{"18F452", 2}),
                         Name);

// The software master's byte routines, with the bus conditions called from
// inline ASM: a write of 0x5A to 0x0123, then a random read of it. The byte
// routines take no address: the statements' address (7) loads W last, so a
// PUT that sent W as the address move left it would put 07 on the bus. The
// carry is set when the read begins: it must not reach the byte's top bit.
const Lines kSoftwareTransfers = {"DIM r AS BYTE",
                                  "DIM i AS WORD",
                                  "ASM CALL LABEL_I2C_START",
                                  "PUT .7, 0xA0",
                                  "PUT .7, 0x01",
                                  "PUT .7, 0x23",
                                  "PUT .7, 0x5A",
                                  "ASM CALL LABEL_I2C_STOP",
                                  "FOR i = .1 TO .2000",
                                  "NEXT",
                                  "ASM CALL LABEL_I2C_START",
                                  "PUT .7, 0xA0",
                                  "PUT .7, 0x01",
                                  "PUT .7, 0x23",
                                  "ASM CALL LABEL_I2C_RESTART",
                                  "PUT .7, 0xA1",
                                  "ASM BSF STATUS,0",
                                  "GET .7, r",
                                  "ASM CALL LABEL_I2C_STOP",
                                  "done:",
                                  "GOTO done"};

struct SoftCase {
  const char* device;
  const char* oscillator;
  uint64_t minimumHigh;  // cycles of the 4 us clock high time of 100 kHz
  const char* port = "PORTB";  // clock on bit 4, data on bit 5
  const char* pinPrefix = "RB";
};
void PrintTo(const SoftCase& k, std::ostream* out) { *out << k.device << " at " << k.oscillator; }

class SoftwareI2cRun : public ::testing::TestWithParam<SoftCase> {};

TEST_P(SoftwareI2cRun, ByteRoutinesWriteAndReadTheEeprom) {
  const SoftCase k = GetParam();
  MsspProgram p = BuildMsspProgram(kSoftwareTransfers, k.device, [&](veldrano::ProjectModel& m) {
    I2cSettings(m, 0, (std::string(k.port) + ",4").c_str(), (std::string(k.port) + ",5").c_str());
    m.OscillatorHz = k.oscillator;
  });
  ASSERT_TRUE(p.sim);
  qorsim::I2cBus bus(std::string(k.pinPrefix) + "4", std::string(k.pinPrefix) + "5");
  qorsim::I2cEeprom rom({32768, 64, 2, 0, 0}, kWriteCycles);
  bus.AddDevice(rom);
  p.sim->Attach(bus);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 400000), qorsim::StopReason::kReached);
  EXPECT_EQ(rom.At(0x0123), 0x5A);
  EXPECT_EQ(p.sim->Read(p.variables.at("r")), 0x5A);
  // Bytes go out most significant bit first and each is acknowledged; the
  // byte read is not (the stop's clock shows as its ninth).
  EXPECT_EQ(bus.Frames(), (Frames{"S A0+ 01+ 23+ 5A+ P", "S A0+ 01+ 23+ Sr A1+ 5A+ P"}));
  EXPECT_GE(bus.ShortestClockHigh(), k.minimumHigh);
  // Open drain: the pins only ever pull low.
  EXPECT_FALSE(bus.PinDroveHigh());
  EXPECT_EQ(rom.Unanswered(), 0);
}

// The devices without the MSSP's master mode (no SSPCON2): the others use it.
INSTANTIATE_TEST_SUITE_P(Devices, SoftwareI2cRun,
                         ::testing::Values(SoftCase{"16F84A", "4000000", 4}, SoftCase{"16F84A", "20000000", 20},
                                           SoftCase{"16F628A", "4000000", 4}, SoftCase{"16F628A", "20000000", 20},
                                           SoftCase{"12F675", "4000000", 4, "GPIO", "GP"},
                                           SoftCase{"12F675", "20000000", 20, "GPIO", "GP"}),
                         [](const ::testing::TestParamInfo<SoftCase>& info) {
                           return std::string("P") + info.param.device + "_" + info.param.oscillator;
                         });

}  // namespace
