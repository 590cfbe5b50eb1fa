// GET and PUT over the MSSP's I2C master compiled from BASIC, assembled with
// Build all's options and run on the simulator with a serial EEPROM on the
// bus: the addressed write and read of each address mode.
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
using veldrano::compiler::testing::WireI2c;

constexpr uint64_t kWriteCycles = 5000;  // 5 ms at 4 MHz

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
                            [&](veldrano::ProjectModel& m) { WireI2c(m, mode, "PORTC,3", "PORTC,4"); });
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
  EXPECT_GE(bus.Timing().clockHigh, 4u);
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

}  // namespace
