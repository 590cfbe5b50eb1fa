#include "veldrano/sheet/lists/pin_lists.h"

#include <functional>

#include "veldrano/base/runtime_text.h"
#include "veldrano/project/device/number_text.h"

namespace veldrano::sheet {

namespace {

constexpr int kAnalogInputs = 16;  // AN0/ANS0 .. AN15/ANS15

char PortLetter(int port) { return static_cast<char>('A' + port); }
std::string PortRegister(int port) { return std::string("PORT") + PortLetter(port); }

// Visits GPIO (when the device has it) and then every PORTx register of the
// device, with the register's name and its port index.
void ForEachPortRegister(WizardContext& context, const std::function<void(const std::string&, int)>& visit) {
  if (context.device.HasRegister("GPIO")) visit("GPIO", 0);
  for (int p = 0; p < kPortLimit; ++p)
    if (context.device.HasRegister(PortRegister(p))) visit(PortRegister(p), p);
}

// A named pin of the register found last.
bool PinExists(WizardContext& context, int bit) {
  const RegisterMapCell* cell = context.device.FoundCell(bit);
  return cell != nullptr && !cell->BitName.empty() && cell->BitName != "-";
}

// The groups of one register: `low` for c >= 3 (four named pins), `high` for
// c >= 7 (eight), where c is the register's PortPinCount entry.
struct GroupTexts {
  std::vector<const char*> low;
  std::vector<const char*> high;
};

void LoadGroups(WizardContext& context, ChoiceList& list, const GroupTexts& groups) {
  list.gridLines = false;
  const auto& counts = context.model.device.PortPinCount;
  ForEachPortRegister(context, [&](const std::string& name, int port) {
    const int c = counts[static_cast<std::size_t>(port)];
    if (c >= 3)
      for (const char* range : groups.low) list.Add(name + range);
    if (c >= 7)
      for (const char* range : groups.high) list.Add(name + range);
  });
}

// The bit "ANS" + n, else "AN" + n, with its name; nullptr when neither exists.
RegisterMapCell* AnalogSelectCell(WizardContext& context, int n, std::string& name) {
  for (const char* prefix : {"ANS", "AN"}) {
    name = prefix + std::to_string(n);
    if (RegisterMapCell* cell = context.device.BitCell(name)) return cell;
  }
  return nullptr;
}

bool HasAnselRegister(WizardContext& context) {
  return context.device.HasRegister("ansel") || context.device.HasRegister("ansel0");
}

void SetBitValue(WizardContext& context, const std::string& name, int16_t value) {
  if (RegisterMapCell* cell = context.device.BitCell(name)) cell->BitValue = value;
}

// Branch of the devices with analog-select bits: the check mark means analog.
void LoadAnalogSelectPins(WizardContext& context, ChoiceList& list) {
  std::string& ansel = context.model.PinoutSettings.AppAnsel;
  for (int i = 0; i < 8; ++i)
    if (ansel.size() < 16) ansel.insert(0, "0");
  // All sixteen inputs are restored: the digits of inputs 8 to 15 would
  // otherwise be lost after a reload.
  for (int n = 0; n < kAnalogInputs; ++n) {
    const long position = static_cast<long>(ansel.size()) - n;
    const int16_t digit = position >= 1 ? static_cast<int16_t>(vb::Val(vb::Mid(ansel, position, 1))) : 0;
    SetBitValue(context, "ANS" + std::to_string(n), digit);
    SetBitValue(context, "AN" + std::to_string(n), digit);
  }
  for (int n = 0; n < kAnalogInputs; ++n) {
    std::string name;
    const RegisterMapCell* cell = AnalogSelectCell(context, n, name);
    if (cell == nullptr) continue;
    const bool analog = cell->BitValue == 1;
    list.Add(name, analog ? kAnalogInput : kDigitalIo);
    list.items.back().checked = analog;
  }
}

// Branch of the devices with port-configuration bits: the check mark means digital.
void LoadPortConfigurationPins(WizardContext& context, ChoiceList& list) {
  list.items.clear();
  list.SetColumnWidths(1000, 2000);
  list.checkBoxes = true;
  const std::string digits = ValueToBin8(context.model.PinoutSettings.IndOLDopt);
  for (int n = 0; n < 8; ++n) {
    const long position = 8 - n;
    SetBitValue(context, "PCFG" + std::to_string(n), static_cast<int16_t>(vb::Val(vb::Mid(digits, position, 1))));
  }
  for (int n = 0; n < kAnalogInputs; ++n) {
    const std::string name = "PCFG" + std::to_string(n);
    const RegisterMapCell* cell = context.device.BitCell(name);
    if (cell == nullptr) continue;
    const bool digital = cell->BitValue != 0;
    list.Add(name, digital ? kDigitalIo : kAnalogInput);
    list.items.back().checked = digital;
  }
}

struct PinListName {
  const char* key;
  const char* kind;
};
constexpr PinListName kPinListNames[] = {
    {"porte07", "pin"}, {"porteio", "drivable pin"}, {"porte4", "pin group"}, {"porte0447", "pin group"},
    {"porte7", "port"}};

}  // namespace

const char* PinListKind(const std::string& editorKey) {
  const std::string key = vb::LCase(editorKey);
  for (const PinListName& name : kPinListNames)
    if (key == name.key) return name.kind;
  return nullptr;
}

namespace {

// The named pins with their directions; with `drivableOnly` only those whose
// port bit is read and written (an input-only pin is left out).
void LoadPinsWithDirection(WizardContext& context, ChoiceList& list, bool drivableOnly) {
  list.gridLines = false;
  list.SetColumnWidths(1000, 2000);
  const PinDirectionTable& direction = context.model.PinDirection;
  ForEachPortRegister(context, [&](const std::string& name, int port) {
    for (int b = 0; b < kBitLimit; ++b) {
      if (!PinExists(context, b)) continue;
      if (drivableOnly && context.device.FoundCell(b)->BitAccess != kBitReadWrite) continue;
      const bool input = direction[static_cast<std::size_t>(port)][static_cast<std::size_t>(b)] != 0;
      list.Add(name + "," + std::to_string(b), input ? "Input" : "Output");
    }
  });
}

}  // namespace

void LoadPins(WizardContext& context, ChoiceList& list) { LoadPinsWithDirection(context, list, false); }

void LoadDrivablePins(WizardContext& context, ChoiceList& list) { LoadPinsWithDirection(context, list, true); }

void LoadPinGroups4(WizardContext& context, ChoiceList& list) {
  list.checkBoxes = false;
  LoadGroups(context, list, {{"0/3"}, {"4/7", "0/7"}});
}

void LoadPinGroups8(WizardContext& context, ChoiceList& list) {
  list.checkBoxes = false;
  LoadGroups(context, list, {{}, {"0/7"}});
}

void LoadPinHalves(WizardContext& context, ChoiceList& list) { LoadGroups(context, list, {{"0/3"}, {"4/7"}}); }

void LoadPullUps(WizardContext& context, ChoiceList& list) {
  list.gridLines = false;
  list.checkBoxes = true;
  list.SetColumnWidths(1100, ListWidthLess(1100 + 400));
  const WeakPullUpTable& pullUps = context.model.WeakPullUp;
  auto add = [&](std::string text, int port, int bit) {
    const bool on = pullUps[static_cast<std::size_t>(port)][static_cast<std::size_t>(bit)] != 0;
    list.Add(std::move(text), on ? kPullUpEnabled : kPullUpDisabled);
    list.items.back().checked = on;
  };
  for (int p = 0; p < kPortLimit; ++p) {
    for (int b = 0; b < kBitLimit; ++b) {
      if (context.device.HasBit(std::string("WPU") + PortLetter(p) + std::to_string(b)))
        add(PortRegister(p) + "/" + std::to_string(b), p, b);
      if (p == 0 && context.device.HasBit("WPU" + std::to_string(b))) add("GPIO /" + std::to_string(b), 0, b);
    }
  }
}

void LoadGp2Inputs(WizardContext& context, ChoiceList& list) {
  list.gridLines = false;
  if (!context.device.HasRegister("ADCON0")) context.model.GP2.Enable = false;
  if (!HasAnselRegister(context)) {
    for (int n = 0; n < kAnalogInputs; ++n)
      if (context.device.HasBit("AN" + std::to_string(n))) list.Add("AN" + std::to_string(n));
    return;
  }
  for (int n = 0; n < kAnalogInputs; ++n) {
    std::string name;
    const RegisterMapCell* cell = AnalogSelectCell(context, n, name);
    if (cell != nullptr && cell->BitValue == 1) list.Add(name);
  }
}

void LoadAnalogPins(WizardContext& context, ChoiceList& list) {
  if (HasAnselRegister(context)) {
    list.SetColumnWidths(1000, 2000);
    list.checkBoxes = true;
    list.gridLines = false;
    LoadAnalogSelectPins(context, list);
  }
  if (context.device.HasBit("PCFG4")) LoadPortConfigurationPins(context, list);
}

}  // namespace veldrano::sheet
