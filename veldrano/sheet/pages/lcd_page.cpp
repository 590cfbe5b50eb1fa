#include "veldrano/sheet/pages/lcd_page.h"

#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/project/model/setting_conversions.h"
#include "veldrano/sheet/pages/row_rules.h"
#include "veldrano/sheet/pause_limits.h"
#include "veldrano/sheet/wizard_context.h"

namespace veldrano::sheet {

namespace {

constexpr int kPage = kLcdPageNumber;
constexpr const char* kTitle = "Display LCD HD44780 comp.";
constexpr const char* kSmallFont = "587";  // 5x7 dots; "5810" is 5x10
constexpr const char* kLineDescription = "Address line (decimal)";

// LcdSettings.Cek5 entries.
constexpr std::size_t kBlink = 0;
constexpr std::size_t kEightBitBus = 1;
constexpr std::size_t kLargeFont = 2;
constexpr std::size_t kCursor = 3;
constexpr std::size_t kInUse = 4;

// PinAssignment entries of the LCD.
struct PinRow {
  const char* name;
  std::size_t entry;
  const char* description;
  const char* list;
};

const PinRow kPinRows[] = {
    {"RS", 0, "Connection to RS pin", "porte07"},
    {"E", 2, "Connection to Data Enabled pin", "porte07"},
    {"R/W", 1, "Connection to Read/Write pin", "porte07"},
    {"Data", 3, "Connection to Data pin", "porte4"},
};

// "ID line 1°" to "ID line 4°": LcdLineAddress entries 0 to 3.
std::string LineRowName(std::size_t line) { return "ID line " + std::to_string(line + 1) + "\xB0"; }
constexpr std::size_t kLines = 4;
constexpr std::size_t kResetDelay = 4;

// The shortest and longest reset delay the generated wait can make.
void AddDelayRangeRows(const ProjectModel& model, SheetPage& page) {
  const double frequency = vb::Val(model.OscillatorHz);
  std::string shortest = "0";
  std::string longest = "0";
  if (frequency > 0) {
    shortest = DecimalText(std::floor(InstructionCycleMicroseconds(frequency))) + " uS";
    longest = DecimalText(std::floor(LongestWaitMicroseconds(model, frequency))) + " uS";
  }
  AddSheetRow(page, "Time Min.", shortest, "uS Reset Time Min.", "", kPage, kReadOnlyColour, kReadOnlyColour);
  AddSheetRow(page, "Time Max.", longest, "Reset Time Max.", "", kPage, kReadOnlyColour, kReadOnlyColour);
}

}  // namespace

void BuildLcdPage(WizardContext& context, SheetPage& page) {
  const ProjectModel& model = context.model;
  const LcdSettings& lcd = model.LcdSettings;
  AddHeaderRow(page, kTitle, kTitle, kPage);
  for (const PinRow& pin : kPinRows)
    AddSheetRow(page, pin.name, model.PinAssignment[pin.entry], pin.description, pin.list, kPage);
  AddSheetRow(page, "Cursor", TruthText(lcd.Cek5[kCursor]), "Enabled cursor", "abidisabi", kPage);
  AddSheetRow(page, "Cursor Blink", TruthText(lcd.Cek5[kBlink]), "Enabled Cursor Blink", "abidisabi", kPage);
  AddSheetRow(page, "LCD Lines", TruthText(lcd.Opt2[1]), "True = + line , False = 1 lines", "abidisabi", kPage);
  AddSheetRow(page, "4 Data bit", TruthText(lcd.Cek5[kEightBitBus] != 1), "True  = 4 Data bit , False = 8 Data bit",
              "abidisabi", kPage);
  for (std::size_t line = 0; line < kLines; ++line)
    AddSheetRow(page, LineRowName(line), model.LcdLineAddress[line], kLineDescription, kTextEditor, kPage);
  AddSheetRow(page, "Reset Time", model.LcdLineAddress[kResetDelay], "Reset Time uS", kTextEditor, kPage);
  AddSheetRow(page, "Set Font", lcd.Cek5[kLargeFont] == 1 ? "5810" : kSmallFont, "Font Dots", "dots", kPage);
  AddDelayRangeRows(model, page);
  AddSheetRow(page, "Check LCD Busy / Delay", TruthText(lcd.BusyTest), "True =  Check LCD Busy / False = Delay",
              "abidisabi", kPage);
  // The in-use flag shows as the list's word; the store's page dispatch keeps it.
  AddSheetRow(page, "Enabled", TruthText(lcd.Cek5[kInUse]), "Enabled LCD", "abidisabi", kPage);
}

std::vector<StoreRule> LcdPageRules() {
  std::vector<StoreRule> rules;
  for (const PinRow& pin : kPinRows) {
    const std::size_t entry = pin.entry;
    rules.push_back(TextRule(pin.name, [entry](ProjectModel& m) -> std::string& { return m.PinAssignment[entry]; }));
  }
  for (std::size_t line = 0; line <= kLines; ++line)
    rules.push_back(TextRule(line == kLines ? std::string("Reset Time") : LineRowName(line),
                             [line](ProjectModel& m) -> std::string& { return m.LcdLineAddress[line]; }));
  auto cek5 = [](std::size_t entry) {
    return [entry](ProjectModel& m) -> int16_t& { return m.LcdSettings.Cek5[entry]; };
  };
  rules.push_back(FlagRule("Cursor", cek5(kCursor), 1));
  rules.push_back(FlagRule("Cursor Blink", cek5(kBlink), 1));
  rules.push_back(FlagRule("Check LCD Busy / Delay", [](ProjectModel& m) -> bool& { return m.LcdSettings.BusyTest; }));
  // True: more than one line; exactly one of the two choices holds 1.
  rules.push_back({"LCD Lines", [](WizardContext& context, const StoreArgs& args) {
                     const std::optional<int16_t> truth = TruthFlag(args.valueText);
                     if (!truth) return;
                     std::array<int16_t, 2>& lines = context.model.LcdSettings.Opt2;
                     lines = *truth != 0 ? std::array<int16_t, 2>{0, 1} : std::array<int16_t, 2>{1, 0};
                   }});
  // True: a 4-bit bus, which clears the 8-bit flag.
  rules.push_back({"4 Data bit", [](WizardContext& context, const StoreArgs& args) {
                     if (const std::optional<int16_t> truth = TruthFlag(args.valueText))
                       context.model.LcdSettings.Cek5[kEightBitBus] = *truth != 0 ? 0 : 1;
                   }});
  rules.push_back({"Set Font", [](WizardContext& context, const StoreArgs& args) {
                     context.model.LcdSettings.Cek5[kLargeFont] = args.valueText == kSmallFont ? 0 : 1;
                   }});
  return rules;
}

}  // namespace veldrano::sheet
