#include "timer2.h"

#include "simulator.h"

namespace qorsim {
namespace {

constexpr uint8_t kOn = 0x04;
constexpr uint8_t kFlag = 0x02;  // TMR2IF in PIR1

int PrescalerOf(uint8_t control) {
  const int code = control & 0x03;
  return code == 0 ? 1 : code == 1 ? 4 : 16;
}

}  // namespace

void Timer2::Attached(Simulator& sim) {
  control_ = sim.RegisterAddress("T2CON");
  counter_ = sim.RegisterAddress("TMR2");
  period_ = sim.RegisterAddress("PR2");
  flags_ = sim.RegisterAddress("PIR1");
  sim.ClaimRegister(control_, *this);
  sim.ClaimRegister(counter_, *this);
  Reset(sim);
}

void Timer2::Reset(Simulator& sim) {
  setup_ = 0;
  prescaler_ = 1;
  prescaleCount_ = postscaleCount_ = 0;
  counted_ = sim.Cycles();
  starts_.clear();
}

void Timer2::Step(Simulator& sim) {
  Advance(sim, sim.Cycles());
  setup_ = sim.Read(control_);
  prescaler_ = PrescalerOf(setup_);
}

void Timer2::RegisterWritten(Simulator& sim, uint32_t, uint8_t) {
  prescaleCount_ = 0;
  postscaleCount_ = 0;
  counted_ = sim.Cycles();
}

void Timer2::Advance(Simulator& sim, uint64_t upTo) {
  for (; counted_ < upTo; ++counted_) {
    if (!(setup_ & kOn)) continue;
    if (++prescaleCount_ < static_cast<unsigned>(prescaler_)) continue;
    prescaleCount_ = 0;
    Tick(sim, counted_ + 1);
  }
}

void Timer2::Tick(Simulator& sim, uint64_t cycle) {
  const uint8_t value = sim.Read(counter_);
  if (value != sim.Read(period_)) {
    sim.Write(counter_, static_cast<uint8_t>(value + 1));
    return;
  }
  sim.Write(counter_, 0);
  starts_.push_back(cycle);
  for (PeriodListener* l : listeners_) l->PeriodStarted(sim, cycle, prescaler_);
  const unsigned postscaler = ((setup_ >> 3) & 0x0F) + 1;
  if (++postscaleCount_ >= postscaler) {
    postscaleCount_ = 0;
    sim.Write(flags_, sim.Read(flags_) | kFlag);
  }
}

}  // namespace qorsim
