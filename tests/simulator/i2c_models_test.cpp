// The I2C bus and the serial EEPROM on it, driven bit by bit from the test
// through a driver of its own; time passes on an empty program.
#include <gtest/gtest.h>

#include "i2c_bus.h"
#include "i2c_eeprom.h"
#include "pins.h"
#include "simulator.h"

namespace qorsim {
namespace {

constexpr uint64_t kWrite = 5000;

class I2cEepromTest : public ::testing::Test {
 protected:
  explicit I2cEepromTest(const I2cEepromShape& shape = {32768, 64, 2, 0, 0})
      : sim_(Simulator::Create(Device16F877A())), bus_("RC3", "RC4"), rom_(shape, kWrite) {
    sim_->Attach(bus_);
    master_ = bus_.AddDriver();
    bus_.AddDevice(rom_);
  }
  void Scl(bool high) { bus_.Pull(*sim_, master_, I2cLine::Scl, !high); }
  void Sda(bool high) { bus_.Pull(*sim_, master_, I2cLine::Sda, !high); }
  void Start() {
    Sda(true);
    Scl(true);
    Sda(false);
    Scl(false);
  }
  void Stop() {
    Sda(false);
    Scl(true);
    Sda(true);
  }
  // The bit on SDA while the clock is high.
  bool Clock(bool out) {
    Sda(out);
    Scl(true);
    const bool in = bus_.Level(I2cLine::Sda);
    Scl(false);
    return in;
  }
  // True when the chip acknowledged.
  bool Send(uint8_t byte) {
    for (int i = 7; i >= 0; --i) Clock((byte >> i) & 1);
    return !Clock(true);
  }
  uint8_t Receive(bool ack) {
    uint8_t in = 0;
    for (int i = 0; i < 8; ++i) in = static_cast<uint8_t>((in << 1) | (Clock(true) ? 1 : 0));
    Clock(!ack);
    return in;
  }
  void Wait(uint64_t cycles) { sim_->RunUntilCycle(sim_->Cycles() + cycles); }

  std::unique_ptr<Simulator> sim_;
  I2cBus bus_;
  I2cEeprom rom_;
  int master_ = 0;
};

// A page write, acknowledge polling through the write time, then a random
// read that goes on sequentially while the master acknowledges.
TEST_F(I2cEepromTest, PageWriteAcknowledgePollingAndReads) {
  Start();
  for (uint8_t b : {0xA0, 0x01, 0x3F, 0x11, 0x22}) EXPECT_TRUE(Send(b));
  Stop();
  // The second byte wrapped to the start of the page.
  EXPECT_EQ(rom_.At(0x013F), 0x11);
  EXPECT_EQ(rom_.At(0x0100), 0x22);
  EXPECT_EQ(rom_.At(0x0140), 0xFF);
  Start();
  EXPECT_FALSE(Send(0xA0));  // busy writing
  Stop();
  EXPECT_EQ(rom_.Unanswered(), 1);
  Wait(kWrite);
  Start();
  for (uint8_t b : {0xA0, 0x01, 0x3F}) EXPECT_TRUE(Send(b));
  Start();
  EXPECT_TRUE(Send(0xA1));
  EXPECT_EQ(Receive(true), 0x11);
  EXPECT_EQ(Receive(false), 0xFF);  // 0x0140: sequential reads cross pages
  Stop();
  EXPECT_EQ(bus_.Frames(), (std::vector<std::string>{"S A0+ 01+ 3F+ 11+ 22+ P", "S A0- P",
                                                     "S A0+ 01+ 3F+ Sr A1+ 11+ FF- P"}));
  // The lines are free again, and the pins read them.
  EXPECT_TRUE(bus_.Level(I2cLine::Sda));
  EXPECT_TRUE(sim_->Pins().Level("RC4"));
  EXPECT_EQ(rom_.Writes(), 1);
}

// A STOP right after the address writes nothing; another chip's address gets no acknowledge.
TEST_F(I2cEepromTest, AWriteWithoutDataOrForAnotherChipWritesNothing) {
  Start();
  for (uint8_t b : {0xA0, 0x00, 0x10}) EXPECT_TRUE(Send(b));
  Stop();
  Start();
  EXPECT_FALSE(Send(0xA2));  // A0 pin wired low: another chip's address
  Stop();
  Wait(kWrite);
  EXPECT_EQ(rom_.Writes(), 0);
  EXPECT_EQ(rom_.Unanswered(), 0);
}

class BlockEepromTest : public I2cEepromTest {
 protected:
  BlockEepromTest() : I2cEepromTest({2048, 16, 1, 3, 0}) {}
};

// One address byte: the control byte's select bits are the block.
TEST_F(BlockEepromTest, ControlByteSelectsTheBlock) {
  Start();
  for (uint8_t b : {0xAE, 0x23, 0x5A}) EXPECT_TRUE(Send(b));
  Stop();
  EXPECT_EQ(rom_.At(0x0723), 0x5A);
  Wait(kWrite);
  Start();
  EXPECT_TRUE(Send(0xAE));
  EXPECT_TRUE(Send(0x23));
  Start();
  EXPECT_TRUE(Send(0xAF));
  EXPECT_EQ(Receive(false), 0x5A);
  Stop();
}

}  // namespace
}  // namespace qorsim
