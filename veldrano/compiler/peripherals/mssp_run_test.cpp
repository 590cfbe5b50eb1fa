// GET and PUT over SPI compiled from BASIC, assembled with Build all's
// options and run on the simulator with the MSSP on the bus: a serial EEPROM
// written and read back, plain exchanges with a scripted chip in each clock
// mode, and a GET after THEN.
#include <gtest/gtest.h>

#include "mssp_run_support.h"
#include "mssp_spi.h"
#include "spi_eeprom.h"
#include "spi_scripted_slave.h"

namespace {

using Lines = std::vector<std::string>;
using Program = veldrano::compiler::testing::MsspProgram;

constexpr uint64_t kWriteCycles = 5000;  // 5 ms at 4 MHz
constexpr int kPortC = 2;

// The MSSP as an SPI master at Fosc/4 in clock mode `spiModes`, the chip
// select on RC2 (an output), two address bytes.
void SpiSettings(veldrano::ProjectModel& m, int spiModes, bool eeprom) {
  veldrano::SspSettings& ssp = m.SSp;
  ssp.IC2Enable = 1;
  ssp.SSPmode = 0;
  ssp.SPImodes = static_cast<uint8_t>(spiModes);
  ssp.BitAddr = eeprom ? 2 : 1;
  ssp.IstructionEnable = eeprom;
  ssp.WREN = 6;
  ssp.RDSR = 5;
  ssp.WRSR = 1;
  ssp.READ = 3;
  ssp.WRITE = 2;
  m.PinDirection[kPortC][2] = 0;
}

Program Build(const Lines& source, const std::string& device, int spiModes, bool eeprom) {
  return veldrano::compiler::testing::BuildMsspProgram(
      source, device, [&](veldrano::ProjectModel& m) { SpiSettings(m, spiModes, eeprom); });
}

struct Case {
  const char* device;
  int spiModes;
};
void PrintTo(const Case& k, std::ostream* out) { *out << k.device << " mode " << k.spiModes; }
std::string Name(const ::testing::TestParamInfo<Case>& info) {
  return std::string("P") + info.param.device + "_mode" + std::to_string(info.param.spiModes);
}

class SpiEepromRun : public ::testing::TestWithParam<Case> {};

// The upper half of the array too: the status write protects no block.
TEST_P(SpiEepromRun, PutThenGetGoesThroughTheEeprom) {
  const Case k = GetParam();
  const Lines source = {"DIM r AS BYTE", "DIM r2 AS BYTE", "DIM a AS WORD", "DIM v AS BYTE", "v = 0x5A",
                        "PUT 0x0123, v, RC2", "a = 0x0123", "GET a, r, RC2", "PUT 0x1F00, 0xC3, RC2",
                        "GET 0x1F00, r2, RC2", "done:", "GOTO done"};
  Program p = Build(source, k.device, k.spiModes, true);
  ASSERT_TRUE(p.sim);
  qorsim::MsspSpi mssp;
  qorsim::SpiEeprom rom("RC2", kWriteCycles, k.spiModes);
  mssp.AddTarget(rom);
  p.sim->Attach(mssp);
  p.sim->Attach(rom);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 200000), qorsim::StopReason::kReached);
  EXPECT_EQ(rom.At(0x0123), 0x5A);
  EXPECT_EQ(rom.At(0x1F00), 0xC3);
  EXPECT_EQ(p.sim->Read(p.variables.at("r")), 0x5A);
  EXPECT_EQ(p.sim->Read(p.variables.at("r2")), 0xC3);
  EXPECT_EQ(rom.Refused(), 0);
  const std::vector<std::vector<uint8_t>> addresses = {{0x01, 0x23}, {0x01, 0x23}, {0x1F, 0x00}, {0x1F, 0x00}};
  EXPECT_EQ(rom.Addresses(), addresses);
  // The clock idles as configured once the statements are done.
  EXPECT_EQ(mssp.ClockLevel(), k.spiModes == 3);
  for (const auto& t : mssp.Transfers()) EXPECT_EQ(t.ckp, k.spiModes == 3);
}

INSTANTIATE_TEST_SUITE_P(Devices, SpiEepromRun,
                         ::testing::Values(Case{"16F877A", 0}, Case{"16F877A", 3}, Case{"18F452", 0},
                                           Case{"18F452", 3}),
                         Name);

class PlainSpiRun : public ::testing::TestWithParam<Case> {};

// A PUT sends its address and byte in one frame; a GET clocks 0xAA out and
// keeps the chip's reply. Start-up exchanges nothing.
TEST_P(PlainSpiRun, ExchangesBytesWithAChipInTheConfiguredClockMode) {
  const Case k = GetParam();
  const Lines source = {"DIM r AS BYTE", "RC2 = 0x1", "PUT 0x42, 0x99, RC2", "GET 0x0, r, RC2", "done:", "GOTO done"};
  Program p = Build(source, k.device, k.spiModes, false);
  ASSERT_TRUE(p.sim);
  qorsim::MsspSpi mssp;
  qorsim::SpiScriptedSlave chip("RC2", k.spiModes, {0x11, 0x22, 0x33, 0x5C});
  mssp.AddTarget(chip);
  p.sim->Attach(mssp);
  p.sim->Attach(chip);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 20000), qorsim::StopReason::kReached);
  const std::vector<std::vector<uint8_t>> frames = {{0x42, 0x99}, {0xAA}};
  EXPECT_EQ(chip.Frames(), frames);
  EXPECT_EQ(p.sim->Read(p.variables.at("r")), 0x5C);
  EXPECT_EQ(mssp.Transfers().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Devices, PlainSpiRun,
                         ::testing::Values(Case{"16F877A", 0}, Case{"16F877A", 1}, Case{"16F877A", 2},
                                           Case{"16F877A", 3}, Case{"18F452", 0}, Case{"18F452", 2}),
                         Name);

// The address goes out by its value in any literal form.
TEST(SpiAddressRun, TheAddressIsSentByItsValue) {
  for (const char* device : {"16F877A", "18F452"}) {
    SCOPED_TRACE(device);
    const Lines source = {"RC2 = 0x1", "PUT .66, 0x99, RC2", "PUT 'B', .1, RC2", "PUT b'1000010', 0x2, RC2",
                          "done:", "GOTO done"};
    Program p = Build(source, device, 0, false);
    ASSERT_TRUE(p.sim);
    qorsim::MsspSpi mssp;
    qorsim::SpiScriptedSlave chip("RC2", 0, {});
    mssp.AddTarget(chip);
    p.sim->Attach(mssp);
    p.sim->Attach(chip);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 20000), qorsim::StopReason::kReached);
    EXPECT_EQ(chip.Frames(), (std::vector<std::vector<uint8_t>>{{0x42, 0x99}, {0x42, 0x01}, {0x42, 0x02}}));
  }
}

// The statement after THEN runs only when the condition holds.
TEST(SpiIfRun, GetAfterThenRunsOnlyWhenTheConditionHolds) {
  for (const char* device : {"16F877A", "18F452"}) {
    SCOPED_TRACE(device);
    const Lines source = {"DIM v AS BYTE", "DIM r AS BYTE", "DIM got AS BYTE", "RC2 = 0x1", "r = 0x7", "v = 0x0",
                          "IF v = 0x1 THEN GET 0x0, r, RC2", "v = 0x1", "IF v = 0x1 THEN GET 0x0, got, RC2", "done:",
                          "GOTO done"};
    Program p = Build(source, device, 0, false);
    ASSERT_TRUE(p.sim);
    qorsim::MsspSpi mssp;
    qorsim::SpiScriptedSlave chip("RC2", 0, {0x66});
    mssp.AddTarget(chip);
    p.sim->Attach(mssp);
    p.sim->Attach(chip);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 20000), qorsim::StopReason::kReached);
    EXPECT_EQ(chip.Frames(), (std::vector<std::vector<uint8_t>>{{0xAA}}));
    EXPECT_EQ(p.sim->Read(p.variables.at("r")), 7);
    EXPECT_EQ(p.sim->Read(p.variables.at("got")), 0x66);
  }
}

}  // namespace
