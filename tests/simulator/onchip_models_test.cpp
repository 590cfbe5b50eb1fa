// The A/D converter and data EEPROM models on hand-written 16F877A programs.
#include <gtest/gtest.h>

#include "adc_converter.h"
#include "data_eeprom.h"
#include "simulator.h"

namespace qorsim {
namespace {

// 14-bit instruction words.
uint16_t Movlw(uint8_t k) { return static_cast<uint16_t>(0x3000 | k); }
// Only seven address bits fit, so the program must select the bank through STATUS first; 0x0C then
// means EEDATA in bank 2 and EECON1 in bank 3.
uint16_t Movwf(uint8_t f) { return static_cast<uint16_t>(0x0080 | (f & 0x7F)); }
// The bit number sits in bits 7 to 9: Bsf(0x1F, 2) is 0x151F.
uint16_t Bsf(uint8_t f, int b) { return static_cast<uint16_t>(0x1400 | (b << 7) | (f & 0x7F)); }
uint16_t Bcf(uint8_t f, int b) { return static_cast<uint16_t>(0x1000 | (b << 7) | (f & 0x7F)); }
constexpr uint16_t kNop = 0x0000;
constexpr uint8_t kStatus = 0x03;

std::unique_ptr<Simulator> Program(std::vector<uint16_t> words) {
  auto sim = Simulator::Create(Device16F877A());
  // The size before the push is the address of the added word, so five words get 0x2805 at address
  // 5. The program then loops there, and tests can run on for as many cycles as they like.
  words.push_back(static_cast<uint16_t>(0x2800 | words.size()));  // GOTO $
  sim->LoadWords(0, words);
  return sim;
}

// ---- A/D: ADCON0 0x1F, ADRESH 0x1E, ADRESL 0x9E, ADCON1 0x9F, PIR1 0x0C.

TEST(AdcConverterTest, ConversionAnswersTheChannelsValueJustifiedWithAdif) {
  for (bool right : {false, true}) {
    SCOPED_TRACE(right);
    auto sim = Program({Movlw(0x69), Movwf(0x1F), kNop, kNop, Bsf(0x1F, 2)});  // Fosc/8, channel 5, ADON
    AdcConverter adc;
    adc.SetValue(5, 0x2C7);
    // A different value on channel 0 shows up a conversion that takes the wrong channel.
    adc.SetValue(0, 0x001);
    sim->Attach(adc);
    if (right) sim->WriteRegister("ADCON1", 0x80);
    sim->RunUntilCycle(5);
    ASSERT_EQ(adc.Conversions().size(), 1u);
    EXPECT_EQ(adc.Conversions()[0].channel, 5);
    // The channel is selected by the instruction ending at cycle 2 and GO is set by the one ending
    // at cycle 5, which leaves 3 cycles.
    EXPECT_EQ(adc.Conversions()[0].acquisition, 3u);
    EXPECT_TRUE(sim->Bit("ADCON0", 2));
    EXPECT_FALSE(sim->Bit("PIR1", 6));
    // At Fosc/8 a conversion clock is two instruction cycles, and twelve of them make the 24.
    sim->RunUntilCycle(4 + 24 + 2);  // the GOTO $ loop takes two cycles a pass
    EXPECT_FALSE(sim->Bit("ADCON0", 2));
    EXPECT_TRUE(sim->Bit("PIR1", 6));
    // 0x2C7 shifted left by six is 0xB1C0; right-justified it stays 0x02C7.
    EXPECT_EQ(sim->ReadRegister("ADRESH"), right ? 0x02 : 0xB1);
    EXPECT_EQ(sim->ReadRegister("ADRESL"), right ? 0xC7 : 0xC0);
  }
}

TEST(AdcConverterTest, GoWithTheConverterOffStartsNothing) {
  // 0x68 differs from the 0x69 of the test above only in bit 0, ADON.
  auto sim = Program({Movlw(0x68), Movwf(0x1F), Bsf(0x1F, 2)});
  AdcConverter adc;
  sim->Attach(adc);
  sim->RunUntilCycle(40);
  EXPECT_TRUE(adc.Conversions().empty());
  EXPECT_FALSE(sim->Bit("ADCON0", 2));
  EXPECT_FALSE(sim->Bit("PIR1", 6));
}

// ---- EEPROM: EEDATA 0x10C, EEADR 0x10D (bank 2), EECON1 0x18C, EECON2 0x18D (bank 3).

std::vector<uint16_t> WriteSequence(bool extraInstruction) {
  // Address 0x10 and data 0x5A are set in bank 2; bank 3 then takes WREN, the 0x55 and 0xAA unlock
  // bytes and last WR.
  std::vector<uint16_t> w = {Bsf(kStatus, 6), Movlw(0x10), Movwf(0x0D), Movlw(0x5A), Movwf(0x0C),
                             Bsf(kStatus, 5), Bsf(0x0C, 2), Movlw(0x55), Movwf(0x0D), Movlw(0xAA)};
  // The NOP falls between loading 0xAA and writing it, which is enough to break the unlock.
  if (extraInstruction) w.push_back(kNop);
  w.insert(w.end(), {Movwf(0x0D), Bsf(0x0C, 1)});
  return w;
}

TEST(DataEepromTest, UnlockedWriteLandsAfterTheWriteTimeWithEeif) {
  auto sim = Program(WriteSequence(false));
  DataEeprom ee;
  ee.SetWriteCycles(1000);
  sim->Attach(ee);
  sim->RunUntilCycle(13);
  ASSERT_EQ(ee.Writes().size(), 1u);
  EXPECT_TRUE(sim->Bit("EECON1", 1));
  EXPECT_EQ(ee.Data(0x10), 0xFF);
  // WR is set by the twelfth instruction, which starts at cycle 11. The checks stand ten cycles
  // either side of the 1000-cycle write time.
  sim->RunUntilCycle(11 + 990);
  EXPECT_TRUE(sim->Bit("EECON1", 1));
  sim->RunUntilCycle(11 + 1010);
  EXPECT_FALSE(sim->Bit("EECON1", 1));
  EXPECT_TRUE(sim->Bit("PIR2", 4));
  EXPECT_EQ(ee.Data(0x10), 0x5A);
  EXPECT_EQ(ee.Refused(), 0);
}

TEST(DataEepromTest, BrokenSequenceOrNoWrenWritesNothing) {
  for (bool extra : {true, false}) {
    std::vector<uint16_t> words = WriteSequence(extra);
    // Word 6 is the one that sets WREN; replacing it in place leaves the unlock sequence itself
    // intact.
    if (!extra) words[6] = Bcf(0x0C, 2);  // WREN cleared
    auto sim = Program(words);
    DataEeprom ee;
    sim->Attach(ee);
    sim->RunUntilCycle(6000);
    EXPECT_TRUE(ee.Writes().empty()) << extra;
    EXPECT_EQ(ee.Refused(), 1) << extra;
    EXPECT_FALSE(sim->Bit("EECON1", 1)) << extra;
    EXPECT_FALSE(sim->Bit("PIR2", 4)) << extra;
    EXPECT_EQ(ee.Data(0x10), 0xFF) << extra;
  }
}

TEST(DataEepromTest, ReadCopiesTheByteAndEepgdReadsElsewhere) {
  for (bool eepgd : {false, true}) {
    auto sim = Program({Bsf(kStatus, 6), Movlw(0x21), Movwf(0x0D), Bsf(kStatus, 5),
                        eepgd ? Bsf(0x0C, 7) : Bcf(0x0C, 7), Bsf(0x0C, 0)});
    DataEeprom ee;
    sim->Attach(ee);
    ee.SetData(0x21, 0x3C);
    sim->RunUntilCycle(8);
    EXPECT_EQ(sim->ReadRegister("EEDATA"), eepgd ? 0x00 : 0x3C);
    EXPECT_FALSE(sim->Bit("EECON1", 0));
    EXPECT_EQ(ee.OtherSpace(), eepgd ? 1 : 0);
  }
}

TEST(DataEepromTest, Series18StartsWithCfgsSet) {
  auto sim = Simulator::Create(Device18F452());
  DataEeprom ee;
  // No program is loaded and no cycle runs, so the bit must be set by attaching alone.
  sim->Attach(ee);
  EXPECT_TRUE(sim->Bit("EECON1", 6));
}

}  // namespace
}  // namespace qorsim
