// Port pins on hand-written programs: the trace of what the program drives,
// the levels it reads back, and the port registers a test sets directly.
#include <gtest/gtest.h>

#include "pin_waveform.h"
#include "pins.h"
#include "sim_error.h"
#include "simulator.h"

namespace qorsim {
namespace {

using History = std::vector<std::pair<uint64_t, bool>>;

std::unique_ptr<Simulator> Loaded(const SimDevice& device, const std::vector<uint16_t>& words) {
  auto sim = Simulator::Create(device);
  sim->LoadWords(0, words);
  sim->Reset();
  return sim;
}

TEST(PinsTest, MidrangeBsfBcfTraceWithCycles) {
  auto sim = Loaded(Device16F877A(), {
                                         0x1683,  // 000 BSF STATUS,RP0
                                         0x1006,  // 001 BCF TRISB,0
                                         0x1086,  // 002 BCF TRISB,1  (RB1 held high from outside)
                                         0x1283,  // 003 BCF STATUS,RP0
                                         0x1406,  // 004 BSF PORTB,0
                                         0x0000,  // 005 NOP
                                         0x1006,  // 006 BCF PORTB,0
                                         0x1406,  // 007 BSF PORTB,0
                                         0x2808,  // 008 GOTO $
                                     });
  PinModel& pins = sim->Pins();
  pins.SetInput("RB1", true);
  sim->RunUntilAddress(0x008, 100);
  EXPECT_EQ(pins.History("RB0"), (History{{4, true}, {6, false}, {7, true}}));
  // Turning to an output drives the latch: the outside level gives way.
  EXPECT_EQ(pins.History("RB1"), (History{{2, false}}));
  EXPECT_EQ(pins.Trace().size(), 4u);
  EXPECT_TRUE(pins.IsOutput(pins.Find("rb0")));
  EXPECT_TRUE(pins.Level("RB0"));
  EXPECT_THROW(pins.Find("RB8"), SimError);
  EXPECT_THROW(pins.Find("RE3"), SimError);  // PORTE has three pins
}

// Samples RB0 every five cycles into 0x20.. (MOVF PORTB at cycle 2 + 5k).
TEST(PinsTest, MidrangeWaveformIsReadAtItsCycles) {
  auto sim = Loaded(Device16F877A(), {
                                         0x3020,  // 000 MOVLW 0x20
                                         0x0084,  // 001 MOVWF FSR
                                         0x0806,  // 002 loop: MOVF PORTB,W
                                         0x0080,  // 003 MOVWF INDF
                                         0x0A84,  // 004 INCF FSR,F
                                         0x2802,  // 005 GOTO loop
                                     });
  PinWaveform wave("RB0", {{7, true}, {13, false}, {22, true}});
  sim->Attach(wave);
  sim->RunUntilCycle(2 + 5 * 6);
  const bool expected[6] = {false, true, true, false, true, true};  // cycles 2, 7, 12, 17, 22, 27
  for (int k = 0; k < 6; ++k) EXPECT_EQ(sim->Read(0x20 + k), expected[k] ? 0x01 : 0x00) << k;

  // After a reset the inputs are low and the waveform starts over.
  sim->Reset();
  EXPECT_FALSE(sim->Pins().Level("RB0"));
  sim->RunUntilCycle(2 + 5 * 2);
  EXPECT_EQ(sim->Read(0x20), 0x00);
  EXPECT_EQ(sim->Read(0x21), 0x01);
}

// The program reads input levels on input pins and the latch on outputs;
// bsf on the port writes back what it read (read-modify-write).
TEST(PinsTest, ReadsComposeLatchAndInputs) {
  auto sim = Loaded(Device16F877A(), {
                                         0x1683,  // 000 BSF STATUS,RP0
                                         0x300F,  // 001 MOVLW 0x0F
                                         0x0086,  // 002 MOVWF TRISB: RB7:RB4 outputs
                                         0x1283,  // 003 BCF STATUS,RP0
                                         0x30A0,  // 004 MOVLW 0xA0
                                         0x0086,  // 005 MOVWF PORTB
                                         0x0806,  // 006 MOVF PORTB,W
                                         0x00A0,  // 007 MOVWF 0x20
                                         0x1406,  // 008 BSF PORTB,0
                                         0x2809,  // 009 GOTO $
                                     });
  sim->Pins().SetInput("RB1", true);
  sim->Pins().SetInput("RB4", true);  // an output: the latch wins
  sim->RunUntilAddress(0x009, 100);
  EXPECT_EQ(sim->Read(0x20), 0xA2);
  EXPECT_EQ(sim->Read(0x06), 0xA3);  // the latch took RB1's input level back
  EXPECT_EQ(sim->Pins().Levels(1), 0xA2);  // RB0 is an input at level 0
}

// On the 18-series LATx holds the latch; a write of PORTx writes LATx.
TEST(PinsTest, EighteenSeriesLatchAndPortWrites) {
  auto sim = Loaded(Device18F452(), {
                                        0x6A93,  // 000 CLRF TRISB
                                        0x868A,  // 002 BSF LATB,3
                                        0x768A,  // 004 BTG LATB,3
                                        0x0E09,  // 006 MOVLW 0x09
                                        0x6E81,  // 008 MOVWF PORTB
                                        0xD7FF,  // 00A BRA $
                                    });
  sim->RunUntilAddress(0x00A, 100);
  const std::vector<PinEvent> expected = {
      {1, {1, 3}, true}, {2, {1, 3}, false}, {4, {1, 0}, true}, {4, {1, 3}, true}};
  EXPECT_EQ(sim->Pins().Trace(), expected);
  EXPECT_EQ(sim->ReadRegister("LATB"), 0x09);
}

// MOVFF PORTB,POSTINC0 at cycle 2 + 4k.
TEST(PinsTest, EighteenSeriesWaveformIsReadAtItsCycles) {
  auto sim = Loaded(Device18F4520(), {
                                         0xEE01, 0xF000,  // 000 LFSR 0,0x100
                                         0xCF81, 0xFFEE,  // 004 loop: MOVFF PORTB,POSTINC0
                                         0xD7FD,          // 008 BRA loop
                                     });
  PinWaveform wave("RB5", {{6, true}, {11, false}, {18, true}});
  sim->Attach(wave);
  sim->RunUntilCycle(2 + 4 * 5);
  const uint8_t expected[5] = {0x00, 0x20, 0x20, 0x00, 0x20};  // cycles 2, 6, 10, 14, 18
  for (int k = 0; k < 5; ++k) EXPECT_EQ(sim->Read(0x100 + k), expected[k]) << k;
}

// The 12-bit core sets directions with the TRIS instruction.
TEST(PinsTest, TwelveBitTrisInstructionDrivesPins) {
  auto sim = Loaded(Device12F508(), {
                                        0x0C3E,  // 000 MOVLW 0x3E
                                        0x0006,  // 001 TRIS GPIO: GP0 output
                                        0x0506,  // 002 BSF GPIO,0
                                        0x0A03,  // 003 GOTO $
                                    });
  sim->SetPc(0);
  sim->RunUntilAddress(0x003, 100);
  EXPECT_EQ(sim->Pins().History("GP0"), (History{{2, true}}));
  EXPECT_THROW(sim->Pins().Find("GP6"), SimError);
}

// A test write of a port register sets latch and pins together, silently;
// the program then reads that value as it did from a plain register.
TEST(PinsTest, TestWritesSetPortsLikePlainRegisters) {
  auto sim = Loaded(Device16F877A(), {
                                         0x0806,  // 000 MOVF PORTB,W
                                         0x2801,  // 001 GOTO $
                                     });
  sim->WriteRegister("PORTB", 0x04);
  sim->RunUntilAddress(0x001, 10);
  EXPECT_EQ(sim->W(), 0x04);
  EXPECT_EQ(sim->ReadRegister("PORTB"), 0x04);
  EXPECT_TRUE(sim->Pins().Trace().empty());
  EXPECT_EQ(sim->Read(0x0B) & 0x03, 0);  // neither INTF nor RBIF

  SimDevice plain = Device16F877A();
  plain.ports.clear();
  EXPECT_FALSE(Simulator::Create(plain)->HasPins());
  EXPECT_THROW(Simulator::Create(plain)->Pins(), SimError);
}

}  // namespace
}  // namespace qorsim
