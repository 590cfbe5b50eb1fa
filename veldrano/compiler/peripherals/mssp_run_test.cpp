// GET and PUT over SPI compiled from BASIC, assembled with Build all's
// options and run on the simulator with the MSSP on the bus: a serial EEPROM
// written and read back, plain exchanges with a scripted chip in each clock
// mode, and a GET after THEN.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "halvoren_runner.h"
#include "hex_image.h"
#include "mssp_spi.h"
#include "sim_error.h"
#include "simulator.h"
#include "spi_eeprom.h"
#include "spi_scripted_slave.h"
#include "symbol_loader.h"
#include "veldrano/base/message_box.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/model/settings_file.h"
#include "veldrano/toolchain/assembler_outputs.h"

namespace {

using Lines = std::vector<std::string>;
using veldrano::compiler::testing::CompileFixture;

constexpr uint64_t kWriteCycles = 5000;  // 5 ms at 4 MHz
constexpr int kPortC = 2;

struct Program {
  std::unique_ptr<qorsim::Simulator> sim;
  qorsim::NameAddresses variables;
};

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The MSSP as an SPI master at Fosc/4 in clock mode `spiModes`, the chip
// select on RC2 (an output), two address bytes.
void SpiSettings(veldrano::ProjectModel& m, int spiModes, bool eeprom) {
  veldrano::SspSettings& ssp = m.SSp;
  ssp.IC2Enable = 1;
  ssp.SSPmode = 0;
  ssp.SPImodes = static_cast<uint8_t>(spiModes);
  ssp.BitAddr = eeprom ? 2 : 1;
  ssp.IstructionEnable = eeprom ? -1 : 0;
  ssp.WREN = 6;
  ssp.RDSR = 5;
  ssp.WRSR = 1;
  ssp.READ = 3;
  ssp.WRITE = 2;
  m.PinDirection[kPortC][2] = 0;
}

Program BuildOrThrow(const Lines& source, const std::string& device, int spiModes, bool eeprom) {
  CompileFixture f(source, -1, device);
  veldrano::ProjectModel& m = *f.model;
  SpiSettings(m, spiModes, eeprom);
  veldrano::MemoryMessageBox messages;
  if (!veldrano::SaveProjectSettings(m, messages).ok()) throw qorsim::SimError("settings not saved");
  const auto result = veldrano::compiler::CompileProject(*f.compiler);
  std::string report;
  for (const std::string& l : f.diagnostics.lines) report += l + "\n";
  if (result.outcome != veldrano::compiler::CompileOutcome::Completed || m.compiler.ErrorCount >= 2)
    throw qorsim::SimError("compile failed:\n" + report);
  const std::filesystem::path asmFile = f.folder / "prog.ASM";
  {
    std::ofstream out(asmFile, std::ios::binary);
    for (const std::string& l : f.Asm()) out << l << "\r\n";
  }
  const qorsim::Assembly run = qorsim::RunHalvoren(asmFile, veldrano::ui::AssemblerArguments(device, ""));
  const std::string errors = ReadText(run.errorFile);
  if (run.exitCode != 0 || errors.find("Error[") != std::string::npos)
    throw qorsim::SimError("assembly failed:\n" + run.output + errors);
  Program p;
  p.sim = qorsim::Simulator::Create(qorsim::SimDeviceFor(device));
  p.sim->LoadImage(qorsim::LoadHexFile(run.hexFile));
  qorsim::LoadLabelsFromFile(*p.sim, run.listingFile);
  qorsim::LoadListingLineLabels(*p.sim, run.listingFile);
  p.variables = qorsim::CblockAddresses(f.Asm());
  return p;
}

Program Build(const Lines& source, const std::string& device, int spiModes, bool eeprom) {
  try {
    return BuildOrThrow(source, device, spiModes, eeprom);
  } catch (const qorsim::SimError& e) {
    ADD_FAILURE() << device << ": " << e.what();
    return {};
  }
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
