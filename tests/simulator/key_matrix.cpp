#include "key_matrix.h"

#include "pins.h"
#include "simulator.h"

namespace qorsim {

void KeyMatrix::Attached(Simulator& sim) {
  for (int k = 0; k < kLines; ++k) {
    outputs_[k] = sim.Pins().Find(outputNames_[k]);
    inputs_[k] = sim.Pins().Find(inputNames_[k]);
  }
  Settle(sim);
}

void KeyMatrix::Reset(Simulator& sim) { Settle(sim); }

void KeyMatrix::PinChanged(Simulator& sim, PinId pin, bool) {
  for (const PinId& out : outputs_)
    if (pin == out) Settle(sim);
}

void KeyMatrix::Press(Simulator& sim, int output, int input) {
  held_ = Key{output, input};
  Settle(sim);
}

void KeyMatrix::Release(Simulator& sim) {
  held_.reset();
  Settle(sim);
}

// Each input line is pulled high unless the held key joins it to an output
// pin that drives low.
void KeyMatrix::Settle(Simulator& sim) {
  PinModel& pins = sim.Pins();
  for (int k = 0; k < kLines; ++k) {
    bool low = false;
    if (held_ && held_->input == k) {
      const PinId out = outputs_[held_->output];
      low = pins.IsOutput(out) && !pins.Level(out);
    }
    pins.SetInput(inputs_[k], !low);
  }
}

}  // namespace qorsim
