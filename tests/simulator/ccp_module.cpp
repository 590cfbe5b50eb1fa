#include "ccp_module.h"

#include "pins.h"
#include "sim_error.h"
#include "simulator.h"

namespace qorsim {
namespace {

struct ModuleWiring {
  const char* pin;
  const char* flags;
  uint8_t flagBit;
};

constexpr ModuleWiring kModules[] = {{"RC2", "PIR1", 0x04}, {"RC1", "PIR2", 0x01}};
// A chip without port C has its one module on RB3 (16F628A).
constexpr const char* kModuleOnPortB = "RB3";

bool HasPortC(const Simulator& sim) {
  for (const PortSpec& port : sim.Device().ports)
    if (port.pinPrefix == "RC") return true;
  return false;
}

constexpr uint8_t kPwm = 0x0C;

}  // namespace

CcpModule::CcpModule(int module, Timer2& timer) : module_(module), timer_(timer) {
  if (module < 1 || module > 2) throw SimError("CCP module " + std::to_string(module) + " is not modelled");
  timer_.Listen(*this);
}

void CcpModule::Attached(Simulator& sim) {
  const ModuleWiring& w = kModules[module_ - 1];
  const std::string n = std::to_string(module_);
  control_ = sim.RegisterAddress("CCP" + n + "CON");
  low_ = sim.RegisterAddress("CCPR" + n + "L");
  high_ = sim.RegisterAddress("CCPR" + n + "H");
  flags_ = sim.RegisterAddress(w.flags);
  flagBit_ = w.flagBit;
  timerLow_ = sim.RegisterAddress("TMR1L");
  timerHigh_ = sim.RegisterAddress("TMR1H");
  pinName_ = module_ == 1 && !HasPortC(sim) ? kModuleOnPortB : w.pin;
  pin_ = sim.Pins().Find(pinName_);
  Reset(sim);
}

void CcpModule::Reset(Simulator& sim) {
  risingEdges_ = 0;
  lastTimer_ = Timer1(sim);
  level_ = false;
  captures_ = matches_ = 0;
  output_.clear();
}

uint8_t CcpModule::Mode(Simulator& sim) const { return sim.Read(control_) & 0x0F; }

uint16_t CcpModule::Timer1(Simulator& sim) const {
  return static_cast<uint16_t>((sim.Read(timerHigh_) << 8) | sim.Read(timerLow_));
}

void CcpModule::SetFlag(Simulator& sim) { sim.Write(flags_, sim.Read(flags_) | flagBit_); }

void CcpModule::Drive(uint64_t quarter, bool level) {
  if (level == level_) return;
  level_ = level;
  output_.push_back({quarter, level});
}

void CcpModule::PinChanged(Simulator& sim, PinId pin, bool level) {
  if (!(pin == pin_)) return;
  const uint8_t mode = Mode(sim);
  if (mode < 0x04 || mode > 0x07) return;
  bool capture = false;
  if (mode == 0x04) {
    capture = !level;
  } else if (level) {
    ++risingEdges_;
    const int every = mode == 0x05 ? 1 : mode == 0x06 ? 4 : 16;
    capture = risingEdges_ % every == 0;
  }
  if (!capture) return;
  const uint16_t count = Timer1(sim);
  sim.Write(low_, static_cast<uint8_t>(count));
  sim.Write(high_, static_cast<uint8_t>(count >> 8));
  ++captures_;
  SetFlag(sim);
}

void CcpModule::Step(Simulator& sim) {
  const uint16_t now = Timer1(sim);
  const uint16_t before = lastTimer_;
  lastTimer_ = now;
  const uint8_t mode = Mode(sim);
  if (mode < 0x08 || mode > 0x0B || now == before) return;
  const uint16_t target = static_cast<uint16_t>((sim.Read(high_) << 8) | sim.Read(low_));
  const uint16_t passed = static_cast<uint16_t>(now - before);
  const uint16_t toTarget = static_cast<uint16_t>(target - before);
  if (toTarget == 0 || toTarget > passed) return;
  ++matches_;
  SetFlag(sim);
  if (mode == 0x08) Drive(sim.Cycles() * 4, true);
  if (mode == 0x09) Drive(sim.Cycles() * 4, false);
  if (mode == 0x0B) {
    sim.Write(timerLow_, 0);
    sim.Write(timerHigh_, 0);
    lastTimer_ = 0;
  }
}

void CcpModule::PeriodStarted(Simulator& sim, uint64_t cycle, int prescaler) {
  if ((sim.Read(control_) & kPwm) != kPwm) return;
  const uint8_t low = sim.Read(low_);
  sim.Write(high_, low);
  const unsigned duty = (static_cast<unsigned>(low) << 2) | ((sim.Read(control_) >> 4) & 0x03);
  const unsigned periodQuarters = (static_cast<unsigned>(sim.Read(timer_.PeriodAddress())) + 1) * 4;
  const uint64_t start = cycle * 4;
  if (duty == 0) {
    Drive(start, false);
    return;
  }
  Drive(start, true);
  if (duty < periodQuarters) Drive(start + static_cast<uint64_t>(duty) * prescaler, false);
}

}  // namespace qorsim
