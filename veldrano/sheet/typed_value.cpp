#include "veldrano/sheet/typed_value.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "veldrano/base/runtime_text.h"
#include "veldrano/sheet/setting_store.h"

namespace veldrano::sheet {

bool TypedCharacterAccepted(const std::string& pageKey, const std::string& rowName, char typed) {
  constexpr char kBackspace = 8;
  if (vb::UCase(pageKey) == "USB") return true;
  if (typed == kBackspace || (typed >= '0' && typed <= '9')) return true;
  const char upper = vb::UpperChar(typed);
  return rowName.rfind("Vector_", 0) == 0 && upper >= 'A' && upper <= 'F';
}

std::string PrepareTypedValue(WizardContext& context, const std::string& rowName, std::string text) {
  if (text.empty()) text = "0";
  auto number = [&] { return LeadingNumber(text); };
  if (rowName.find("Delay Count bits PWM") != std::string::npos && number() > 127) text = "127";
  if (rowName.find("Delay Count bits EPWM") != std::string::npos) {
    if (number() > 127 && !context.device.HasBit("EPDC7")) text = "127";
    else if (number() > 255) text = "255";
  }
  if (rowName == "Bit" && number() > 24) text = "24";
  return text;
}

std::string CommitTypedValue(WizardContext& context, const std::string& rowName, const std::string& text) {
  std::string value = PrepareTypedValue(context, rowName, text);
  StoreSetting(context, rowName, value, context.currentPageKey, 0);
  return value;
}

double LeadingNumber(std::string_view text) {
  const std::string_view trimmed = text.substr(std::min(text.find_first_not_of(' '), text.size()));
  // "&H" and "&O" numbers have no exponent; elsewhere the number ends before one.
  if (trimmed.starts_with('&')) return vb::Val(text);
  return vb::Val(text.substr(0, text.find_first_of("eEdD")));
}

long NumericEntry(std::string_view text) {
  const double n = vb::RoundHalfEven(LeadingNumber(text));
  // LONG_MAX as a double rounds up to 2^63, which no long holds.
  constexpr double kPastLongMax = 9223372036854775808.0;
  if (std::isnan(n)) return 0;
  if (n >= kPastLongMax) return LONG_MAX;
  if (n <= static_cast<double>(LONG_MIN)) return LONG_MIN;
  return static_cast<long>(n);
}

std::optional<double> RangedEntry(WizardContext& context, const std::string& rowName, std::string_view text,
                                  double low, double high) {
  const double n = vb::Val(text);
  if (std::isfinite(n) && n >= low && n <= high) return n;
  context.host.Messages().Show("The value of " + rowName + " must be a number from " + vb::CStr(low) + " to " +
                               vb::CStr(high) + ". Nothing was changed.");
  return std::nullopt;
}

}  // namespace veldrano::sheet
