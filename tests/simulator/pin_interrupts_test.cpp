// Interrupts raised by pins on hand-written programs: port change (RBIF,
// GPIF with IOC) and the INT pins, with their enable and priority bits.
#include <gtest/gtest.h>

#include "pin_waveform.h"
#include "pins.h"
#include "simulator.h"

namespace qorsim {
namespace {

// 16F877A: the handler counts in 0x70 and clears RBIF, reading PORTB first or not.
std::vector<uint16_t> MidrangeChangeProgram(bool handlerReadsPort) {
  std::vector<uint16_t> words(0x13, 0x0000);
  words[0x000] = 0x2810;                               // GOTO main
  words[0x004] = handlerReadsPort ? 0x0806 : 0x0000;   // MOVF PORTB,W (or NOP)
  words[0x005] = 0x100B;                               // BCF INTCON,RBIF
  words[0x006] = 0x0AF0;                               // INCF 0x70,F
  words[0x007] = 0x0009;                               // RETFIE
  words[0x010] = 0x3088;                               // main: MOVLW GIE|RBIE
  words[0x011] = 0x008B;                               // MOVWF INTCON
  words[0x012] = 0x2812;                               // GOTO $
  return words;
}

TEST(PinInterruptsTest, MidrangePortChangeEntersTheInterrupt) {
  struct Case {
    const char* name;
    const char* pin;
    bool handlerReadsPort;
    int minCount, maxCount;
    ChangeFlag kind = ChangeFlag::WhileMismatch;
    std::vector<std::pair<uint64_t, bool>> steps = {{20, true}};
  };
  const Case cases[] = {
      {"RB4 rises, the handler reads PORTB", "RB4", true, 1, 1},
      {"the mismatch lasts without a read: RBIF comes back", "RB4", false, 10, 1000},
      {"RB3 is no change pin", "RB3", true, 0, 0},
      {"a pulse over before the entry: the flag stays set, one entry", "RB4", true, 1, 1, ChangeFlag::WhileMismatch,
       {{20, true}, {21, false}}},
      {"flagged at the change: a clear before a read does not hold", "RB4", false, 10, 1000, ChangeFlag::AtChange},
      {"flagged at the change: each change after a read", "RB4", true, 3, 3, ChangeFlag::AtChange,
       {{20, true}, {120, false}, {220, true}}},
      {"flagged at the change: a pulse over before the entry, one entry", "RB4", true, 1, 1, ChangeFlag::AtChange,
       {{20, true}, {21, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto sim = Simulator::Create(Device16F877A());
    sim->SetChangeFlag(c.kind);
    sim->LoadWords(0, MidrangeChangeProgram(c.handlerReadsPort));
    PinWaveform wave(c.pin, c.steps);
    sim->Attach(wave);
    if (c.maxCount > 0) {
      ASSERT_EQ(sim->RunUntilAddress(0x004, 100), StopReason::kReached);
      EXPECT_EQ(sim->Cycles(), 23u);  // three cycles after the step that began at cycle 20
      EXPECT_EQ(sim->Read(0x0B) & 0x01, 0x01);
    }
    sim->RunUntilCycle(300);
    EXPECT_GE(sim->Read(0x70), c.minCount);
    EXPECT_LE(sim->Read(0x70), c.maxCount);
  }
}

// An output pin does not raise the change interrupt; its level is the latch.
TEST(PinInterruptsTest, OutputPinsRaiseNoChange) {
  auto sim = Simulator::Create(Device16F877A());
  sim->LoadWords(0, MidrangeChangeProgram(true));
  sim->WriteRegister("TRISB", 0xEF);
  sim->Pins().SetInput("RB4", true);
  sim->RunUntilCycle(100);
  EXPECT_EQ(sim->Read(0x70), 0);
  EXPECT_EQ(sim->Read(0x0B) & 0x01, 0);
}

// With GIE clear a port change still wakes the core from SLEEP; it goes on
// after the SLEEP.
TEST(PinInterruptsTest, PortChangeWakesFromSleep) {
  auto sim = Simulator::Create(Device16F877A());
  sim->LoadWords(0, {0x3008,    // 000 MOVLW RBIE
                     0x008B,    // 001 MOVWF INTCON
                     0x0063,    // 002 SLEEP
                     0x0AF0,    // 003 INCF 0x70,F
                     0x2804});  // 004 GOTO $
  PinWaveform wave("RB5", {{50, true}});
  sim->Attach(wave);
  sim->RunUntilCycle(49);
  EXPECT_TRUE(sim->Sleeping());
  ASSERT_EQ(sim->RunUntilAddress(0x004, 100), StopReason::kReached);
  EXPECT_EQ(sim->Cycles(), 51u);
  EXPECT_EQ(sim->Read(0x70), 1);
}

// 18F452 with priorities: RB change at low priority (RBIP = 0), INT1 on RB1
// at high priority; each handler counts.
TEST(PinInterruptsTest, EighteenSeriesChangeAndInt1WithPriorities) {
  std::vector<uint16_t> words(0x26, 0x0000);
  auto at = [&](uint32_t address, std::initializer_list<uint16_t> code) {
    std::copy(code.begin(), code.end(), words.begin() + address / 2);
  };
  at(0x000, {0xEF20, 0xF000});          // GOTO 0x040
  at(0x008, {0x2A21, 0x90F0, 0x0010});  // high: INCF 0x21,F; BCF INTCON3,INT1IF; RETFIE
  at(0x018, {0x5081, 0x90F2, 0x2A20, 0x0010});  // low: MOVF PORTB,W; BCF INTCON,RBIF; INCF 0x20,F; RETFIE
  at(0x040, {0x8ED0,    // BSF RCON,IPEN
             0x90F1,    // BCF INTCON2,RBIP
             0x86F0,    // BSF INTCON3,INT1IE
             0x0EC8,    // MOVLW GIEH|GIEL|RBIE
             0x6EF2,    // MOVWF INTCON
             0xD7FF});  // BRA $
  auto sim = Simulator::Create(Device18F452());
  sim->LoadWords(0, words);
  PinWaveform change("RB6", {{30, true}});
  PinWaveform int1("RB1", {{60, true}});
  sim->Attach(change);
  sim->Attach(int1);

  ASSERT_EQ(sim->RunUntilAddress(0x018, 100), StopReason::kReached);
  EXPECT_GE(sim->Cycles(), 32u);
  ASSERT_EQ(sim->RunUntilAddress(0x008, 100), StopReason::kReached);
  EXPECT_GE(sim->Cycles(), 62u);
  sim->RunUntilCycle(200);
  EXPECT_EQ(sim->Read(0x20), 1);
  EXPECT_EQ(sim->Read(0x21), 1);
}

// 12F675: GPIF for the pins IOC selects; GP1 is not selected, GP3 is.
TEST(PinInterruptsTest, GpioChangeFollowsIoc) {
  std::vector<uint16_t> words(0x16, 0x0000);
  words[0x000] = 0x2810;  // GOTO main
  words[0x004] = 0x0805;  // MOVF GPIO,W
  words[0x005] = 0x100B;  // BCF INTCON,GPIF
  words[0x006] = 0x0AA0;  // INCF 0x20,F
  words[0x007] = 0x0009;  // RETFIE
  words[0x010] = 0x1683;  // main: BSF STATUS,RP0
  words[0x011] = 0x1596;  // BSF IOC,3
  words[0x012] = 0x1283;  // BCF STATUS,RP0
  words[0x013] = 0x3088;  // MOVLW GIE|GPIE
  words[0x014] = 0x008B;  // MOVWF INTCON
  words[0x015] = 0x2815;  // GOTO $
  auto sim = Simulator::Create(Device12F675());
  sim->LoadWords(0, words);
  PinWaveform gp1("GP1", {{20, true}});
  PinWaveform gp3("GP3", {{40, true}});
  sim->Attach(gp1);
  sim->Attach(gp3);
  ASSERT_EQ(sim->RunUntilAddress(0x004, 100), StopReason::kReached);
  EXPECT_GE(sim->Cycles(), 42u);
  sim->RunUntilCycle(150);
  EXPECT_EQ(sim->Read(0x20), 1);
}

// INT follows its pin: an edge the program drives on an output counts too.
TEST(PinInterruptsTest, IntPinEdgesFromTheOutsideAndFromTheProgram) {
  auto sim = Simulator::Create(Device12F675());
  sim->Pins().SetInput("GP2", true);  // INTEDG = 1: rising edge
  EXPECT_EQ(sim->Read(0x0B) & 0x02, 0x02);
  sim->Write(0x0B, 0);
  sim->DriveIntPin(false);  // the INT pin of this part is GP2
  EXPECT_FALSE(sim->Pins().Level("GP2"));
  EXPECT_EQ(sim->Read(0x0B) & 0x02, 0);

  sim->LoadWords(0, {0x1683, 0x1105, 0x1283, 0x1505, 0x2804});  // GP2 an output, BSF GPIO,2, GOTO $
  sim->RunUntilAddress(0x004, 20);
  EXPECT_EQ(sim->Read(0x0B) & 0x02, 0x02);
}

}  // namespace
}  // namespace qorsim
