#include "veldrano/sheet/lists/choice_dispatch.h"

#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/sheet/lists/computed_lists.h"
#include "veldrano/sheet/lists/fixed_lists.h"
#include "veldrano/sheet/lists/pin_lists.h"
#include "veldrano/sheet/lists/processor_list.h"
#include "veldrano/sheet/sheet_row.h"

namespace veldrano::sheet {

namespace {

enum class KnownBy { Both, ButtonOnly };

struct ChoiceKey {
  std::string key;
  ChoiceLoader loader;  // empty: the list stays empty
  KnownBy knownBy = KnownBy::Both;
};

// Every editor key of a list.
const std::vector<ChoiceKey>& ChoiceKeys() {
  static const std::vector<ChoiceKey> keys = [] {
    std::vector<ChoiceKey> k = {
        {"font", LoadGlcdFonts, KnownBy::ButtonOnly},
        {"qordev", LoadProcessors, KnownBy::ButtonOnly},
        {"bitrate", LoadBitRates},
        {"boud232", LoadBaudRates},
        {"gp2list", LoadGp2Inputs},
        {"porte0447", LoadPinHalves},
        {"porte07", LoadPins},
        {"porteio", LoadDrivablePins},
        {"porte7", LoadPinGroups8, KnownBy::ButtonOnly},
        {"porte4", LoadPinGroups4},
        {"step", LoadReferenceSteps},
        {"timeout", LoadTimeoutTimers},
        {"vref", LoadReferenceVoltages},
        {"listw", LoadAnalogPins},
        {"scs", LoadClockSources},
        {"ircf", LoadInternalFrequencies},
        {"wpu", LoadPullUps},
    };
    for (const char* fixed : {"0816bit", "824bit", "abidisabi", "bit12", "bit18", "cacopwm", "capture", "cmcon",
                              "compare", "dots", "edge", "memkbit", "pcfg", "post1128", "post116", "pre116",
                              "pre1256", "pre18", "pwm", "pwmout", "spibus", "sspmode", "tmr1gate", "tmr3ccp1",
                              "tmr3ccp5", "vcfg", "zerouno", "pulup", "gpwu", "ans"})
      k.push_back({fixed, FixedListLoader(fixed)});
    return k;
  }();
  return keys;
}

// "wpu" followed by a port number 0..16: the weak pull-up register rows.
bool IsPullUpRegisterKey(std::string_view key) {
  if (key.size() < 4 || key.size() > 5 || key.substr(0, 3) != "wpu") return false;
  const std::string_view digits = key.substr(3);
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  if (digits.size() == 2 && digits[0] == '0') return false;
  const int port = std::stoi(std::string(digits));
  return port <= 16;
}

// The entry of a lower-cased key, for the choice button (all keys) or for ChoiceText.
const ChoiceKey* FindKey(std::string_view key, bool forButton) {
  if (forButton && IsPullUpRegisterKey(key)) key = "wpu";
  for (const ChoiceKey& entry : ChoiceKeys()) {
    if (entry.key != key) continue;
    if (!forButton && entry.knownBy == KnownBy::ButtonOnly) return nullptr;
    return &entry;
  }
  return nullptr;
}

ChoiceList Fill(WizardContext& context, std::string_view editorKey, bool forButton) {
  ChoiceList list;
  const ChoiceKey* entry = FindKey(vb::LCase(editorKey), forButton);
  if (entry != nullptr && entry->loader) entry->loader(context, list);
  return list;
}

}  // namespace

std::optional<ChoiceList> OpenChoiceList(WizardContext& context, std::string_view editorKey) {
  if (editorKey.empty() || vb::LCase(editorKey) == kButtonRow) return std::nullopt;
  return Fill(context, editorKey, true);
}

std::string ChoiceText(WizardContext& context, long code, std::string_view editorKey) {
  ChoiceList list = Fill(context, editorKey, false);
  if (code < 0 || code >= static_cast<long>(list.items.size())) return {};
  return list.items[static_cast<std::size_t>(code)].text;
}

}  // namespace veldrano::sheet
