#include "veldrano/sheet/setting_store.h"

#include <array>
#include <optional>

#include "veldrano/base/runtime_text.h"
#include "veldrano/project/model/setting_conversions.h"
#include "veldrano/sheet/page_catalogue.h"

namespace veldrano::sheet {

namespace {

// How a target of the "Enabled" row holds true: settings flags hold 1, the
// others -1.
enum class TrueValue : int16_t { One = 1, MinusOne = -1 };

struct EnabledTarget {
  const char* pageKey;
  int16_t& (*field)(ProjectModel&);
  TrueValue whenTrue;
};

const std::array<EnabledTarget, 13> kEnabledTargets{{
    {"rs232", [](ProjectModel& m) -> int16_t& { return m.Rs232Settings.Cek232; }, TrueValue::MinusOne},
    {"lcd", [](ProjectModel& m) -> int16_t& { return m.LcdSettings.Cek5[4]; }, TrueValue::One},
    {"keypad", [](ProjectModel& m) -> int16_t& { return m.KeypadSettings.KeybEnable; }, TrueValue::One},
    {"mssp", [](ProjectModel& m) -> int16_t& { return m.SSp.IC2Enable; }, TrueValue::One},
    {"display", [](ProjectModel& m) -> int16_t& { return m.DisplaySettings.DispEnable; }, TrueValue::One},
    {"mm53200", [](ProjectModel& m) -> int16_t& { return m.Mm53200Settings.Abi53200; }, TrueValue::MinusOne},
    {"comparator", [](ProjectModel& m) -> int16_t& { return m.VrefSettings.ENABLE; }, TrueValue::One},
    {"rc5", [](ProjectModel& m) -> int16_t& { return m.Rc5.Enabled; }, TrueValue::MinusOne},
    {"gp2", [](ProjectModel& m) -> int16_t& { return m.GP2.Enable; }, TrueValue::MinusOne},
    {"1wire", [](ProjectModel& m) -> int16_t& { return m.OWire.Enable; }, TrueValue::MinusOne},
    {"glcd", [](ProjectModel& m) -> int16_t& { return m.GLcd.Enable; }, TrueValue::MinusOne},
    {"matrix", [](ProjectModel& m) -> int16_t& { return m.Matrix.Enable; }, TrueValue::MinusOne},
    {"usb", [](ProjectModel& m) -> int16_t& { return m.UsbSettings.Enabled; }, TrueValue::MinusOne},
}};

constexpr const char* kUsbPageKey = "usb";

void StoreEnabled(WizardContext& context, const std::string& valueText, const std::string& pageKey) {
  const std::string key = vb::LCase(vb::Trim(pageKey));
  for (const EnabledTarget& target : kEnabledTargets) {
    if (key != target.pageKey) continue;
    std::optional<int16_t> truth = TruthFlag(valueText);
    if (!truth) return;  // the list offers only "True" and "False"
    ProjectModel& model = context.model;
    target.field(model) = *truth != 0 ? static_cast<int16_t>(target.whenTrue) : 0;
    if (key == kUsbPageKey && model.UsbSettings.Enabled == -1 && model.AnyInterruptEnabled == -1)
      context.host.ShowNotice(kUsbInterruptNotice);
    return;
  }
}

// "Pin meter n": the GP2 sensor pins 0..15.
bool StorePinMeter(WizardContext& context, const std::string& rowName, const std::string& valueText) {
  if (vb::LCase(vb::Left(rowName, 9)) != "pin meter") return false;
  std::string digits;
  for (char c : vb::Right(rowName, 2))
    if (c != ' ') digits += c;
  const double n = vb::RoundHalfEven(vb::Val(digits));
  if (n >= 0 && n < static_cast<double>(context.model.GP2.MMpin.size()))
    context.model.GP2.MMpin[static_cast<std::size_t>(n)] = valueText;
  return true;
}

}  // namespace

bool IsStorableText(std::string_view text) { return text.find_first_of("\"@\r\n") == std::string_view::npos; }

void StoreSetting(WizardContext& context, const std::string& rowName, const std::string& valueText,
                  const std::string& pageKey, int16_t listIndex) {
  if (valueText.empty()) return;
  if (!IsStorableText(valueText)) {
    context.host.Messages().Show("The value of " + rowName +
                                 " holds a double quote, an \"@\" or a line break, which the project "
                                 "settings file cannot store. Nothing was changed.");
    return;
  }
  const bool pinMeter = StorePinMeter(context, rowName, valueText);
  if (rowName == "Device") {
    context.host.SelectProcessor(valueText);
    return;
  }
  if (const StoreRule* rule = context.pages.FindRule(rowName)) {
    rule->apply(context, StoreArgs{rowName, valueText, pageKey, listIndex});
    return;
  }
  if (rowName == "Enabled") {
    StoreEnabled(context, valueText, pageKey);
    return;
  }
  if (!pinMeter) context.host.Messages().Show("error case " + rowName);
}

}  // namespace veldrano::sheet
