#pragma once
// What the RC5 library needs, decided from the settings before a line of it
// is written: the timing, the fixed waits, and whether every wait can be
// built. A refusal carries the project's error; a plan cannot fail to build.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "veldrano/compiler/expr/delay_generator.h"

namespace veldrano {
struct ProjectModel;
}

namespace veldrano::compiler {

// The compile-time timing. The carrier is the page's, whatever the bit
// rate: its period the nearest whole number of instruction cycles, and a
// burst as many whole periods as fit into a half bit.
struct Rc5Timing {
  double cycle = 0;          // one instruction cycle, in microseconds
  int64_t carrierPeriod = 0; // in instruction cycles
  int64_t quarter = 0;       // a quarter carrier period, in instruction cycles
  double halfBit = 0;        // in microseconds, not rounded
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

// The selection cycles that the passes put into a burst sender outside its
// waits: into the high part of a carrier period, into the rest of a period
// (the low wait's own among them), into a 16-bit count's high byte step and
// into its short wait's jump back (the pass where the low byte carries runs
// these in the low wait's place), and into what runs once a call.
struct Rc5SenderSelections {
  int high = 0;
  int low = 0;
  int lowWait = 0;
  int carry = 0;
  int carryWait = 0;
  int once = 0;
};

// The burst senders: bit 0's and bit 1's.
enum class Rc5Sender : int { Bit0 = 0, Bit1 = 1 };

// What the chip and the program add to the routines' loops: the delay
// loops' costs, a rotate's cycles, the cycles of the interrupt hold at a
// frame's entry (0 without one), and the selections and instructions that
// the timed routines hold around their waits, measured from their lines.
struct Rc5Machine {
  DelayCosts costs;
  int rotateCycles = 1;
  int64_t holdCycles = 0;
  std::array<Rc5SenderSelections, 2> senders{};
  int receiveLoopSelections = 0;   // the receiver's bit loop
  int transmitLoopSelections = 0;  // the transmitter's bit loop
  int64_t countLoad = 1;           // the one-cycle instructions that load the burst count
  int jumpCycles = 2;              // a goto taken
  int skippedJump = 1;             // what a skip adds when it passes over a goto
};

// A burst sender's waits, in instruction cycles: in the high part of a
// period, in the rest of it, in the rest of the period where a 16-bit
// count's low byte carries, and the silent half bit. Without room for the
// carry's wait (carryWaits false) that pass jumps straight back to the loop.
struct Rc5SenderWaits {
  int64_t high = 0;
  int64_t low = 0;
  int64_t carry = 0;
  int64_t silent = 0;
  bool carryWaits = true;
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
  // The timed stretches' waits in instruction cycles, each with the
  // selections around it taken off: none below 0.
  std::array<Rc5SenderWaits, 2> senderWaits{};
  int64_t receiveBitWait = 0;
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

// The burst count: the pulses, or past 255 the start of the 16-bit count
// up to 0 (65536 less the pulses).
int64_t Rc5BurstCount(const Rc5Timing& t);

// False for a pin the RC5 page leaves out ("none", any case).
bool Rc5PinGiven(const std::string& pin);
// The operand of a pin of the RC5 page, its register and bit ("PORTB,1"),
// as the pin reader reads it; nullopt for a text that names no one pin.
std::optional<std::string> Rc5PinOperand(const std::string& pin);

}  // namespace veldrano::compiler
