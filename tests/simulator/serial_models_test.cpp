// The serial-line decoder and frame driver, and the hardware USART model on
// hand-written 16F877A programs.
#include <gtest/gtest.h>

#include "hardware_usart.h"
#include "serial_line.h"
#include "simulator.h"

namespace qorsim {
namespace {

constexpr double kBit = 104;  // 9600 baud at 4 MHz

TEST(SerialLineTest, FramesDecodeAsSentAlsoWithEdgesMovedByAFewCycles) {
  const std::vector<uint8_t> bytes = {0x55, 0xA3, 0x00, 0xFF, 0x80};
  for (int shift : {0, 9, -9}) {
    SCOPED_TRACE(shift);
    PinLevels levels = SerialFrameLevels(bytes, 500, kBit);
    // Rising edges move; the start edges stay, as the receiver times from them.
    for (std::size_t i = 1; i < levels.size(); ++i)
      if (levels[i].second) levels[i].first = static_cast<uint64_t>(static_cast<int64_t>(levels[i].first) + shift);
    const std::vector<SerialFrame> frames = DecodeSerialFrames(levels, kBit);
    ASSERT_EQ(frames.size(), bytes.size());
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      EXPECT_EQ(frames[n].byte, bytes[n]) << n;
      EXPECT_TRUE(frames[n].startBit && frames[n].stopBit) << n;
      EXPECT_EQ(frames[n].start, 500 + 1040 * n) << n;
    }
  }
}

TEST(SerialLineTest, ALowStopBitAndAGlitchAreSeen) {
  // 0x00 whose line stays low through the stop bit: a break.
  const PinLevels broken = {{0, true}, {100, false}};
  std::vector<SerialFrame> frames = DecodeSerialFrames(broken, kBit);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].byte, 0x00);
  EXPECT_FALSE(frames[0].stopBit);
  // A pulse shorter than half a bit is no start bit.
  const PinLevels glitch = {{0, true}, {100, false}, {130, true}};
  frames = DecodeSerialFrames(glitch, kBit);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_FALSE(frames[0].startBit);
}

// 16F877A: TXSTA 0x98, SPBRG 0x99, TXREG 0x19, RCREG 0x1A, PIR1 0x0C.
std::unique_ptr<Simulator> UsartProgram(const std::vector<uint16_t>& body) {
  auto sim = Simulator::Create(Device16F877A());
  std::vector<uint16_t> words = {
      0x1683,  // BSF STATUS,RP0
      0x3024,  // MOVLW 0x24 (TXEN, BRGH)
      0x0098,  // MOVWF TXSTA
      0x3019,  // MOVLW .25: 9600 baud at 4 MHz
      0x0099,  // MOVWF SPBRG
      0x1283,  // BCF STATUS,RP0
  };
  words.insert(words.end(), body.begin(), body.end());
  words.push_back(static_cast<uint16_t>(0x2800 | words.size()));  // GOTO $
  sim->LoadWords(0, words);
  return sim;
}

TEST(HardwareUsartTest, TransmitHoldsOneByteBesideTheShiftRegister) {
  auto sim = UsartProgram({
      0x3041, 0x0099,  // TXREG := 'A': straight into the shift register
      0x3042, 0x0099,  // 'B' waits in TXREG
      0x3043, 0x0099,  // 'C' overwrites it
  });
  HardwareUsart usart;
  sim->Attach(usart);
  ASSERT_EQ(sim->RunUntilAddress(12, 100), StopReason::kReached);
  ASSERT_EQ(usart.Writes().size(), 3u);
  EXPECT_TRUE(usart.Writes()[0].holdingEmpty && usart.Writes()[0].shiftEmpty);
  EXPECT_TRUE(usart.Writes()[1].holdingEmpty);
  EXPECT_FALSE(usart.Writes()[1].shiftEmpty);
  EXPECT_FALSE(usart.Writes()[2].holdingEmpty);
  EXPECT_FALSE(sim->Bit("PIR1", 4));   // TXIF: TXREG full
  EXPECT_FALSE(sim->Bit("TXSTA", 1));  // TRMT: shifting
  // One frame is ten bits of 104 cycles; then the waiting byte follows.
  sim->RunUntilCycle(sim->Cycles() + 1030);
  EXPECT_EQ(usart.Sent(), std::vector<uint8_t>{0x41});
  sim->RunUntilCycle(sim->Cycles() + 20);
  EXPECT_EQ(usart.Sent(), (std::vector<uint8_t>{0x41, 0x43}));
  EXPECT_TRUE(sim->Bit("PIR1", 4));
  sim->RunUntilCycle(sim->Cycles() + 1040);
  EXPECT_TRUE(usart.Idle());
  EXPECT_TRUE(sim->Bit("TXSTA", 1));
}

TEST(HardwareUsartTest, ReceivedBytesWaitBehindRcregWithRcif) {
  auto sim = UsartProgram({
      0x1E8C, 0x2806,  // BTFSS PIR1,RCIF; GOTO $-1
      0x081A, 0x00A0,  // RCREG -> 0x20
      0x081A, 0x00A1,  // RCREG -> 0x21
      0x081A, 0x00A2,  // RCREG -> 0x22: nothing waits, the last byte again
  });
  HardwareUsart usart;
  sim->Attach(usart);
  sim->Write(sim->RegisterAddress("RCSTA"), 0x90);  // SPEN, CREN
  sim->RunUntilCycle(40);
  EXPECT_FALSE(sim->Bit("PIR1", 5));
  usart.Receive(0x5A);
  usart.Receive(0x5B);
  usart.Receive(0x5C);  // overrun: lost
  ASSERT_EQ(sim->RunUntilAddress(14, 100), StopReason::kReached);
  EXPECT_EQ(sim->Read(0x20), 0x5A);
  EXPECT_EQ(sim->Read(0x21), 0x5B);
  EXPECT_EQ(sim->Read(0x22), 0x5B);
  EXPECT_FALSE(sim->Bit("PIR1", 5));
}

// A third byte while two wait unread sets OERR and is lost; so is every byte
// after it until the program clears CREN. The two waiting bytes stay
// readable, and once CREN is set again the line receives.
TEST(HardwareUsartTest, OverrunStopsReceptionUntilCrenIsCleared) {
  auto sim = UsartProgram({
      0x1C98, 0x2806,  // 6: BTFSS RCSTA,OERR; GOTO 6
      0x081A, 0x00A0,  // 8: RCREG -> 0x20
      0x081A, 0x00A1,  // 10: RCREG -> 0x21
      0x1218, 0x1618,  // 12: BCF RCSTA,CREN; BSF RCSTA,CREN
      0x1E8C, 0x280E,  // 14: BTFSS PIR1,RCIF; GOTO 14
      0x081A, 0x00A2,  // 16: RCREG -> 0x22
  });
  HardwareUsart usart;
  sim->Attach(usart);
  sim->Write(sim->RegisterAddress("RCSTA"), 0x90);
  usart.Receive(0x11);
  usart.Receive(0x22);
  usart.Receive(0x33);
  ASSERT_EQ(sim->RunUntilAddress(8, 100), StopReason::kReached);
  EXPECT_TRUE(sim->Bit("RCSTA", 1));
  usart.Receive(0x44);  // while the overrun stands: lost
  ASSERT_EQ(sim->RunUntilAddress(12, 100), StopReason::kReached);
  EXPECT_EQ(sim->Read(0x20), 0x11);
  EXPECT_EQ(sim->Read(0x21), 0x22);
  EXPECT_TRUE(sim->Bit("RCSTA", 1));
  EXPECT_EQ(usart.LostBytes(), 2);
  ASSERT_EQ(sim->RunUntilAddress(14, 100), StopReason::kReached);
  EXPECT_FALSE(sim->Bit("RCSTA", 1));
  EXPECT_TRUE(sim->Bit("RCSTA", 4));
  usart.Receive(0x55);
  ASSERT_EQ(sim->RunUntilAddress(18, 100), StopReason::kReached);
  EXPECT_EQ(sim->Read(0x22), 0x55);
}

// With CREN clear nothing is received.
TEST(HardwareUsartTest, ReceiverOffTakesNoByte) {
  auto sim = UsartProgram({0x0000});
  HardwareUsart usart;
  sim->Attach(usart);
  sim->Write(sim->RegisterAddress("RCSTA"), 0x80);  // SPEN only
  usart.Receive(0x11);
  sim->RunUntilCycle(20);
  EXPECT_FALSE(sim->Bit("PIR1", 5));
  EXPECT_EQ(usart.LostBytes(), 1);
}

}  // namespace
}  // namespace qorsim
