/*
 * Translates the project model's settings into bit values in the compiler's register map, from
 * which code such as TIMER ON later takes whole registers. Bits are addressed by name, and a
 * setter reports whether the device has the bit, so one list of names and aliases can serve many
 * devices. HasBit and FoundBitValue work as a pair: the second refers to the bit that the first
 * found. SetInterruptBits also updates the model's summary flags, which decide the global enables
 * at its end.
 */
#include "veldrano/compiler/statements/timer_osc_bits.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/handler_flags.h"
#include "veldrano/compiler/core/port_change_names.h"
#include "veldrano/compiler/core/setting_numbers.h"
#include "veldrano/compiler/core/register_init_values.h"
#include "veldrano/compiler/statements/count_routine.h"

namespace veldrano::compiler {
namespace {

int BitOf(int value, int k) { return (value >> k) & 1; }

// "A | B": both looked up; the value goes to the bit found last.
void SetPair(Compiler& c, std::string_view a, std::string_view b, int v) {
  SetBitValue(c, a, v);
  SetBitValue(c, b, v);
}

void SetPairAlt(Compiler& c, std::string_view a, std::string_view b, int v) {
  SetBitValueAlt(c, a, v);
  SetBitValueAlt(c, b, v);
}

// Bits named prefix + k := bit k of value, for k = 0..count-1.
void SetNumbered(Compiler& c, std::string_view prefix, int count, int value) {
  for (int k = 0; k < count; ++k) SetBitValue(c, std::string(prefix) + std::to_string(k), BitOf(value, k));
}

// The first of the names the device has := v; true when one was found.
bool SetFirst(Compiler& c, std::initializer_list<const char*> names, int v, bool alt = false) {
  // Stops at the first name found, so the order of the list decides which alias receives the
  // value.
  for (const char* n : names)
    if (alt ? SetBitValueAlt(c, n, v) : SetBitValue(c, n, v)) return true;
  return false;
}

// Null means that the flag has no edge selection. The comparison is exact, so a flag in lower case
// is not recognised.
const char* EdgeBitFor(const std::string& f) {
  if (f == "INT0F" || f == "INT0IF" || f == "INTF") return "INTEDG0";
  if (f == "INT1F" || f == "INT1IF") return "INTEDG1";
  if (f == "INT2F" || f == "INT2IF") return "INTEDG2";
  if (f == "INT3F" || f == "INT3IF") return "INTEDG3";
  return nullptr;
}

}  // namespace

// Bit 0 goes to the name ending in 0: a ClockSelect of 2 gives SCS0 = 0 and SCS1 = 1. The tuning
// value is offered under both TUN and CAL names.
void SetOscillatorBits(Compiler& c) {
  const OscSettings& osc = c.model.OscSettings;
  SetNumbered(c, "SCS", 2, osc.ClockSelect);
  SetNumbered(c, "IRCF", 3, osc.FrequensySel);
  SetBitValue(c, "IDLEN", 0);
  SetNumbered(c, "TUN", 8, osc.Tune);
  SetNumbered(c, "CAL", 8, osc.Tune);
}

// Selection 5 sets bits 0 and 2 and clears bit 1. Both kinds of cell are filled because
// WriteTimer0Option may read either, depending on the device.
void SetTimer0PrescalerBits(Compiler& c, int selection, int psa) {
  for (int k = 0; k < 3; ++k)
    SetPair(c, "ps" + std::to_string(k), "t0ps" + std::to_string(k), BitOf(selection, k));
  for (int k = 0; k < 3; ++k)
    SetPairAlt(c, "ps" + std::to_string(k), "t0ps" + std::to_string(k), BitOf(selection, k));
  SetBitValue(c, "psa", psa);
  SetBitValueAlt(c, "psa", psa);
}

int Timer0PrescalerSelection(Compiler& c) {
  const auto& t = c.model.TimerSettings;
  // A wdtps configuration field shows that the watchdog has its own postscaler, so the shared bits
  // belong to timer 0 whatever PSA says. Without that field, PSA = 1 hands them to the watchdog,
  // whose settings are in entry 9.
  if (FindConfigField(c.model.device, "wdtps") || t[0].Psa == 0) return t[0].Pre;
  return t[9].Post;
}

void SetTimerBits(Compiler& c) {
  ProjectModel& m = c.model;
  const auto& t = m.TimerSettings;
  // The instruction-written cell is tried first; the memory-mapped one gets the value only when
  // the device lacks the former.
  if (!SetBitValueAlt(c, "gpwu", m.GeneralOptions[2])) SetBitValue(c, "gpwu", m.GeneralOptions[2]);

  const TimerConfig& t0 = t[0];
  SetTimer0PrescalerBits(c, Timer0PrescalerSelection(c), t0.Psa);
  SetBitValue(c, "t0se", t0.Edge);
  SetPair(c, "t0cs", "rts", t0.Source);
  SetBitValueAlt(c, "t0se", t0.Edge);
  SetPairAlt(c, "t0cs", "rts", t0.Source);
  SetBitValue(c, "t08bit", t0.LBit);
  SetBitValue(c, "tmr0on", t0.Enable);

  const TimerConfig& t1 = t[1];
  SetNumbered(c, "t1ckps", 2, t1.Pre);
  SetBitValue(c, "tmr1on", t1.Enable);
  SetBitValue(c, "tmr1cs", t1.Source);
  SetPair(c, "t1sync", "NOT_t1sync", t1.Sincro);
  SetBitValue(c, "t1oscen", t1.OscEnable);
  // The gate bit is touched only for a positive setting; otherwise it keeps the value it had.
  if (t1.Gate > 0) SetPair(c, "tmr1ge", "t1ge", 1);
  SetBitValue(c, "t1ginv", t1.Inv);

  const TimerConfig& t2 = t[2];
  SetNumbered(c, "t2ckps", 2, t2.Pre);
  SetNumbered(c, "toutps", 4, t2.Post);
  SetBitValue(c, "tmr2on", t2.Enable);

  const TimerConfig& t3 = t[3];
  SetNumbered(c, "t3ckps", 2, t3.Pre);
  SetBitValue(c, "tmr3on", t3.Enable);
  SetBitValue(c, "tmr3cs", t3.Source);
  SetPair(c, "t3sync", "NOT_t3sync", t3.Sincro);
  // CCPxEnable is a two-bit mask: 2 sets t3ccp2 alone, 3 sets both.
  SetBitValue(c, "t3ccp1", BitOf(t3.CCPxEnable, 0));
  SetBitValue(c, "t3ccp2", BitOf(t3.CCPxEnable, 1));

  const TimerConfig& t4 = t[4];
  SetNumbered(c, "t4ckps", 2, t4.Pre);
  SetNumbered(c, "t4outps", 4, t4.Post);
  SetBitValue(c, "tmr4on", t4.Enable);

  SetBitValue(c, "swdten", t[9].WDT_OnOff);
}

std::string InterruptEnableBit(const std::string& flag) { return FlagEnableBit(flag); }

namespace {

// The counters count in the port-change handler: its enable bit, and on a
// port whose pins each need a change enable (IOCn) those of the counters'
// pins, are set whatever the Interrupt window holds.
void EnableCounterInterrupt(Compiler& c) {
  // Each enabled counter gets its pin's change enable. The shared interrupt enable follows once,
  // and only when entry 0 of the handler table names a flag to derive it from.
  const ProjectModel& m = c.model;
  const std::string& flag = c.records.InterruptTable[0];
  bool any = false;
  for (int n = 0; n < 4; ++n) {
    if (m.CounterSettings[static_cast<std::size_t>(n)].ENABLE != 1) continue;
    any = true;
    SetBitValue(c, "IOC" + std::to_string(CounterPinBit(m.DeviceName, n)), 1);
  }
  if (any && !flag.empty()) SetBitValue(c, InterruptEnableBit(flag), 1);
}

}  // namespace

// Two neighbouring entries with the same flag name are the two edges of one interrupt and share
// its enable and priority bits, so the order of the list matters. The loop also completes
// AnyInterruptEnabled and AnyLowPriority, and therefore has to finish before the steps that read
// them.
void SetInterruptBits(Compiler& c) {
  ProjectModel& m = c.model;
  const auto& flags = m.InterruptFlagBits;
  const int count = static_cast<int>(flags.size());
  for (int i = 0; i < count; ++i) {
    const std::string& f = flags[i];
    if (f.empty()) continue;
    const int e = m.InterruptEnabled[i];
    const bool pairedWithNext = i + 1 < count && flags[i + 1] == f;
    if (const char* edge = EdgeBitFor(f)) {
      // Only the first entry of a pair sets the edge bit to 1. A ticked second entry leaves it
      // unchanged.
      if (e == 1 && pairedWithNext) {
        if (std::string_view(edge) == "INTEDG0") SetFirst(c, {"INTEDG0", "INTEDG"}, 1);
        else SetBitValue(c, edge, 1);
      }
    } else if (e == 1) {
      SetBitValue(c, "PEIE", 1);
      SetBitValue(c, "GEIL", 1);
    }
    if (f.rfind("IOC", 0) == 0) SetBitValue(c, f, e);
    // A pin selection enables the port-change interrupt its pin raises.
    if (HasBit(c, InterruptEnableBit(RaisedFlag(c, f)))) {
      // OR keeps an enable set by an earlier entry: with the first edge ticked and the second not,
      // plain assignment would switch the interrupt off again.
      int16_t& v = FoundBitValue(c);
      v = static_cast<int16_t>(v | e);
      if (e == 1) m.AnyInterruptEnabled = true;
    }
    // The second entry of a pair is skipped here, since the first has already looked at both
    // priorities and a second pass could overwrite the result.
    if (HasBit(c, FlagPriorityBit(f)) && (i == 0 || flags[i - 1] != f)) {
      // One bit for both edges: low when the ticked entry of the pair is.
      const bool low = m.InterruptLowPriority[i] == 1 || (pairedWithNext && m.InterruptLowPriority[i + 1] == 1);
      FoundBitValue(c) = low ? 0 : 1;
      if (low) m.AnyLowPriority = true;
      // A low-priority edge interrupt needs the low-priority enable too.
      if (low && (e == 1 || (pairedWithNext && m.InterruptEnabled[i + 1] == 1))) SetBitValue(c, "PEIE", 1);
    }
  }

  // A SUB of the USB flag in any case: SUB USBIF as the Interrupt window names it.
  const auto& table = c.records.InterruptTable;
  // With priorities on, the high routine serves every handler the window
  // does not make low (ON TIMER's, the counters', one the program enables
  // itself): its interrupt must come there.
  if (m.AnyLowPriority)
    for (const std::string& name : table)
      if (!name.empty() && !FlagIsLowPriority(c, name) &&
          HasBit(c, FlagPriorityBit(vb::UCase(name))))
        FoundBitValue(c) = 1;
  const bool usbHandler = std::any_of(table.begin(), table.end(), IsUsbFlagHandler);
  const bool usb = usbHandler || (m.UsbSettings.Interrupt && m.UsbSettings.Enabled);
  const int u = usb ? 1 : 0;
  // The value is written even when it is 0, so these enables are cleared when neither a USB
  // handler nor the USB settings ask for them.
  for (const char* name : {"usbie", "sofie", "stallie", "idleie", "trnie", "activie", "actvie", "uerrie", "urstie"})
    SetBitValue(c, name, u);
  if (u == 1) SetBitValue(c, "PEIE", 1);

  EnableCounterInterrupt(c);
  // GIEH is tried only on a device without a bit named GIE.
  if (m.AnyInterruptEnabled) SetFirst(c, {"GIE", "GIEH"}, 1);
  if (m.AnyLowPriority) SetBitValue(c, "IPEN", 1);

  if (m.GeneralOptions[0] == 1) {
    // NOT_RBPU is active low, so the 1 turns the pull-ups of port B off. A device with one of
    // these names needs no further lookup.
    if (SetFirst(c, {"NOT_RBPU", "RBPU", "NRBPU"}, 1)) return;
    if (!SetBitValue(c, "RAPU", 1)) return;
    if (!SetFirst(c, {"NOT_GPPU", "GPPU", "NRGPU"}, 1)) SetFirst(c, {"GPPU", "NOT_GPPU", "NRGPU"}, 1, true);
  }
}

// Picks the shortest conversion clock above the minimum and below 6 microseconds. At 8 MHz, 2, 8
// and 32 oscillator periods last 0.25, 1 and 4 microseconds, so 4 wins without ADCS2; with it, 16
// periods last 2 microseconds and win over that.
AdcClockBits ChooseAdcClock(double fosc, const std::string& deviceName, bool hasAdcs2) {
  const double tadMin = vb::UCase(deviceName).find("LC") != std::string::npos ? 4.0 : 1.6;
  const double tosc = 1.0 / fosc;
  // Times are in microseconds, and their order must match kRows below. A divisor that needs ADCS2
  // becomes 0 where the bit is missing, which can never pass the minimum.
  const double candidates[6] = {tosc * 2000000.0,
                                tosc * 8000000.0,
                                tosc * 32000000.0,
                                hasAdcs2 ? tosc * 4000000.0 : 0.0,
                                hasAdcs2 ? tosc * 16000000.0 : 0.0,
                                hasAdcs2 ? tosc * 64000000.0 : 0.0};
  double best = 6.0;
  for (double cand : candidates)
    if (cand > tadMin && cand < best && cand < 6.0) best = cand;
  static constexpr AdcClockBits kRows[6] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
  for (int k = 0; k < 6; ++k)
    if (candidates[k] == best) return kRows[k];
  // Reached when no divisor fits, as at 32 kHz, where even two periods last 62.5 microseconds;
  // these bits select the converter's own RC clock.
  return {1, 1, 0};
}

void SetAdcClockBits(SymbolLookupContext& lookup, const std::string& oscillatorHz) {
  const double fosc = SettingNumber(oscillatorHz);
  // Leaves before ChooseAdcClock would divide by the frequency; the bits keep their values.
  if (fosc == 0) return;
  const bool hasAdcs2 = FindBitSymbol(lookup, "adcs2", "");
  const AdcClockBits bits = ChooseAdcClock(fosc, lookup.deviceName, hasAdcs2);
  SetBitValue(lookup, "adcs0", bits.adcs0);
  SetBitValue(lookup, "adcs1", bits.adcs1);
  SetBitValue(lookup, "adcs2", bits.adcs2);
}

void SetAdcClockBits(Compiler& c) {
  SymbolLookupContext lookup = c.Lookup();
  SetAdcClockBits(lookup, c.model.OscillatorHz);
}

void SetAdcPortConfigBits(Compiler& c) {
  const int code = c.model.PinoutSettings.IndOLDopt;
  // The presence of pcfg4 tells the wide field from the four-bit one. Code 6 sets pcfg1 and pcfg2
  // and clears the others.
  SetNumbered(c, "pcfg", HasBit(c, "pcfg4") ? 8 : 4, code);
}

}  // namespace veldrano::compiler
