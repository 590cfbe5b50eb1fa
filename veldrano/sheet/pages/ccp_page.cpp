#include "veldrano/sheet/pages/ccp_page.h"

#include <limits>
#include <optional>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/peripherals/pwm_timer2.h"
#include "veldrano/project/model/setting_conversions.h"
#include "veldrano/sheet/lists/choice_dispatch.h"
#include "veldrano/sheet/pages/typed_number.h"

namespace veldrano::sheet {

namespace {

constexpr int kPage = kCcpPageNumber;
constexpr int kTimerSourcePage = 1;
constexpr int kLastModuleProbed = 10;
constexpr std::size_t kTimer3 = 3;
constexpr int kSoftwareResolutionMax = 255;
constexpr const char* kTimerSourceRow = "TMRx CCPx Enable bits";
constexpr const char* kFrequencyRow = "PWM hz";

using ByteArray = std::array<uint8_t, kCcpModules>;
using IntegerArray = std::array<int16_t, kCcpModules>;

// The settings and texts of one kind of module: the standard CCP or the
// enhanced ECCP.
struct ModuleKind {
  const char* prefix;        // "CCP" / "ECCP": the header, mode and list rows
  const char* bridgeBit;     // "p" / "epwm": the output configuration bits
  const char* outputName;    // "PWM Output " / "EPWM Output "
  const char* outputDescription;
  const char* polarityName;  // "PWM mode " / "EPWM mode "
  const char* delayName;     // "Delay Count bits PWM " / "... EPWM "
  const char* resetName;     // "Reset Tmr for Capture-" / "Reset Tmr for ECapture-"
  const char* resetDescription;
  IntegerArray PwmSettings::*mode;
  IntegerArray PwmSettings::*capture;
  IntegerArray PwmSettings::*compare;
  ByteArray PwmSettings::*output;
  ByteArray PwmSettings::*polarity;
  ByteArray PwmSettings::*delay;
  IntegerArray PwmSettings::*reset;
  bool enhanced;
};

const ModuleKind kStandard = {"CCP",         "p",          "PWM Output ",           "PWM Output Configuration bits",
                              "PWM mode ",   "Delay Count bits PWM ", "Reset Tmr for Capture-", "Reset Tmr",
                              &PwmSettings::IndCCP,   &PwmSettings::IndCAPopt, &PwmSettings::IndCOMPopt,
                              &PwmSettings::PwmOut,   &PwmSettings::PwmMode,   &PwmSettings::PwmDelay,
                              &PwmSettings::ResTMR1,  false};
const ModuleKind kEnhanced = {"ECCP",        "epwm",       "EPWM Output ",           "EPWM Output Configuration bits",
                              "EPWM mode ",  "Delay Count bits EPWM ", "Reset Tmr for ECapture-", "Reset Tmr1",
                              &PwmSettings::EIndCCP,  &PwmSettings::EIndCAPopt, &PwmSettings::EIndCOMPopt,
                              &PwmSettings::EPwmOut,  &PwmSettings::EPwmMode,   &PwmSettings::EPwmDelay,
                              &PwmSettings::EResTMR1, true};

void AddRow(SheetPage& page, std::string name, std::string value, std::string description, std::string key,
            int pageNumber = kPage) {
  AddSheetRow(page, std::move(name), std::move(value), std::move(description), std::move(key), pageNumber);
}

void AddInformationRow(SheetPage& page, std::string name, std::string value, std::string description) {
  AddSheetRow(page, std::move(name), std::move(value), std::move(description), "", kPage, kReadOnlyColour,
              kReadOnlyColour);
}

bool HasDelayRegister(const DeviceQuery& device, const ModuleKind& kind, const std::string& n) {
  const bool del = device.HasRegister("eccp" + n + "del");
  if (kind.enhanced) return device.HasRegister("epwm" + n + "con") || del;
  return device.HasRegister("pwm" + n + "con") || (del && !device.HasRegister("eccp" + n + "con"));
}

void AddModuleBlock(WizardContext& context, SheetPage& page, const ModuleKind& kind, int number) {
  const PwmSettings& pwm = context.model.PwmSettings;
  const DeviceQuery& device = context.device;
  const std::string n = std::to_string(number);
  const auto i = static_cast<std::size_t>(number);
  const std::string module = std::string(kind.prefix) + n;
  AddHeaderRow(page, "Modulo " + module, "", kPage);
  AddRow(page, module, ChoiceText(context, (pwm.*kind.mode)[i], "cacopwm"), "Enabled " + module + " module",
         "cacopwm");
  AddRow(page, "Capture Pin " + module, ChoiceText(context, (pwm.*kind.capture)[i], "capture"), "Capture mode",
         "capture");
  AddRow(page, "Event on match for " + module, ChoiceText(context, (pwm.*kind.compare)[i], "compare"),
         "Compare mode", "compare");
  if (device.HasBit(kind.bridgeBit + n + "m0") && device.HasBit(kind.bridgeBit + n + "m1")) {
    AddRow(page, kind.outputName + n, ChoiceText(context, (pwm.*kind.output)[i], "pwmout"), kind.outputDescription,
           "pwmout");
    AddRow(page, kind.polarityName + n, ChoiceText(context, (pwm.*kind.polarity)[i], "pwm"), "Enhanced PWM mode",
           "pwm");
  }
  if (HasDelayRegister(device, kind, n))
    AddRow(page, kind.delayName + n, std::to_string((pwm.*kind.delay)[i]),
           "Number of FOSC/4 (4*TOSC) cycles. (deadband delay)", kTextEditor);
  AddRow(page, kind.resetName + n, TruthText((pwm.*kind.reset)[i]), kind.resetDescription, "abidisabi");
}

void UpdateCountResolution(WizardContext& context, std::size_t timer, std::string& text) {
  const TimerConfig& t = context.model.TimerSettings[timer];
  const bool external = t.Source != 0;
  const double clock = vb::Val(external ? std::string_view(t.Hz) : std::string_view(context.model.OscillatorHz));
  text = CountResolutionText(text, clock, external, t.Pre);
}

void AddTimerSourceRows(WizardContext& context, SheetPage& page) {
  const DeviceQuery& device = context.device;
  if (!device.HasBit("t3ccp1") && !device.HasBit("t3ccp2")) return;
  const uint8_t selection = context.model.TimerSettings[kTimer3].CCPxEnable;
  if (device.HasTimer(4) && device.HasRegister("ccp5con")) {
    AddHeaderRow(page, "TMR1-2-3-4 CCPx Enable bits", "", kTimerSourcePage);
    AddRow(page, kTimerSourceRow, ChoiceText(context, selection, "tmr3ccp5"), "TMR1-2-3-4 CCPx Enable bits",
           "tmr3ccp5", kTimerSourcePage);
  } else if (device.HasTimer(3)) {
    AddHeaderRow(page, "TMR3 TMR1 CCPx Enable bits", "", kTimerSourcePage);
    AddRow(page, kTimerSourceRow, ChoiceText(context, selection, "tmr3ccp1"), "TMR3 and TMR1 CCPx Enable bits",
           "tmr3ccp1", kTimerSourcePage);
  }
}

// The largest duty value at the PWM frequency; the period calculation runs
// twice (each run shows its own message) and leaves its resolution.
int32_t MaximumDuty(WizardContext& context) {
  const int32_t frequency = context.model.PwmSettings.PWMfreq;
  if (frequency <= 0) return 0;
  const std::string& oscillator = context.model.OscillatorHz;
  const int16_t bits = context.model.device.PwmMaxResolution;
  MessageBox& messages = context.host.Messages();
  context.ccpPage.pwmResolution = compiler::ComputePwmTimer2(oscillator, frequency, bits, messages).resolution;
  const compiler::PwmTimer2 plan = compiler::ComputePwmTimer2(oscillator, frequency, bits, messages);
  context.ccpPage.pwmResolution = plan.resolution;
  const int32_t period = plan.period;
  if (plan.resolution == 9) return 2 * period + 1;
  if (plan.resolution == 10) return 4 * period + 3;
  return period;
}

void AddClosingRows(WizardContext& context, SheetPage& page) {
  CcpPageState& state = context.ccpPage;
  AddHeaderRow(page, "General data", "", kPage);
  AddInformationRow(page, "Timer1 count resolution = ", state.timer1Count, "");
  if (context.device.HasRegister("t3con")) AddInformationRow(page, "Timer3 count resolution = ", state.timer3Count, "");
  const int32_t maximumDuty = MaximumDuty(context);
  AddRow(page, kFrequencyRow, std::to_string(context.model.PwmSettings.PWMfreq), "PWM frequency", kTextEditor);
  AddInformationRow(page, "Bit = ", std::to_string(state.pwmResolution), "Bit resolution");
  AddInformationRow(page, "Max Duty Cicle / Step = ", std::to_string(maximumDuty), "Max PR2 value");
}

// The rules of one module row for every module the settings hold.
template <typename Apply>
void AddModuleRules(std::vector<StoreRule>& rules, const std::string& stem, Apply apply) {
  for (int number = 0; number < kCcpModules; ++number)
    rules.push_back({stem + std::to_string(number),
                     [apply, number](WizardContext& context, const StoreArgs& args) {
                       apply(context.model.PwmSettings, static_cast<std::size_t>(number), args);
                     }});
}

void AddKindRules(std::vector<StoreRule>& rules, const ModuleKind& kind) {
  auto position = [](auto member) {
    return [member](PwmSettings& p, std::size_t i, const StoreArgs& args) {
      (p.*member)[i] = static_cast<std::remove_reference_t<decltype((p.*member)[i])>>(args.listIndex - 1);
    };
  };
  AddModuleRules(rules, kind.prefix, position(kind.mode));
  AddModuleRules(rules, std::string("Capture Pin ") + kind.prefix, position(kind.capture));
  AddModuleRules(rules, std::string("Event on match for ") + kind.prefix, position(kind.compare));
  AddModuleRules(rules, kind.outputName, position(kind.output));
  AddModuleRules(rules, kind.polarityName, position(kind.polarity));
  AddModuleRules(rules, kind.delayName, [&kind](PwmSettings& p, std::size_t i, const StoreArgs& args) {
    (p.*kind.delay)[i] = static_cast<uint8_t>(TypedNumberIn(args.valueText, 0, 255));
  });
  AddModuleRules(rules, kind.resetName, [&kind](PwmSettings& p, std::size_t i, const StoreArgs& args) {
    if (std::optional<int16_t> truth = TruthFlag(args.valueText)) (p.*kind.reset)[i] = *truth != 0 ? 1 : 0;
  });
}

}  // namespace

std::string CountResolutionText(const std::string& previous, double clockHz, bool externalClock, int pre) {
  if (clockHz == 0) return externalClock ? "0 mS" : previous;
  if (pre < 0 || pre > 3) return previous;
  const double countsPerSecond = (externalClock ? clockHz : clockHz / 4) / (1 << pre);
  return DecimalText(vb::Round(1000 / countsPerSecond, 9)) + " mS";
}

void BuildCcpPage(WizardContext& context, SheetPage& page) {
  UpdateCountResolution(context, 1, context.ccpPage.timer1Count);
  UpdateCountResolution(context, kTimer3, context.ccpPage.timer3Count);
  bool moduleFound = false;
  for (int number = 0; number <= kLastModuleProbed; ++number) {
    const std::string n = std::to_string(number);
    for (const ModuleKind* kind : {&kStandard, &kEnhanced}) {
      if (!context.device.HasRegister(vb::LCase(kind->prefix) + n + "con")) continue;
      moduleFound = true;
      // Modules beyond the settings' table have no settings to show.
      if (number < kCcpModules) AddModuleBlock(context, page, *kind, number);
    }
  }
  AddTimerSourceRows(context, page);
  if (moduleFound) {
    AddClosingRows(context, page);
    return;
  }
  const PwmSettings& pwm = context.model.PwmSettings;
  AddRow(page, "PWM resolution", std::to_string(pwm.PWMresa), "Resolution max 255", kTextEditor);
  AddRow(page, "PWM edge", std::to_string(pwm.PWMedga), "edge", "zerouno");
}

std::vector<StoreRule> CcpPageRules() {
  std::vector<StoreRule> rules = {
      {kTimerSourceRow,
       [](WizardContext& context, const StoreArgs& args) {
         context.model.TimerSettings[kTimer3].CCPxEnable = static_cast<uint8_t>(args.listIndex - 1);
       }},
      {kFrequencyRow,
       [](WizardContext& context, const StoreArgs& args) {
         context.model.PwmSettings.PWMfreq = TypedNumberIn(args.valueText, 0, std::numeric_limits<int32_t>::max());
       }},
      {"PWM resolution",
       [](WizardContext& context, const StoreArgs& args) {
         context.model.PwmSettings.PWMresa =
             static_cast<int16_t>(TypedNumberIn(args.valueText, 1, kSoftwareResolutionMax));
       }},
      {"PWM edge",
       [](WizardContext& context, const StoreArgs& args) {
         context.model.PwmSettings.PWMedga = static_cast<int16_t>(TypedNumberIn(args.valueText, 0, 1));
       }},
  };
  AddKindRules(rules, kStandard);
  AddKindRules(rules, kEnhanced);
  return rules;
}

}  // namespace veldrano::sheet
