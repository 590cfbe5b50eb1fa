// The I2C slave's GET and PUT compiled from BASIC, assembled with Build all's
// options and run on the simulator. Without a bus master the routines see
// only their rings: PUTs queue while no master waits, and GETs take what the
// test places in the receive ring as an interrupt handler would.
#include <gtest/gtest.h>

#include "mssp_run_support.h"

namespace {

using Lines = std::vector<std::string>;
using veldrano::compiler::testing::BuildMsspProgram;
using veldrano::compiler::testing::MsspProgram;

void SlaveSettings(veldrano::ProjectModel& m) {
  veldrano::SspSettings& ssp = m.SSp;
  ssp.IC2Enable = 1;
  ssp.SSPmode = 6;  // 7-bit slave
  ssp.IC2devADDR = 0x42;
}

constexpr uint8_t kTxFull = 1 << 2, kTxEmpty = 1 << 3, kRxFull = 1 << 4, kRxEmpty = 1 << 5;

class I2cSlaveRun : public ::testing::TestWithParam<const char*> {};

// Three PUTs into the two-byte transmit ring: the third is dropped. Then a
// GET from the empty receive ring returns at once, and three GETs take the
// two bytes placed in the ring, in order, the third finding it empty again.
TEST_P(I2cSlaveRun, RingsQueueDropAndReturnInOrder) {
  const Lines source = {"DIM r1 AS BYTE", "DIM r2 AS BYTE", "DIM r3 AS BYTE", "DIM e AS BYTE",
                        "PUT .0, 0x11",    "PUT .0, 0x22",    "PUT .0, 0x33",    "e = 0x5A",
                        "GET .0, e",       "queued:",        "GET .0, r1",      "GET .0, r2",
                        "r3 = 0x77",      "GET .0, r3",      "done:",          "GOTO done"};
  MsspProgram p = BuildMsspProgram(source, GetParam(), SlaveSettings);
  ASSERT_TRUE(p.sim);
  qorsim::Simulator& sim = *p.sim;
  auto at = [&](const char* name) { return p.variables.at(name); };
  ASSERT_EQ(sim.RunUntilLabel("LABEL_queued", 200000), qorsim::StopReason::kReached);
  EXPECT_EQ(sim.ReadRegister("SSPADD"), 0x42);
  EXPECT_EQ(sim.Read(at("WREG_I2C_TxRing")), 0x11);
  EXPECT_EQ(sim.Read(at("WREG_I2C_TxRing") + 1), 0x22);
  EXPECT_EQ(sim.Read(at("WREG_I2C_TxWrWR")), 0);
  const uint8_t status = sim.Read(at("WREG_I2C_STATUS"));
  EXPECT_EQ(status & (kTxFull | kTxEmpty), kTxFull);
  EXPECT_NE(status & kRxEmpty, 0);
  // The GET from the empty ring left the read index where it was.
  EXPECT_EQ(sim.Read(at("WREG_I2C_RxWrRd")), 0);

  // Two bytes received, as a handler stores them: the ring is full.
  sim.Write(at("WREG_I2C_RxRing"), 0xA1);
  sim.Write(at("WREG_I2C_RxRing") + 1, 0xB2);
  sim.Write(at("WREG_I2C_RxWrWr"), 0);
  sim.Write(at("WREG_I2C_STATUS"), static_cast<uint8_t>((status & ~kRxEmpty) | kRxFull));
  ASSERT_EQ(sim.RunUntilLabel("LABEL_done", 200000), qorsim::StopReason::kReached);
  EXPECT_EQ(sim.Read(at("r1")), 0xA1);
  EXPECT_EQ(sim.Read(at("r2")), 0xB2);
  const uint8_t after = sim.Read(at("WREG_I2C_STATUS"));
  EXPECT_EQ(after & (kRxFull | kRxEmpty), kRxEmpty);
  EXPECT_EQ(sim.Read(at("WREG_I2C_RxWrRd")), 0);
  // The transmit ring was not touched by the GETs.
  EXPECT_EQ(sim.Read(at("WREG_I2C_TxRing")), 0x11);
}

INSTANTIATE_TEST_SUITE_P(Devices, I2cSlaveRun, ::testing::Values("16F877A", "18F452"),
                         [](const auto& info) { return std::string("P") + info.param; });

}  // namespace
