#include "veldrano/sheet/lists/computed_lists.h"

#include <array>
#include <cmath>

#include "veldrano/base/runtime_text.h"
#include "veldrano/sheet/sheet_row.h"

namespace veldrano::sheet {

namespace {

// Far more steps than any reference ladder has.
constexpr double kMostVoltages = 1000;

double OscillatorFrequency(const WizardContext& context) { return vb::Val(context.model.OscillatorHz); }

}  // namespace

void LoadBitRates(WizardContext& context, ChoiceList& list) {
  list.gridLines = false;
  list.SetColumnWidths(1000, 2000);
  const double f = OscillatorFrequency(context);
  if (f <= 0) {
    list.Add("");
    return;
  }
  if (context.device.HasRegister("SSPCON2")) {
    // The hardware master: 100 kHz, 400 kHz and 1 MHz where the divider fits.
    struct Rate {
      double hz;
      const char* text;
    };
    for (const Rate& rate : {Rate{100000, "100"}, Rate{400000, "400"}, Rate{1000000, "1000"}})
      if (f / rate.hz / 4 - 1 > 0) list.Add(rate.text, "KHz");
    return;
  }
  // The software routines: a bit lasts 4n instruction cycles.
  const double cycleMicroseconds = 1000000 / (f / 4);
  for (double t : {2.5, 0.625, 0.25}) {
    const double n = vb::RoundHalfEven(t / cycleMicroseconds);
    if (n > 0) list.Add(vb::CStr(vb::Int(1 / ((1000 / (f / 4)) * 4 * n))), "KHz");
  }
}

void LoadBaudRates(WizardContext&, ChoiceList& list) {
  list.gridLines = false;
  double rate = 150;
  for (int n = 1; n <= 11; ++n) {
    rate *= 2;
    list.Add(vb::CStr(rate));
  }
}

void LoadReferenceSteps(WizardContext& context, ChoiceList& list) {
  list.gridLines = false;
  const double vdd = context.model.VrefSettings.VDD;
  if (vdd == 0) {
    list.Add("");
    return;
  }
  list.Add(DecimalText(vb::Round(vdd / 32, 2)));
  list.Add(DecimalText(vb::Round(vdd / 24, 2)));
}

void LoadReferenceVoltages(WizardContext& context, ChoiceList& list) {
  list.gridLines = false;
  const VrefSettings& vref = context.model.VrefSettings;
  if (vref.VDD == 0) {
    list.Add("");
    return;
  }
  double span = vref.VDD;
  if ((context.device.HasBit("cvref") || context.device.HasBit("cvrss")) && vref.SOURCE == 0)
    span = vref.VDD - vref.VSS;
  if (span <= 0) return;
  double step, first, last;
  if (vref.STEP == 1) {
    step = vb::Round(span / 24, 3);
    first = 0;
    last = span * 15 / 24;
  } else {
    step = vb::Round(span / 32, 3);
    first = vb::Round(span / 4, 3);
    last = span * 15 / 32 + span / 4;
  }
  if (step <= 0) return;  // a span too small for a step of a thousandth
  // Voltages of a project file beyond any supply give no list rather than one without end.
  if (!std::isfinite(first) || !std::isfinite(last) || !std::isfinite(step) || (last - first) / step > kMostVoltages)
    return;
  for (double v = first; v <= last; v += step) list.Add(vb::CStr(v));
}

void LoadTimeoutTimers(WizardContext& context, ChoiceList& list) {
  list.gridLines = false;
  static constexpr std::array<const char*, 5> kTimers = {"TMR0", "TMR1", "TMR2", "TMR3", "TMR4"};
  if (context.device.HasTimer(0)) list.Add("Disabled");
  for (int n = 0; n < 5; ++n)
    if (context.device.HasTimer(n)) list.Add(kTimers[n]);
}

void LoadClockSources(WizardContext& context, ChoiceList& list) {
  list.gridLines = false;
  if (context.device.HasBit("scs0")) {
    list.Add("Primary oscillator (SLEEP and PRI_IDLE modes)");
    list.Add("Timer1 oscillator (Secondary modes)");
    list.Add("Internal oscillator block (RC modes)");
  } else if (context.device.HasBit("scs")) {
    list.Add("Clock source defined by CONFIG FOSC<2:0>");
    list.Add("Internal oscillator is used for system clock");
  }
}

void LoadInternalFrequencies(WizardContext& context, ChoiceList& list) {
  list.gridLines = false;
  if (!context.device.HasBit("ircf0")) return;
  for (const char* item : {"31 kHz (INTRC source drives clock directly)", "125 kHz", "250 kHz", "500 kHz", "1 MHz",
                           "2 MHz", "4 MHz", "8 MHz"})
    list.Add(item);
}

void LoadGlcdFonts(WizardContext& context, ChoiceList& list) {
  static const char* const kFonts[] = {
      "System 7x8 (char #32 to #128)",
      "System 5x8 (char #32 to #128)",
      "System 3x6 (char #32 to #98)",
      "System 12x8 (Vertical char #32 to #255)",
  };
  list.checkBoxes = true;
  list.gridLines = false;
  for (std::size_t n = 0; n < std::size(kFonts); ++n) {
    list.Add(kFonts[n]);
    list.items.back().checked = context.model.GLcd.font[n];
  }
}

}  // namespace veldrano::sheet
