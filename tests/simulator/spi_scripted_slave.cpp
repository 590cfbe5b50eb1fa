#include "spi_scripted_slave.h"

#include "pins.h"
#include "simulator.h"

namespace qorsim {

void SpiScriptedSlave::Attached(Simulator& sim) { cs_ = sim.Pins().Find(csName_); }

uint8_t SpiScriptedSlave::NextReply() {
  if (replies_.empty()) return 0xFF;
  const uint8_t next = replies_.front();
  replies_.pop_front();
  return next;
}

void SpiScriptedSlave::PinChanged(Simulator&, PinId pin, bool level) {
  if (!(pin == cs_)) return;
  if (!level && !shifter_.Selected()) {
    shifter_.Select(NextReply());
    frames_.emplace_back();
  } else if (level) {
    shifter_.Deselect();
  }
}

void SpiScriptedSlave::Clock(Simulator&, bool level, bool mosi) {
  if (auto byte = shifter_.Clock(level, mosi)) {
    frames_.back().push_back(*byte);
    shifter_.Load(NextReply());
  }
}

std::optional<bool> SpiScriptedSlave::Miso() const {
  if (!shifter_.Selected()) return std::nullopt;
  return shifter_.Out();
}

}  // namespace qorsim
