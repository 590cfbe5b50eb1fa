/*
 * Declares a Simulator core that holds W, OPTION and TRIS in members of its own. The interrupt and
 * wake hooks report nothing, and BeginCycle refreshes the copy of option_ in timerSetup_.
 */
#pragma once
// The 12-bit core: 33 instructions, 2-level stack, OPTION and TRIS
// instructions, 32-byte banks chosen by FSR bits 6:5, no interrupts.
#include <array>

#include "simulator.h"
#include "timer0.h"

namespace qorsim {

class Core12 : public Simulator {
 public:
  explicit Core12(const SimDevice& device);
  void ResetCore() override;
  uint8_t W() const override { return w_; }
  void SetW(uint8_t value) override { w_ = value; }

 protected:
  int Execute() override;
  bool InterruptRequested() const override { return false; }
  bool WakeRequested() const override { return false; }
  int EnterInterrupt() override { return 0; }
  void BeginCycle() override { timerSetup_ = option_; }
  void Tick(int cycles) override;
  uint8_t ReadSpecial(uint32_t address) const override;
  void WriteSpecial(uint32_t address, uint8_t value) override;

 private:
  int32_t Target(uint8_t f) const;
  uint8_t ReadF(uint8_t f);
  void WriteF(uint8_t f, uint8_t value);
  void SetFlags(uint8_t mask, uint8_t values);
  // A copy, so it has to be refreshed whenever pc_ changes.
  void SyncPcl() { Mem(2) = static_cast<uint8_t>(pc_); }
  // STATUS bits 6:5 as 0 to 3: 0x38 gives 1, 0x58 gives 2.
  uint32_t PageBits() const { return (Mem(3) >> 5) & 3; }

  uint8_t w_ = 0;
  uint8_t option_ = 0xFF;
  std::array<uint8_t, 8> tris_{};
  Timer0 timer_;
  bool pcWritten_ = false;
  uint8_t timerSetup_ = 0xFF;
};

}  // namespace qorsim
