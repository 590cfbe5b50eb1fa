/*
 * Plays timed levels onto one pin, resolved on attaching; entries due together apply in order
 * within one step.
 */
#include "pin_waveform.h"

#include "pins.h"
#include "simulator.h"

namespace qorsim {

void PinWaveform::Attached(Simulator& sim) { pin_ = sim.Pins().Find(name_); }

void PinWaveform::Step(Simulator& sim) {
  while (next_ < steps_.size() && steps_[next_].first <= sim.Cycles())
    sim.Pins().SetInput(pin_, steps_[next_++].second);
}

}  // namespace qorsim
