#include "veldrano/sheet/pages/general_page.h"

#include <algorithm>

#include "common/profile_file.h"
#include "common/program_folder.h"
#include "veldrano/base/path_text.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/compile/array_room.h"
#include "veldrano/compiler/core/register_init_values.h"
#include "veldrano/project/device/number_text.h"
#include "veldrano/project/device/vector_origins.h"
#include "veldrano/project/model/device_project_load.h"
#include "veldrano/sheet/editors/text_editor.h"
#include "veldrano/sheet/lists/choice_dispatch.h"
#include "veldrano/sheet/pages/feature_summary.h"
#include "veldrano/sheet/pages/row_rules.h"
#include "veldrano/sheet/pause_limits.h"

namespace veldrano::sheet {

namespace {

constexpr int kPage = kGeneralPageNumber;
constexpr const char* kOriginsSection = "Org";
constexpr const char* kPullUpRow = "Weak PULL-UP Register";
constexpr const char* kPullUpDescription = "Control bits WPUx enable or disable each pull-up";

enum class RowStyle { Info, Entry, Standard };

void AddStyledRow(SheetPage& page, std::string name, std::string value, std::string description, std::string key,
                  RowStyle style) {
  const OleColour nameBack = style == RowStyle::Standard ? kStandardColour : kReadOnlyColour;
  const OleColour valueBack = style == RowStyle::Info    ? kReadOnlyColour
                              : style == RowStyle::Entry ? kEditableValueColour
                                                         : kStandardColour;
  AddSheetRow(page, std::move(name), std::move(value), std::move(description), std::move(key), kPage, nameBack,
              valueBack);
}

struct OriginRow {
  const char* rowName;
  const char* key;
  std::string VectorOrigins::*field;
};

const OriginRow kOriginRows[] = {
    {"Vector_Start", "Org_Start", &VectorOrigins::OrgStart},
    {"Vector_High_Priority_ISR", "Org_High", &VectorOrigins::OrgHigh},
    {"Vector_Low_Priority_ISR", "Org_Low", &VectorOrigins::OrgLow},
};

// The tuning row shows only where the device has tuning bits to set.
bool HasTuningRow(const DeviceQuery& device) {
  if (!(device.HasRegister("OSCCAL") || device.HasRegister("OSCTUNE")) || device.HasRegister("OSCTUNE2"))
    return false;
  for (int bit = 3; bit <= 7; ++bit)
    if (device.HasBit("CAL" + std::to_string(bit)) || device.HasBit("TUN" + std::to_string(bit))) return true;
  return false;
}

void AddPullUpRows(WizardContext& context, SheetPage& page) {
  SymbolLookupContext lookup = MakeLookupContext(context.model);
  compiler::SetWeakPullUpBits(lookup, context.model.WeakPullUp);
  auto add = [&](const std::string& registerName, const std::string& key) {
    const int16_t value = compiler::RegisterValueByName(lookup, registerName);
    AddStyledRow(page, kPullUpRow, ValueToBin8(value), kPullUpDescription, key, RowStyle::Standard);
  };
  for (int p = 0; p < kPortLimit; ++p) {
    const std::string name = std::string("WPU") + static_cast<char>('A' + p);
    if (context.device.HasRegister(name)) add(name, "wpu" + std::to_string(p));
  }
  if (context.device.HasRegister("WPU")) add("WPU", "wpu");
}

// The largest last index of a BYTE, a WORD and a LONG array that DIM takes
// in a program of that array alone: "95/47/31".
std::string ArraySizes(const WizardContext& context) {
  std::string text;
  for (const int32_t bound : compiler::LargestArrayBounds(context.model, context.programFolder)) {
    if (!text.empty()) text += "/";
    text += std::to_string(bound);
  }
  return text;
}

// Only an address of program memory is kept; anything else is refused and the
// origin and its file stay as they were.
void StoreOrigin(WizardContext& context, const OriginRow& origin, const std::string& value) {
  ProjectModel& model = context.model;
  if (const std::optional<std::string> problem = VectorOriginProblem(model.device, model.DeviceName, value)) {
    context.host.Messages().Show("The vector origin " + std::string(origin.key) + " was not changed: " + *problem +
                                 ".");
    return;
  }
  model.device.VectorOrigins.*origin.field = value;
  const std::filesystem::path file = DeviceOriginsFileForWrite(context.programFolder, context.model.DeviceName);
  if (!common::WriteProfileString(file, kOriginsSection, origin.key, value))
    context.host.Messages().Show("The vector origin " + std::string(origin.key) + " could not be written to " +
                                 PathAsText(file.string()) + ". It holds for this session only.");
}

// 1 is 31 kHz, 2 to 8 are 125 kHz doubling up to 8 MHz.
void StoreInternalOscillator(WizardContext& context, int listIndex) {
  context.model.OscSettings.FrequensySel = static_cast<uint8_t>(listIndex - 1);
  if (listIndex == 1) context.model.OscillatorHz = "31000";
  if (listIndex >= 2 && listIndex <= 8) context.model.OscillatorHz = std::to_string(125000L << (listIndex - 2));
}

}  // namespace

std::filesystem::path DeviceOriginsFileForWrite(const std::filesystem::path& programFolder,
                                                const std::string& deviceName) {
  return common::SettingsFileForWrite(programFolder, "veldrano", "DEV_ini/" + deviceName + ".ini");
}

void BuildGeneralPage(WizardContext& context, SheetPage& page) {
  ProjectModel& model = context.model;
  const DeviceQuery& device = context.device;
  LoadProjectDeviceOrigins(model, context.programFolder);
  const VectorOrigins& origins = model.device.VectorOrigins;

  AddStyledRow(page, "Device", "Qor" + model.DeviceName, "", "", RowStyle::Info);
  for (const OriginRow& origin : kOriginRows)
    AddStyledRow(page, origin.rowName, origins.*origin.field, "", kTextEditor, RowStyle::Entry);
  AddStyledRow(page, "Vdd range", model.device.VddMin + " to " + model.device.VddMax, "", "", RowStyle::Info);
  AddStyledRow(page, kOscillatorRow, model.OscillatorHz, "Oscillator", kTextEditor, RowStyle::Standard);
  if (device.HasBit("SCS0") || device.HasBit("SCS"))
    AddStyledRow(page, "System Clock Select bits", ChoiceText(context, model.OscSettings.ClockSelect, "scs"),
                 "System Clock Select bits", "scs", RowStyle::Standard);
  if (device.HasBit("IRCF0"))
    AddStyledRow(page, "Internal Oscillator", ChoiceText(context, model.OscSettings.FrequensySel, "ircf"),
                 "Internal Oscillator Frequency Select bits", "ircf", RowStyle::Standard);
  if (model.device.CalibrationPresent)
    AddStyledRow(page, "Calibration bits", TruthText(model.Calibration.Enabled),
                 "Maintain all calibration bits to factory settings", "abidisabi", RowStyle::Standard);
  if (HasTuningRow(device)) {
    const std::string description = device.HasRegister("OSCCAL") ? "Frequency Tuning bits: register (OSCCAL)"
                                                                   : "Frequency Tuning bits: register (OSCTUNE)";
    SetUpTuningSlider(context);
    const int position = std::min<int>(model.OscSettings.Tune, context.tuningSlider.maximum);
    AddStyledRow(page, "Frequency Tuning bits", TuningSliderText(position), description, kSliderEditor,
                 RowStyle::Standard);
  }
  AddStyledRow(page, "Pull-up PORT/GPIO", ChoiceText(context, model.GeneralOptions[0], "pulup"), "Pull-up PORT/GPIO",
               "pulup", RowStyle::Standard);
  SymbolLookupContext lookup = MakeLookupContext(model);
  if (device.HasBit("GPWU") || FindBitSymbolBase(lookup, "GPWU"))
    AddStyledRow(page, "Wake-up on Pin Change", ChoiceText(context, model.GeneralOptions[2], "gpwu"),
                 "Wake-up on Pin Change", "gpwu", RowStyle::Standard);
  AddPullUpRows(context, page);
  if (const double frequency = vb::Val(model.OscillatorHz); frequency > 0) {
    const PauseLimitTexts limits = PauseLimits(model, frequency);
    AddStyledRow(page, kPauseMinRow, limits.shortest, "", "", RowStyle::Info);
    AddStyledRow(page, kPauseMaxRow, limits.longest, "", "", RowStyle::Info);
  }
  AddStyledRow(page, "Max size 1\xB0" "array (byte/word/long) ", ArraySizes(context), "", "", RowStyle::Info);
  FeatureSummaryRows(context, page, kPage);
  AddHeaderRow(page, kConfigurationHeader, kConfigurationHeader, kPage);
}

std::vector<StoreRule> GeneralPageRules() {
  std::vector<StoreRule> rules;
  for (const OriginRow& origin : kOriginRows)
    rules.push_back({origin.rowName, [&origin](WizardContext& context, const StoreArgs& args) {
                       StoreOrigin(context, origin, args.valueText);
                     }});
  rules.push_back({kOscillatorRow, [](WizardContext& context, const StoreArgs& args) {
                     context.model.OscillatorHz = args.valueText;
                   }});
  rules.push_back({"System Clock Select bits", [](WizardContext& context, const StoreArgs& args) {
                     context.model.OscSettings.ClockSelect = static_cast<uint8_t>(args.listIndex - 1);
                   }});
  rules.push_back({"Internal Oscillator", [](WizardContext& context, const StoreArgs& args) {
                     StoreInternalOscillator(context, args.listIndex);
                   }});
  rules.push_back(
      FlagRule("Calibration bits", [](ProjectModel& m) -> bool& { return m.Calibration.Enabled; }));
  rules.push_back({"Frequency Tuning bits", [](WizardContext& context, const StoreArgs&) {
                     // The slider's position: OSC.Tune follows it while it moves and
                     // it stands at the top of its range for a larger value.
                     uint8_t& tune = context.model.OscSettings.Tune;
                     tune = static_cast<uint8_t>(std::min<int>(tune, context.tuningSlider.maximum));
                   }});
  rules.push_back({"Pull-up PORT/GPIO", [](WizardContext& context, const StoreArgs& args) {
                     context.model.GeneralOptions[0] = static_cast<int16_t>(args.listIndex - 1);
                   }});
  rules.push_back({"Wake-up on Pin Change", [](WizardContext& context, const StoreArgs& args) {
                     context.model.GeneralOptions[2] = static_cast<int16_t>(args.listIndex - 1);
                   }});
  rules.push_back({kPullUpRow, [](WizardContext&, const StoreArgs&) {
                     // The check marks of the pull-up list have set WeakPullUp and the
                     // register bits; the rebuild shows the registers again.
                   }});
  return rules;
}

}  // namespace veldrano::sheet
