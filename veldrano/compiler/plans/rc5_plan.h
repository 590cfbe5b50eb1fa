#pragma once
// What the RC5 library needs, decided from the settings before a line of it
// is written: the timing, the fixed waits, and whether every wait can be
// built. A refusal carries the project's error; a plan cannot fail to build.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "veldrano/compiler/expr/delay_generator.h"

namespace veldrano {
struct ProjectModel;
}

namespace veldrano::compiler {

// The compile-time timing, in microseconds unless named otherwise.
struct Rc5Timing {
  double cycle = 0;          // one instruction cycle
  int64_t carrierPeriod = 0; // whole, raised by 1 when the burst's remainder is short
  int64_t quarter = 0;       // a quarter carrier period, whole
  double halfBit = 0;        // not rounded
  int64_t pulses = 0;        // carrier pulses per burst
};

struct Rc5Clock {
  double oscillatorHz = 0;
  double bitRate = 0;
  double carrier = 0;
};

// The instructions around a carrier burst and a bit fit in their time.
bool Rc5TimingFits(double fosc, double bitRate, double carrier);

// nullopt when the oscillator, bit rate or carrier is not above 0.
std::optional<Rc5Timing> PlanRc5Timing(const Rc5Clock& clock);

// What the chip and the program add to the routines' loops: the delay
// loops' costs, a rotate's cycles and the cycles of the interrupt hold at a
// frame's entry (0 without one).
struct Rc5Machine {
  DelayCosts costs;
  int rotateCycles = 1;
  int64_t holdCycles = 0;
};

struct Rc5Plan {
  Rc5Timing timing;
  double bitTime = 0;  // microseconds
  bool sends = false;
  bool receives = false;
  // The receiver's fixed waits, in whole microseconds: between the idle
  // tests, from the first fall to the start bit's test (less the hold), and
  // on to the toggle bit.
  int64_t idleWait = 0;
  int64_t startWait = 0;
  int64_t toggleWait = 0;
};

struct Rc5Refusal {
  std::string text;  // the project's error
};

// The settings alone: the timing and the page's lengths and time-out.
std::variant<Rc5Timing, Rc5Refusal> PlanRc5Settings(const ProjectModel& model);
// The RC5 page's settings can be built: the timing, the lengths, the time-out.
bool Rc5SettingsFit(const ProjectModel& model);

// The settings on this chip and program: every wait the routines write fits.
std::variant<Rc5Plan, Rc5Refusal> PlanRc5(const ProjectModel& model, const Rc5Machine& machine);

// False for a pin the RC5 page leaves out ("none", any case).
bool Rc5PinGiven(const std::string& pin);

}  // namespace veldrano::compiler
