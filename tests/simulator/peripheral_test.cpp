// Models attached to pins and registers through the one Peripheral interface,
// on hand-written 16F877A programs.
#include <gtest/gtest.h>

#include <deque>

#include "pins.h"
#include "sim_error.h"
#include "simulator.h"

namespace qorsim {
namespace {

// Answers a rising edge on RB2 by raising RB1 three cycles later.
class DelayedEcho : public Peripheral {
 public:
  void Attached(Simulator& sim) override {
    watched_ = sim.Pins().Find("RB2");
    answer_ = sim.Pins().Find("RB1");
  }
  void PinChanged(Simulator& sim, PinId pin, bool level) override {
    if (pin == watched_ && level) due_ = sim.Cycles() + 3;
  }
  void Step(Simulator& sim) override {
    if (due_ && sim.Cycles() >= due_) {
      sim.Pins().SetInput(answer_, true);
      due_ = 0;
    }
  }

 private:
  PinId watched_, answer_;
  uint64_t due_ = 0;
};

TEST(PeripheralTest, PinModelSeesOutputsAndDrivesInputs) {
  auto sim = Simulator::Create(Device16F877A());
  sim->LoadWords(0, {
                        0x1683,  // 000 BSF STATUS,RP0
                        0x1106,  // 001 BCF TRISB,2
                        0x1283,  // 002 BCF STATUS,RP0
                        0x1506,  // 003 BSF PORTB,2
                        0x0806,  // 004 MOVF PORTB,W
                        0x00A0,  // 005 MOVWF 0x20
                        0x0806,  // 006 MOVF PORTB,W
                        0x00A1,  // 007 MOVWF 0x21
                        0x2808,  // 008 GOTO $
                    });
  DelayedEcho echo;
  sim->Attach(echo);
  sim->RunUntilAddress(0x008, 50);
  EXPECT_EQ(sim->Read(0x20), 0x04);
  EXPECT_EQ(sim->Read(0x21), 0x06);
}

// A serial port seen from its registers: bytes written to TXREG are kept,
// RCREG reads give the bytes queued for reception.
class SerialRegisters : public Peripheral {
 public:
  void Attached(Simulator& sim) override {
    sim.ClaimRegister(sim.RegisterAddress("TXREG"), *this);
    sim.ClaimRegister(sim.RegisterAddress("RCREG"), *this);
    rcreg_ = sim.RegisterAddress("RCREG");
  }
  uint8_t RegisterRead(Simulator&, uint32_t cell, uint8_t stored) override {
    if (cell != rcreg_ || received.empty()) return stored;
    const uint8_t b = received.front();
    received.pop_front();
    return b;
  }
  void RegisterWritten(Simulator&, uint32_t cell, uint8_t value) override {
    if (cell != rcreg_) sent.push_back(value);
  }
  std::vector<uint8_t> sent;
  std::deque<uint8_t> received;

 private:
  uint32_t rcreg_ = 0;
};

TEST(PeripheralTest, RegisterModelSeesWritesAndAnswersReads) {
  auto sim = Simulator::Create(Device16F877A());
  sim->LoadWords(0, {
                        0x3041,  // 000 MOVLW 'A'
                        0x0099,  // 001 MOVWF TXREG
                        0x081A,  // 002 MOVF RCREG,W
                        0x00A0,  // 003 MOVWF 0x20
                        0x081A,  // 004 MOVF RCREG,W
                        0x00A1,  // 005 MOVWF 0x21
                        0x2806,  // 006 GOTO $
                    });
  SerialRegisters serial;
  serial.received = {0x55, 0x66};
  sim->Attach(serial);
  sim->RunUntilAddress(0x006, 50);
  EXPECT_EQ(serial.sent, std::vector<uint8_t>{'A'});
  EXPECT_EQ(sim->Read(0x20), 0x55);
  EXPECT_EQ(sim->Read(0x21), 0x66);
  EXPECT_EQ(sim->ReadRegister("TXREG"), 'A');  // a test's read stays a plain read

  SerialRegisters second;
  EXPECT_THROW(sim->Attach(second), SimError);  // TXREG is taken
  EXPECT_THROW(sim->ClaimRegister(0x07, second), SimError);  // PORTC belongs to the pins
}

// A model that goes before the run ends: the run goes on without it, its
// registers are plain cells again and can be claimed anew; a simulator that
// goes first leaves its models free to go.
TEST(PeripheralTest, ModelThatGoesIsDetached) {
  auto sim = Simulator::Create(Device16F877A());
  sim->LoadWords(0, {
                        0x1683,  // 000 BSF STATUS,RP0
                        0x1106,  // 001 BCF TRISB,2
                        0x1283,  // 002 BCF STATUS,RP0
                        0x1506,  // 003 BSF PORTB,2
                        0x1106,  // 004 BCF PORTB,2
                        0x3042,  // 005 MOVLW 'B'
                        0x0099,  // 006 MOVWF TXREG
                        0x2804,  // 007 GOTO 004
                    });
  {
    DelayedEcho echo;
    SerialRegisters serial;
    sim->Attach(echo);
    sim->Attach(serial);
    sim->RunUntilAddress(0x007, 50);
    EXPECT_EQ(serial.sent, std::vector<uint8_t>{'B'});
  }
  sim->RunUntilCycle(sim->Cycles() + 200);
  EXPECT_EQ(sim->Read(sim->RegisterAddress("TXREG")), 'B');
  sim->RunUntilAddress(0x005, 50);
  SerialRegisters again;
  sim->Attach(again);
  sim->RunUntilAddress(0x007, 50);
  EXPECT_EQ(again.sent, std::vector<uint8_t>{'B'});
  sim.reset();
}

}  // namespace
}  // namespace qorsim
