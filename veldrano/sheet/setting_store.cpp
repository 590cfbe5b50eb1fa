#include "veldrano/sheet/setting_store.h"

#include <array>
#include <optional>

#include "veldrano/base/runtime_text.h"
#include "veldrano/project/model/setting_conversions.h"
#include "veldrano/sheet/page_catalogue.h"

namespace veldrano::sheet {

namespace {

// The "Enabled" row's target: a bool, or a setting that holds 1 for true.
struct EnabledTarget {
  const char* pageKey;
  bool& (*flag)(ProjectModel&);
  int16_t& (*oneWhenTrue)(ProjectModel&);
};

const std::array<EnabledTarget, 13> kEnabledTargets{{
    {"rs232", [](ProjectModel& m) -> bool& { return m.Rs232Settings.Cek232; }, nullptr},
    {"lcd", nullptr, [](ProjectModel& m) -> int16_t& { return m.LcdSettings.Cek5[4]; }},
    {"keypad", nullptr, [](ProjectModel& m) -> int16_t& { return m.KeypadSettings.KeybEnable; }},
    {"mssp", nullptr, [](ProjectModel& m) -> int16_t& { return m.SSp.IC2Enable; }},
    {"display", nullptr, [](ProjectModel& m) -> int16_t& { return m.DisplaySettings.DispEnable; }},
    {"mm53200", [](ProjectModel& m) -> bool& { return m.Mm53200Settings.Abi53200; }, nullptr},
    {"comparator", nullptr, [](ProjectModel& m) -> int16_t& { return m.VrefSettings.ENABLE; }},
    {"rc5", [](ProjectModel& m) -> bool& { return m.Rc5.Enabled; }, nullptr},
    {"gp2", [](ProjectModel& m) -> bool& { return m.GP2.Enable; }, nullptr},
    {"1wire", [](ProjectModel& m) -> bool& { return m.OWire.Enable; }, nullptr},
    {"glcd", [](ProjectModel& m) -> bool& { return m.GLcd.Enable; }, nullptr},
    {"matrix", [](ProjectModel& m) -> bool& { return m.Matrix.Enable; }, nullptr},
    {"usb", [](ProjectModel& m) -> bool& { return m.UsbSettings.Enabled; }, nullptr},
}};

constexpr const char* kUsbPageKey = "usb";

void StoreEnabled(WizardContext& context, const std::string& valueText, const std::string& pageKey) {
  const std::string key = vb::LCase(vb::Trim(pageKey));
  for (const EnabledTarget& target : kEnabledTargets) {
    if (key != target.pageKey) continue;
    std::optional<int16_t> truth = TruthFlag(valueText);
    if (!truth) return;  // the list offers only "True" and "False"
    ProjectModel& model = context.model;
    if (target.flag != nullptr)
      target.flag(model) = *truth != 0;
    else
      target.oneWhenTrue(model) = *truth != 0 ? 1 : 0;
    if (key == kUsbPageKey && model.UsbSettings.Enabled && model.AnyInterruptEnabled)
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
