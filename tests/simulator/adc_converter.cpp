/*
 * Models the converter as a small state machine driven by register writes and the simulator's
 * clock. Attached looks up the register addresses and claims ADCON0, whose writes then start or
 * abort a conversion in RegisterWritten. Step polls the end cycle and lets Finish publish the
 * newest entry of conversions_ through the registers.
 */
#include "adc_converter.h"

#include "simulator.h"

namespace qorsim {
namespace {

constexpr uint8_t kAdon = 0x01;  // ADCON0<0> on every layout
constexpr uint8_t kAdfm = 0x80;
constexpr uint8_t kAdif = 0x40;  // PIR1

}  // namespace

AdcConverter::Layout AdcConverter::LayoutFor(const std::string& device) {
  const std::string name = UpperName(device);
  if (name == "12F675") return {2, 0x03, 0x02, "ADCON0", {"GP0", "GP1", "GP2", "GP4"}};
  if (name == "18F4520" || name == "18F4550" || name == "18F2550") return {2, 0x0F, 0x02, "ADCON2"};
  return {};
}

void AdcConverter::Attached(Simulator& sim) {
  layout_ = LayoutFor(sim.Device().name);
  adcon0_ = sim.RegisterAddress("ADCON0");
  adfm_ = sim.RegisterAddress(layout_.adfmRegister);
  adresh_ = sim.RegisterAddress("ADRESH");
  adresl_ = sim.RegisterAddress("ADRESL");
  pir1_ = sim.RegisterAddress("PIR1");
  sim.ClaimRegister(adcon0_, *this);
  Reset(sim);
}

// Values set by the test survive a reset; only the conversion state and its log are dropped.
void AdcConverter::Reset(Simulator&) {
  converting_ = false;
  lastSetup_ = 0;
  conversions_.clear();
}

void AdcConverter::RegisterWritten(Simulator& sim, uint32_t cell, uint8_t value) {
  if (static_cast<int64_t>(cell) != sim.CellOf(adcon0_)) return;
  // An aborted conversion keeps its entry in conversions_, but Finish never runs for it.
  if (converting_) {
    // GO stays set until the conversion ends; clearing it aborts.
    if (!(value & layout_.go)) converting_ = false;
    return;
  }
  if (!(value & layout_.go) || !(value & kAdon)) {
    if (value & layout_.go) sim.Write(adcon0_, value & static_cast<uint8_t>(~layout_.go));
    lastSetup_ = sim.Cycles();
    return;
  }
  Conversion conv;
  conv.start = sim.Cycles();
  conv.channel = (value >> layout_.channelShift) & layout_.channelMask;
  // Starts don't move lastSetup_: with setup at cycle 100, starts at 120 and 150 record 20 and 50.
  conv.acquisition = sim.Cycles() - lastSetup_;
  const std::vector<std::string>& pins = layout_.channelPins;
  const auto channel = static_cast<std::size_t>(conv.channel);
  // A pin's value wins over the channel's own; without either the result is 0.
  const auto onPin = channel < pins.size() ? pinValues_.find(pins[channel]) : pinValues_.end();
  const auto it = values_.find(conv.channel);
  conv.value = onPin != pinValues_.end() ? onPin->second : it == values_.end() ? 0 : it->second;
  conversions_.push_back(conv);
  converting_ = true;
  ends_ = sim.Cycles() + conversionCycles_;
}

void AdcConverter::Step(Simulator& sim) {
  if (converting_ && sim.Cycles() >= ends_) Finish(sim);
}

void AdcConverter::Finish(Simulator& sim) {
  converting_ = false;
  const uint16_t v = conversions_.back().value;
  if (sim.Read(adfm_) & kAdfm) {
    sim.Write(adresh_, static_cast<uint8_t>(v >> 8));
    sim.Write(adresl_, static_cast<uint8_t>(v & 0xFF));
  } else {
    // Left justified, 0x2A5 gives ADRESH 0xA9 and ADRESL 0x40; right justified, 0x02 and 0xA5.
    sim.Write(adresh_, static_cast<uint8_t>(v >> 2));
    sim.Write(adresl_, static_cast<uint8_t>((v & 0x03) << 6));
  }
  sim.Write(adcon0_, sim.Read(adcon0_) & static_cast<uint8_t>(~layout_.go));
  sim.Write(pir1_, sim.Read(pir1_) | kAdif);
}

}  // namespace qorsim
