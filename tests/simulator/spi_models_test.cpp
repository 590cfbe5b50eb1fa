// The MSSP's SPI master on hand-written 16F877A programs with a scripted
// chip on the bus, and the serial EEPROM driven bit by bit from the test.
#include <gtest/gtest.h>

#include "mssp_spi.h"
#include "pins.h"
#include "simulator.h"
#include "spi_eeprom.h"
#include "spi_scripted_slave.h"

namespace qorsim {
namespace {

// 16F877A: SSPBUF 0x13, SSPCON 0x14, SSPSTAT 0x94, PORTC 0x07, TRISC 0x87.
// SCK RC3 and SDO RC5 outputs, SDI RC4 an input, the chip select RC2 an
// output, high; then one exchange of `byte` with the chip selected.
std::unique_ptr<Simulator> ExchangeProgram(uint8_t sspstat, uint8_t sspcon, uint8_t byte, uint8_t trisc = 0xD3) {
  auto sim = Simulator::Create(Device16F877A());
  const std::vector<uint16_t> words = {
      0x1683,                                        // BSF STATUS,RP0
      static_cast<uint16_t>(0x3000 | trisc), 0x0087,  // TRISC
      static_cast<uint16_t>(0x3000 | sspstat), 0x0094,
      0x1283,                                        // BCF STATUS,RP0
      0x1507,                                        // BSF PORTC,2
      static_cast<uint16_t>(0x3000 | sspcon), 0x0094,  // SSPCON
      0x1107,                                        // BCF PORTC,2: select
      static_cast<uint16_t>(0x3000 | byte), 0x0093,  // MOVWF SSPBUF
      0x1683,                                        // BSF STATUS,RP0
      0x1C14,                                        // BTFSS SSPSTAT,BF
      0x280D,                                        // GOTO $-1
      0x1283,                                        // BCF STATUS,RP0
      0x1507,                                        // BSF PORTC,2: deselect
      0x0813,                                        // MOVF SSPBUF,0
      0x2812,                                        // GOTO $
  };
  sim->LoadWords(0, words);
  return sim;
}

// The program run to its end with the MSSP and one chip on the bus.
struct Bus {
  Bus(std::unique_ptr<Simulator> program, int chipMode, std::vector<uint8_t> replies)
      : sim(std::move(program)), chip("RC2", chipMode, std::move(replies)) {
    mssp.AddTarget(chip);
    sim->Attach(mssp);
    sim->Attach(chip);
    EXPECT_EQ(sim->RunUntilAddress(0x12, 200), StopReason::kReached);
  }
  std::unique_ptr<Simulator> sim;
  MsspSpi mssp;
  SpiScriptedSlave chip;
};

struct ClockMode {
  int spiMode;
  uint8_t sspstat;  // CKE
  uint8_t ckp;      // SSPCON
};
const ClockMode kModes[] = {{0, 0x40, 0x00}, {1, 0x00, 0x00}, {2, 0x40, 0x10}, {3, 0x00, 0x10}};

TEST(MsspSpiTest, ExchangesAByteWithAChipInTheSameClockMode) {
  for (const ClockMode& m : kModes) {
    SCOPED_TRACE(m.spiMode);
    Bus bus(ExchangeProgram(m.sspstat, static_cast<uint8_t>(0x20 | m.ckp), 0xA5), m.spiMode, {0x3C});
    EXPECT_EQ(bus.sim->W(), 0x3C);
    ASSERT_EQ(bus.chip.Frames().size(), 1u);
    EXPECT_EQ(bus.chip.Frames()[0], std::vector<uint8_t>{0xA5});
    EXPECT_FALSE(bus.sim->Bit("SSPSTAT", 0));  // the read took BF
    EXPECT_TRUE(bus.sim->Bit("PIR1", 3));
    EXPECT_EQ(bus.mssp.ClockLevel(), m.ckp != 0);
  }
}

TEST(MsspSpiTest, AChipInAnotherClockModeGetsAnotherByte) {
  Bus bus(ExchangeProgram(0x40, 0x20, 0xA5), 1, {0x3C});  // the master in mode 0
  ASSERT_EQ(bus.chip.Frames().size(), 1u);
  EXPECT_NE(bus.chip.Frames()[0], std::vector<uint8_t>{0xA5});
}

// SCK left an input: the chip sees no clock and holds its first bit (0) on the line.
TEST(MsspSpiTest, NoClockReachesTheBusWhileTheClockPinIsAnInput) {
  Bus bus(ExchangeProgram(0x40, 0x20, 0xA5, 0xDB), 0, {0x3C});
  EXPECT_EQ(bus.sim->W(), 0x00);
  ASSERT_EQ(bus.chip.Frames().size(), 1u);
  EXPECT_TRUE(bus.chip.Frames()[0].empty());
}

// The EEPROM driven in mode 0 from the test: the chip select is RC2, an input
// the test sets; time passes on an empty program.
class SpiEepromTest : public ::testing::Test {
 protected:
  SpiEepromTest() : sim_(Simulator::Create(Device16F877A())), rom_("RC2", kWrite) {
    sim_->Attach(rom_);
    sim_->Pins().SetInput("RC2", true);
  }
  uint8_t Byte(uint8_t out) {
    uint8_t in = 0;
    for (int i = 7; i >= 0; --i) {
      rom_.Clock(*sim_, true, (out >> i) & 1);
      in = static_cast<uint8_t>((in << 1) | (rom_.Miso().value_or(true) ? 1 : 0));
      rom_.Clock(*sim_, false, false);
    }
    return in;
  }
  std::vector<uint8_t> Frame(const std::vector<uint8_t>& bytes) {
    sim_->Pins().SetInput("RC2", false);
    std::vector<uint8_t> in;
    for (uint8_t b : bytes) in.push_back(Byte(b));
    sim_->Pins().SetInput("RC2", true);
    return in;
  }
  uint8_t Status() { return Frame({0x05, 0xFF})[1]; }
  void Wait(uint64_t cycles) { sim_->RunUntilCycle(sim_->Cycles() + cycles); }

  static constexpr uint64_t kWrite = 5000;
  std::unique_ptr<Simulator> sim_;
  SpiEeprom rom_;
};

TEST_F(SpiEepromTest, WriteNeedsTheLatchTakesTheWriteTimeAndReadsBack) {
  Frame({0x02, 0x01, 0x23, 0x5A});
  EXPECT_EQ(rom_.Refused(), 1);
  EXPECT_EQ(rom_.At(0x0123), 0xFF);
  Frame({0x06});
  EXPECT_EQ(Status(), 0x02);  // WEL
  Frame({0x02, 0x01, 0x23, 0x5A, 0x5B});
  EXPECT_EQ(Status(), 0x03);  // WIP; the latch stays until the write is done
  Frame({0x06});              // ignored while busy
  Wait(kWrite);
  EXPECT_EQ(Status(), 0x00);
  EXPECT_EQ(Frame({0x03, 0x01, 0x23, 0x00, 0x00}), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0x5A, 0x5B}));
  EXPECT_EQ(rom_.Addresses().back(), (std::vector<uint8_t>{0x01, 0x23}));
}

TEST_F(SpiEepromTest, StatusWriteProtectsTheUpperHalf) {
  Frame({0x06});
  Frame({0x01, 0x08});
  EXPECT_EQ(Status(), 0x0B);  // BP1, WEL, WIP
  Wait(kWrite);
  EXPECT_EQ(Status(), 0x08);
  for (uint8_t high : {0x10, 0x0F}) {
    Frame({0x06});
    Frame({0x02, high, 0x00, 0x77});
    Wait(kWrite);
  }
  EXPECT_EQ(rom_.At(0x1000), 0xFF);
  EXPECT_EQ(rom_.At(0x0F00), 0x77);
  EXPECT_EQ(rom_.Refused(), 1);
}

// A chip select that rises inside a byte cancels the write.
TEST_F(SpiEepromTest, AWriteEndingInsideAByteIsNotDone) {
  Frame({0x06});
  sim_->Pins().SetInput("RC2", false);
  for (uint8_t b : {0x02, 0x00, 0x10, 0x44}) Byte(b);
  rom_.Clock(*sim_, true, true);
  rom_.Clock(*sim_, false, true);
  sim_->Pins().SetInput("RC2", true);
  Wait(kWrite);
  EXPECT_EQ(rom_.At(0x0010), 0xFF);
}

}  // namespace
}  // namespace qorsim
