#include "veldrano/compiler/plans/rc5_plan.h"

#include <cmath>
#include <limits>
#include <utility>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/port_pin.h"
#include "veldrano/compiler/core/setting_numbers.h"
#include "veldrano/compiler/expr/cycle_time.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

constexpr int kLongestField = 8;  // the frame buffer holds 16 bits
constexpr int kLastTimeoutCode = 5;  // TMR0 to TMR4, as 1 to 5; 0 is none

Rc5Refusal TimingRefused() { return {"RC5 - " + LoadText(35)}; }

Rc5Clock ClockOf(const ProjectModel& m) {
  return {SettingNumber(m.OscillatorHz), SettingNumber(m.Rc5.Freq), SettingNumber(m.Rc5.Carrier)};
}

int64_t Cycles(const Rc5Timing& t, double microseconds) {
  return static_cast<int64_t>(vb::RoundHalfEven(microseconds / t.cycle));
}

// A wait of a timed stretch, its selections taken off: none below 0, and
// its loop gets one cycle less.
bool StretchFits(int64_t cycles, const DelayCosts& costs) {
  if (cycles < 0) return false;
  if (cycles < 2) return true;
  if (cycles - 1 > std::numeric_limits<int32_t>::max()) return false;
  return PlanDelay(static_cast<int32_t>(cycles - 1), costs).has_value();
}

// A PAUSE of whole microseconds: at least one cycle, and a loop that fits.
bool PauseFits(const ProjectModel& m, int64_t microseconds, const DelayCosts& costs) {
  const std::optional<int64_t> hz = WholeHertz(m.OscillatorHz);
  if (!hz) return false;
  const std::optional<CycleCount> cycles = MicrosecondsToCycles(std::to_string(microseconds), *hz);
  if (!cycles) return false;
  const int64_t whole = cycles->Floor();
  if (whole <= 0 || whole > std::numeric_limits<int32_t>::max()) return false;
  return PlanDelay(static_cast<int32_t>(whole), costs).has_value();
}

// The passes of a 16-bit count where the low byte carries but the high
// byte does not reach 0: one for each step of the high byte short of 0.
int64_t Carries(const Rc5Timing& t) { return 255 - Rc5BurstCount(t) / 256; }

// Cycles of a burst of `period` cycles a pulse, from its loop's entry to
// its end: its periods, but the last pass skips out of the loop. The 8-bit
// count's last pass skips its jump back. The 16-bit count's is entered by a
// jump over the waits, its last pass skips both jumps and leaves out the low
// wait and its selections, and a carry that jumps straight back to the loop
// takes `carryExtra` cycles more than a period.
int64_t BurstCycles(const Rc5Timing& t, int64_t period, const Rc5Machine& m, const Rc5SenderSelections& s,
                    int64_t lowWait, int64_t carryExtra) {
  const int64_t skip = 1 + m.skippedJump;
  if (t.pulses <= 255) return t.pulses * period - (1 + m.jumpCycles) + skip;
  return m.jumpCycles + t.pulses * period - (1 + m.jumpCycles + lowWait + s.lowWait) + skip + s.carry + skip +
         Carries(t) * carryExtra;
}

}  // namespace

int64_t Rc5BurstCount(const Rc5Timing& t) { return t.pulses > 255 ? 65536 - t.pulses : t.pulses; }

bool Rc5TimingFits(double fosc, double bitRate, double carrier) {
  if (!(fosc > 0) || !(bitRate > 0) || !(carrier > 0)) return false;
  const double tcy = 1000000.0 / (fosc / 4);
  const double tc = 1000000.0 / carrier;
  const double th = 1000000.0 / bitRate / 2;
  const double s = 6 * tcy + tc;
  const double h = tc / 4 - 2 * tcy;
  return !(s < 4 || h < 1 || th / s > 65535 || th / s < 1);
}

std::optional<Rc5Timing> PlanRc5Timing(const Rc5Clock& k) {
  if (!(k.oscillatorHz > 0) || !(k.bitRate > 0) || !(k.carrier > 0)) return std::nullopt;
  Rc5Timing t;
  const double instructionHz = k.oscillatorHz / 4;
  t.cycle = 1e6 / instructionHz;
  t.carrierPeriod = static_cast<int64_t>(vb::RoundHalfEven(instructionHz / k.carrier));
  t.quarter = static_cast<int64_t>(vb::RoundHalfEven(instructionHz / k.carrier / 4));
  t.halfBit = 1e6 / k.bitRate / 2;
  if (t.carrierPeriod <= 0) return std::nullopt;
  t.pulses = static_cast<int64_t>(std::trunc(instructionHz / k.bitRate / 2 / static_cast<double>(t.carrierPeriod)));
  return t;
}

std::variant<Rc5Timing, Rc5Refusal> PlanRc5Settings(const ProjectModel& m) {
  const Rc5Settings& r = m.Rc5;
  if (vb::Trim(r.Rx_port).empty() || vb::Trim(r.Tx_port).empty()) return Rc5Refusal{"RC5 set up with a pin left empty"};
  for (const auto& [name, pin] : {std::pair{"RC5 RX port ", &r.Rx_port}, std::pair{"RC5 TX port ", &r.Tx_port}})
    if (Rc5PinGiven(*pin) && !Rc5PinOperand(*pin)) return Rc5Refusal{name + *pin + LoadText(19)};
  if (r.Addr_len < 1 || r.Addr_len > kLongestField)
    return Rc5Refusal{"RC5 Address length " + std::to_string(r.Addr_len) + LoadText(19)};
  if (r.Code_len < 1 || r.Code_len > kLongestField)
    return Rc5Refusal{"RC5 Code length " + std::to_string(r.Code_len) + LoadText(19)};
  // The page offers no time-out (0) or one of the timers 0 to 4.
  if (r.TimeOut > kLastTimeoutCode)
    return Rc5Refusal{"RC5 TimeOut " + std::to_string(r.TimeOut) + LoadText(19)};
  const Rc5Clock clock = ClockOf(m);
  const std::optional<Rc5Timing> t = PlanRc5Timing(clock);
  if (!t || !Rc5TimingFits(clock.oscillatorHz, clock.bitRate, clock.carrier)) return TimingRefused();
  return *t;
}

std::variant<Rc5Plan, Rc5Refusal> PlanRc5(const ProjectModel& m, const Rc5Machine& machine) {
  const std::variant<Rc5Timing, Rc5Refusal> settings = PlanRc5Settings(m);
  if (const auto* refused = std::get_if<Rc5Refusal>(&settings)) return *refused;
  Rc5Plan p;
  p.timing = std::get<Rc5Timing>(settings);
  const Rc5Timing& t = p.timing;
  p.bitTime = 1e6 / SettingNumber(m.Rc5.Freq);
  p.sends = Rc5PinGiven(m.Rc5.Tx_port);
  p.receives = Rc5PinGiven(m.Rc5.Rx_port);
  const double quarterBit = p.bitTime / 4;
  const double held = static_cast<double>(machine.holdCycles) * t.cycle;
  p.idleWait = static_cast<int64_t>(std::trunc(1e6 / (2 * SettingNumber(m.Rc5.Freq))));
  p.startWait = static_cast<int64_t>(m.Rc5.StartBit == 2 ? std::trunc(quarterBit * 5 - held)
                                                          : std::trunc(quarterBit * 1 - 3 * t.cycle - held));
  p.toggleWait = static_cast<int64_t>(std::trunc(quarterBit * 2 - 3 * t.cycle));
  const DelayCosts& costs = machine.costs;
  if (p.sends) {
    // A carrier period: bsf, the high wait and bcf; the count's test and
    // its jump, the low wait, clrwdt and bsf. Where a 16-bit count's low
    // byte carries, the skip, the high byte's incfsz and goto, the short
    // wait and the goto back take the low wait's place. Where they take
    // longer than it even without the short wait, that pass jumps straight
    // back to the loop and is that much longer than the others (one in 256
    // periods) rather than the setting being refused. The silent half
    // fills the bit up to two half bits beside the transmitter's loop, the
    // sender's own code and its burst: the count's load and return, and
    // bcf C in bit 0's sender.
    const int64_t period = t.carrierPeriod;
    const int64_t high = t.quarter;
    const int64_t tail = 1 + machine.jumpCycles;
    const int64_t loop = 8 + 2 * machine.rotateCycles + machine.transmitLoopSelections;
    for (const Rc5Sender sender : {Rc5Sender::Bit0, Rc5Sender::Bit1}) {
      const std::size_t k = static_cast<std::size_t>(sender);
      const Rc5SenderSelections& selections = machine.senders[k];
      const int64_t routine = machine.countLoad + (sender == Rc5Sender::Bit0 ? 3 : 2);
      Rc5SenderWaits& waits = p.senderWaits[k];
      waits.high = high - 1 - selections.high;
      waits.low = period - high - 2 - tail - selections.low;
      const int64_t carryStep = (1 + machine.skippedJump) + selections.carry + 1 + machine.jumpCycles;
      waits.carry = waits.low + selections.lowWait + tail - carryStep - selections.carryWait - machine.jumpCycles;
      waits.carryWaits = !(t.pulses > 255) || StretchFits(waits.carry, costs);
      const int64_t carryExtra = waits.carryWaits ? 0 : carryStep - (tail + selections.lowWait + waits.low);
      const int64_t burst = BurstCycles(t, period, machine, selections, waits.low, carryExtra);
      waits.silent = Cycles(t, 2 * t.halfBit) - loop - routine - burst - selections.once;
      for (const int64_t cycles : {waits.high, waits.low, waits.silent})
        if (!StretchFits(cycles, costs)) return TimingRefused();
    }
  }
  if (p.receives) {
    // A bit a pass: the wait, then bcf, btfsc and bsf (three cycles either
    // way), two rotates, decfsz and goto.
    p.receiveBitWait = Cycles(t, p.bitTime) - 6 - 2 * machine.rotateCycles - machine.receiveLoopSelections;
    if (!StretchFits(p.receiveBitWait, costs)) return TimingRefused();
    for (const int64_t wait : {p.idleWait, p.startWait, p.toggleWait})
      if (!PauseFits(m, wait, costs)) return TimingRefused();
  }
  return p;
}

bool Rc5PinGiven(const std::string& pin) { return vb::UCase(pin) != "NONE"; }

std::optional<std::string> Rc5PinOperand(const std::string& pin) {
  const std::optional<PinText> text = ReadPinText(pin);
  if (!text || !text->bit) return std::nullopt;
  // The register as the device names it: the assembler tells the cases apart.
  return vb::UCase(text->port) + "," + AsmNumber(*text->bit, AsmForm::Offset);
}

bool Rc5SettingsFit(const ProjectModel& model) { return std::holds_alternative<Rc5Timing>(PlanRc5Settings(model)); }

}  // namespace veldrano::compiler
