// GET and PUT over SPI compiled from BASIC, assembled with Build all's
// options and run on the simulator with the MSSP on the bus: a serial EEPROM
// written and read back, plain exchanges with a scripted chip in each clock
// mode, and a GET after THEN.
#include <gtest/gtest.h>

#include <functional>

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

// Two address bytes from each kind of address operand: the narrower ones
// widened with a zero high byte, the WORD ones with their own high byte. The
// BYTE array's next elements are not zero, so a high byte read past the
// element shows. Two large arrays put hb past bank 0.
struct AddressCase {
  const char* operand;
  Lines setup;
  uint16_t address;
};
const AddressCase kAddressCases[] = {
    {"0x0123", {}, 0x0123},
    {"ba", {"ba = 0x45"}, 0x0045},
    {"wa", {"wa = 0x0345"}, 0x0345},
    {"ab(2)", {}, 0x0067},
    {"ab(i)", {"i = 0x1"}, 0x0089},
    {"aw(1)", {"aw(1) = 0x0456"}, 0x0456},
    {"aw(i)", {"i = 0x0", "aw(0) = 0x0278"}, 0x0278},
    {"hb(1)", {"hb(1) = 0x9A", "hb(2) = 0x33"}, 0x009A},  // an array past bank 0
    {"hb(i)", {"i = .60", "hb(.60) = 0x5C", "hb(.61) = 0x77"}, 0x005C},
    {"la", {"la = 0x1FEDC"}, 0xFEDC},  // the LONG's low two bytes
};

// Case n puts 0xA0 + n at its address and gets it back into r<n>.
Lines AddressProgram() {
  Lines source = {"DIM ba AS BYTE",    "DIM wa AS WORD",      "DIM i AS BYTE",       "DIM ab(4) AS BYTE",
                  "DIM aw(2) AS WORD", "DIM pad(.69) AS BYTE", "DIM hb(.69) AS BYTE", "DIM la AS LONG"};
  for (std::size_t n = 0; n < std::size(kAddressCases); ++n) source.push_back("DIM r" + std::to_string(n) + " AS BYTE");
  source.insert(source.end(), {"ab(1) = 0x89", "ab(2) = 0x67", "ab(3) = 0x11"});
  for (std::size_t n = 0; n < std::size(kAddressCases); ++n) {
    const AddressCase& k = kAddressCases[n];
    source.insert(source.end(), k.setup.begin(), k.setup.end());
    const std::string value = "0xA" + std::to_string(n);  // 0xA0 + n, n < 10
    source.push_back(std::string("PUT ") + k.operand + ", " + value + ", RC2");
    source.push_back(std::string("GET ") + k.operand + ", r" + std::to_string(n) + ", RC2");
  }
  source.insert(source.end(), {"done:", "GOTO done"});
  return source;
}

TEST(SpiEepromAddressRun, EachAddressOperandSendsItsTwoBytes) {
  for (const char* device : {"16F877A", "18F452"}) {
    SCOPED_TRACE(device);
    Program p = Build(AddressProgram(), device, 0, true);
    ASSERT_TRUE(p.sim);
    qorsim::MsspSpi mssp;
    qorsim::SpiEeprom rom("RC2", kWriteCycles, 0);
    mssp.AddTarget(rom);
    p.sim->Attach(mssp);
    p.sim->Attach(rom);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 400000), qorsim::StopReason::kReached);
    std::vector<std::vector<uint8_t>> addresses;
    for (std::size_t n = 0; n < std::size(kAddressCases); ++n) {
      const AddressCase& k = kAddressCases[n];
      SCOPED_TRACE(k.operand);
      const uint8_t value = static_cast<uint8_t>(0xA0 + n);
      EXPECT_EQ(rom.At(k.address), value);
      EXPECT_EQ(p.sim->Read(p.variables.at("r" + std::to_string(n))), value);
      const std::vector<uint8_t> sent = {static_cast<uint8_t>(k.address >> 8), static_cast<uint8_t>(k.address)};
      addresses.insert(addresses.end(), {sent, sent});
    }
    EXPECT_EQ(rom.Addresses(), addresses);
    EXPECT_EQ(rom.Refused(), 0);
  }
}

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

// A byte read into a WORD or LONG leaves it equal to that byte, as a move of
// a byte into it does. The chip takes a reply when selected and after each
// byte, so a one-byte frame uses two.
struct WideGetCase {
  const char* destination;
  const char* variable;
  int bytes;
  int offset;  // of the element within the variable
};
const WideGetCase kWideGetCases[] = {{"wa", "wa", 2, 0}, {"la", "la", 3, 0}, {"aw(i)", "aw", 2, 2}};

TEST(SpiGetRun, AByteReadIntoAWiderVariableClearsItsHighBytes) {
  Lines source = {"DIM wa AS WORD", "DIM la AS LONG", "DIM aw(2) AS WORD", "DIM i AS BYTE", "RC2 = 0x1",
                  "i = 0x1",        "wa = 0xFFFF",    "la = 0xFFFFFF",     "aw(1) = 0xFFFF"};
  for (const WideGetCase& k : kWideGetCases) source.push_back(std::string("GET 0x0, ") + k.destination + ", RC2");
  source.insert(source.end(), {"done:", "GOTO done"});
  for (const char* device : {"16F877A", "18F452"}) {
    SCOPED_TRACE(device);
    Program p = Build(source, device, 0, false);
    ASSERT_TRUE(p.sim);
    qorsim::MsspSpi mssp;
    qorsim::SpiScriptedSlave chip("RC2", 0, std::vector<uint8_t>(6, 0xC3));
    mssp.AddTarget(chip);
    p.sim->Attach(mssp);
    p.sim->Attach(chip);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 20000), qorsim::StopReason::kReached);
    for (const WideGetCase& k : kWideGetCases) {
      SCOPED_TRACE(k.destination);
      EXPECT_EQ(qorsim::VariableValue(*p.sim, p.variables, k.variable, k.bytes, k.offset), 0xC3u);
    }
  }
}

using Frames = std::vector<std::vector<uint8_t>>;

// The frames a program sends, up to done:, to a chip on RC2 that answers nothing.
Frames FramesSent(const Lines& source, const std::string& device,
                  const std::function<void(veldrano::ProjectModel&)>& configure) {
  Program p = veldrano::compiler::testing::BuildMsspProgram(source, device, configure);
  if (!p.sim) {
    ADD_FAILURE() << "not built";
    return {};
  }
  qorsim::MsspSpi mssp;
  qorsim::SpiScriptedSlave chip("RC2", 0, {});
  mssp.AddTarget(chip);
  p.sim->Attach(mssp);
  p.sim->Attach(chip);
  EXPECT_EQ(p.sim->RunUntilLabel("LABEL_done", 20000), qorsim::StopReason::kReached);
  return chip.Frames();
}

// The address goes out by its value in any literal form.
TEST(SpiAddressRun, TheAddressIsSentByItsValue) {
  for (const char* device : {"16F877A", "18F452"}) {
    SCOPED_TRACE(device);
    const Lines source = {"RC2 = 0x1", "PUT .66, 0x99, RC2", "PUT 'B', .1, RC2", "PUT b'1000010', 0x2, RC2",
                          "done:", "GOTO done"};
    EXPECT_EQ(FramesSent(source, device, [](veldrano::ProjectModel& m) { SpiSettings(m, 0, false); }),
              (Frames{{0x42, 0x99}, {0x42, 0x01}, {0x42, 0x02}}));
  }
}

// The Bit Address row's items "0", "8" and "16" (stored as 0, 1, 2), saved
// and read back by the compile: none, one or two address bytes before the data.
TEST(SpiAddressRun, TheBitAddressRowSetsTheAddressBytesAfterASave) {
  const std::vector<std::pair<uint8_t, std::vector<uint8_t>>> kRows = {
      {0, {0x99}}, {1, {0x42, 0x99}}, {2, {0x00, 0x42, 0x99}}};
  for (const auto& [bitAddr, frame] : kRows) {
    SCOPED_TRACE(static_cast<int>(bitAddr));
    const Lines source = {"RC2 = 0x1", "PUT 0x42, 0x99, RC2", "done:", "GOTO done"};
    EXPECT_EQ(FramesSent(source, "16F877A",
                         [&](veldrano::ProjectModel& m) {
                           SpiSettings(m, 0, false);
                           m.SSp.BitAddr = bitAddr;
                         }),
              Frames{frame});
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
