#pragma once
// The 14-bit core: 35 instructions, 8-level stack, 128-byte banks chosen by
// RP1:RP0 (direct) or IRP:FSR (indirect), PCLATH paging, TMR0 with its
// prescaler, and one interrupt vector for T0IF, INTF, RBIF and the
// peripheral flags (the latter also gated by PEIE).
#include "simulator.h"
#include "timer0.h"

namespace qorsim {

class Core14 : public Simulator {
 public:
  explicit Core14(const SimDevice& device);
  void ResetCore() override;
  uint8_t W() const override { return w_; }
  void SetW(uint8_t value) override { w_ = value; }

 protected:
  int Execute() override;
  bool InterruptRequested() const override;
  bool WakeRequested() const override;
  int EnterInterrupt() override;
  void BeginCycle() override;
  void Tick(int cycles) override;
  int RequestAge() const override { return timer_.OverflowAge(); }
  uint8_t ReadSpecial(uint32_t address) const override;
  void WriteSpecial(uint32_t address, uint8_t value) override;

 private:
  int32_t Target(uint8_t f) const;
  uint8_t ReadF(uint8_t f);
  void WriteF(uint8_t f, uint8_t value);
  void SetFlags(uint8_t mask, uint8_t values);
  void SyncPcl() { Mem(2) = static_cast<uint8_t>(pc_); }
  bool SourcePending() const;

  uint8_t w_ = 0;
  Timer0 timer_;
  bool pcWritten_ = false;
  uint8_t timerSetup_ = 0xFF;
};

}  // namespace qorsim
