#pragma once
// The 18-series core without the extended mode: 16-bit words at byte
// addresses, access bank and BSR, FSR0-2 with their indirect modes, W as a
// register, PRODH:PRODL, table reads, a 31-level stack with the fast register
// stack, and high- and low-priority interrupts.
#include "simulator.h"
#include "timer0.h"

namespace qorsim {

class Core18 : public Simulator {
 public:
  explicit Core18(const SimDevice& device);
  void ResetCore() override;
  uint8_t W() const override;
  void SetW(uint8_t value) override;

 protected:
  int Execute() override;
  bool InterruptRequested() const override;
  bool WakeRequested() const override;
  int EnterInterrupt() override;
  void BeginCycle() override;
  void Tick(int cycles) override;
  int RequestAge() const override { return timer_.OverflowAge(); }

 private:
  enum class Level { kNone, kHigh, kLow };
  Level PendingLevel() const;
  bool AnySource(bool wantHigh, bool prioritiesOn, bool peripheralsOn) const;
  uint32_t FileAddress(uint8_t f, bool banked) const;
  int32_t Target(uint32_t address);
  uint8_t ReadT(int32_t cell);
  void WriteT(int32_t cell, uint8_t value);
  void SetFlags(uint8_t mask, uint8_t values);
  uint8_t ProgramByte(uint32_t address) const;
  uint32_t WordsAt(uint32_t address) const;
  void SyncPcl() { Mem(0xFF9) = static_cast<uint8_t>(pc_); }
  void SyncStack();
  void ReturnTo(uint32_t address, bool fast);

  Timer0 timer_;
  uint8_t tmr0High_ = 0;
  uint8_t shadowW_ = 0, shadowStatus_ = 0, shadowBsr_ = 0;
  bool pcWritten_ = false;
  uint8_t timerSetup_ = 0xFF;
};

}  // namespace qorsim
