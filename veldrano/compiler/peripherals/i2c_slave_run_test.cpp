// The I2C slave's GET and PUT compiled from BASIC, assembled with Build all's
// options and run on the simulator. Without a bus master the routines see
// only their rings: PUTs queue while no master waits, and GETs take what the
// test places in the receive ring as an interrupt handler would.
#include <gtest/gtest.h>

#include "i2c_bus.h"
#include "i2c_scripted_master.h"
#include "mssp_i2c_slave.h"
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

namespace {

// The program's own SSPIF handler, as a user writes it: an address byte is
// read and dropped; a data byte goes into the receive ring unless it is full;
// a read takes the oldest byte of the transmit ring, or, with the ring empty,
// marks the master as waiting (bit 6) and leaves the clock held for a PUT.
Lines SlaveHandler(const std::string& control) {
  return {"SUB SSPIF",
          "ASM BTFSC SSPSTAT,2",
          "ASM GOTO LABEL_send",
          "ASM MOVF SSPBUF,0",
          "ASM BTFSS SSPSTAT,5",
          "ASM GOTO LABEL_out",
          "ASM BTFSC WREG_I2C_STATUS,4",
          "ASM GOTO LABEL_out",
          "ASM BTFSS WREG_I2C_RxWrWr,0",
          "ASM MOVWF WREG_I2C_RxRing",
          "ASM BTFSC WREG_I2C_RxWrWr,0",
          "ASM MOVWF WREG_I2C_RxRing+1",
          "ASM MOVLW 1",
          "ASM XORWF WREG_I2C_RxWrWr,1",
          "ASM BCF WREG_I2C_STATUS,5",
          "ASM MOVF WREG_I2C_RxWrWr,0",
          "ASM XORWF WREG_I2C_RxWrRd,0",
          "ASM BTFSC STATUS,2",
          "ASM BSF WREG_I2C_STATUS,4",
          "ASM GOTO LABEL_out",
          "send:",
          "ASM MOVF SSPBUF,0",
          "ASM BTFSC WREG_I2C_STATUS,3",
          "ASM GOTO LABEL_wait",
          "ASM BTFSS WREG_I2C_TxWrRd,0",
          "ASM MOVF WREG_I2C_TxRing,0",
          "ASM BTFSC WREG_I2C_TxWrRd,0",
          "ASM MOVF WREG_I2C_TxRing+1,0",
          "ASM MOVWF SSPBUF",
          "ASM BSF " + control + ",4",
          "ASM MOVLW 1",
          "ASM XORWF WREG_I2C_TxWrRd,1",
          "ASM BCF WREG_I2C_STATUS,2",
          "ASM MOVF WREG_I2C_TxWrRd,0",
          "ASM XORWF WREG_I2C_TxWrWR,0",
          "ASM BTFSC STATUS,2",
          "ASM BSF WREG_I2C_STATUS,3",
          "ASM GOTO LABEL_out",
          "wait:",
          "ASM BSF WREG_I2C_STATUS,6",
          "out:",
          "END SUB"};
}

struct BusCase {
  const char* device;
  const char* control;  // the register that holds CKP
};

class I2cSlaveBusRun : public ::testing::TestWithParam<BusCase> {};

// A write to another address is ignored; three bytes written to the slave's
// address reach the GETs in order; a read of three bytes gets the two queued
// before it began and the one a PUT hands over while the master waits.
TEST_P(I2cSlaveBusRun, MasterWritesAndReadsThroughTheRings) {
  const BusCase k = GetParam();
  Lines source = {"DIM r1 AS BYTE", "DIM r2 AS BYTE", "DIM r3 AS BYTE", "PUT .0, 0x31", "PUT .0, 0x32",
                  "w1:", "ASM BTFSC WREG_I2C_STATUS,5", "ASM GOTO LABEL_w1", "GET .0, r1",
                  "w2:", "ASM BTFSC WREG_I2C_STATUS,5", "ASM GOTO LABEL_w2", "GET .0, r2",
                  "w3:", "ASM BTFSC WREG_I2C_STATUS,5", "ASM GOTO LABEL_w3", "GET .0, r3",
                  "w4:", "ASM BTFSS WREG_I2C_STATUS,6", "ASM GOTO LABEL_w4", "PUT .0, 0x33",
                  "done:", "GOTO done"};
  for (const std::string& l : SlaveHandler(k.control)) source.push_back(l);
  MsspProgram p = BuildMsspProgram(source, k.device, [](veldrano::ProjectModel& m) {
    SlaveSettings(m);
    m.SSp.IC2scl = "PORTC,3";
    m.SSp.IC2sda = "PORTC,4";
    m.InterruptFlagBits[0] = "SSPIF";
    m.InterruptEnabled[0] = 1;
    m.AnyInterruptEnabled = true;
  });
  ASSERT_TRUE(p.sim);
  qorsim::Simulator& sim = *p.sim;
  qorsim::I2cBus bus("RC3", "RC4");
  qorsim::MsspI2cSlave slave(bus);
  qorsim::I2cScriptedMaster master(bus, 50);
  master.Write(0x50, {0xEE}, 2000);
  master.Write(0x21, {0xA1, 0xB2, 0xC3}, 100);
  master.Read(0x21, 3, 2000);
  sim.Attach(bus);
  sim.Attach(slave);
  sim.Attach(master);
  ASSERT_EQ(sim.RunUntilLabel("LABEL_done", 400000), qorsim::StopReason::kReached);
  for (int i = 0; i < 20000 && !master.Done(); ++i) sim.Step();
  EXPECT_TRUE(master.Done());
  EXPECT_EQ(sim.Read(p.variables.at("r1")), 0xA1);
  EXPECT_EQ(sim.Read(p.variables.at("r2")), 0xB2);
  EXPECT_EQ(sim.Read(p.variables.at("r3")), 0xC3);
  EXPECT_EQ(master.BytesRead(), (std::vector<uint8_t>{0x31, 0x32, 0x33}));
  EXPECT_EQ(bus.Frames(), (std::vector<std::string>{"S A0- P", "S 42+ A1+ B2+ C3+ P", "S 43+ 31+ 32+ 33- P"}));
}

INSTANTIATE_TEST_SUITE_P(Devices, I2cSlaveBusRun,
                         ::testing::Values(BusCase{"16F877A", "SSPCON"}, BusCase{"18F452", "SSPCON1"}),
                         [](const auto& info) { return std::string("P") + info.param.device; });

}  // namespace
