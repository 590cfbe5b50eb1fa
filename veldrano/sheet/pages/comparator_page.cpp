#include "veldrano/sheet/pages/comparator_page.h"

#include <initializer_list>

#include "veldrano/sheet/lists/choice_dispatch.h"
#include "veldrano/sheet/pages/voltage_reference_rows.h"
#include "veldrano/sheet/typed_value.h"

namespace veldrano::sheet {

namespace {

constexpr int kPage = kComparatorPageNumber;

using ModeField = uint8_t ComparatorSettings::*;
using ComparatorField = uint8_t ComparatorConfig::*;

// A bit of the comparator module shown as 0 or 1.
struct ModeRow {
  std::initializer_list<const char*> bits;  // the row shows when the device has one of them
  const char* name;
  const char* description;
  ModeField field;
};

const ModeRow kModeRows[] = {
    {{"CIS"}, "Input Switch CIS", "Only for CM<2:0>=001/010", &ComparatorSettings::CIS},
    {{"C1INV", "CINV"}, "C1OUT Inverted Output State BIT", "1=invert the state 0=not inverted",
     &ComparatorSettings::C1INV},
    {{"C2INV"}, "C2OUT Inverted Output State BIT", "1=invert the state 0=not inverted", &ComparatorSettings::C2INV},
    {{"C2SYNC"}, "Comparator 2 Synchronize bit", "1 = C2 output synchronized with falling edge of Timer1 clock",
     &ComparatorSettings::C2SYNC},
};

// A control bit of one comparator. The unnumbered comparator and comparator
// 1 share the names, and so the rule: it writes both records.
struct ComparatorRow {
  const char* bit;
  const char* name;
  const char* description;
  ComparatorField field;
};

constexpr const char* kOutputEnable = "(1 = Not Enabled) (0= Enabled)";
constexpr const char* kPolarity = "(1 = Output of comparator not inverted) (0= inverted)";
constexpr const char* kTimer0Source = "(1 = TMR0 source selected by T0CS bit) (0= Output used as TMR0 clock source)";
constexpr const char* kEnable = "(1 = Comparator is on) (0= Comparator is off)";
constexpr const char* kNegative = "(1 = CIN- pin) (0= Internal voltage reference)";
constexpr const char* kPositive = "(1 = CIN+ pin) (0= CIN- pin)";
constexpr const char* kWakeUp = "(1 = disabled) (0= enabled)";

const ComparatorRow kSingleRows[] = {
    {"COUTEN", "COUT pin Enable", kOutputEnable, &ComparatorConfig::Couten},
    {"POL", "Output Polarity bit", kPolarity, &ComparatorConfig::Pol},
    {"CMPT0CS", "TMR0 Clock Source bit", kTimer0Source, &ComparatorConfig::Cmpt0cs},
    {"CMPON", "Comparator Enable bit", kEnable, &ComparatorConfig::Cmpon},
    {"CNREF", "Negative Reference Select", kNegative, &ComparatorConfig::Cnref},
    {"CPREF", "Positive Reference Select", kPositive, &ComparatorConfig::Cpref},
    {"CWU", "Wake-up on Change Enable", kWakeUp, &ComparatorConfig::Cwu},
};

// Comparator 1's bits for the rows of kSingleRows, in the same order.
const char* const kComparator1Bits[] = {"C1OUTEN", "C1POL", "C1T0CS", "C1ON", "C1NREF", "C1PREF", "C1WU"};

const ComparatorRow kComparator2Rows[] = {
    {"C2OUTEN", "C2 COUT pin Enable", kOutputEnable, &ComparatorConfig::Couten},
    {"C2POL", "C2 Output Polarity bit", kPolarity, &ComparatorConfig::Pol},
    {"C2T0CS", "C2 TMR0 Clock Source bit", kTimer0Source, &ComparatorConfig::Cmpt0cs},
    {"C2ON", "C2 Comparator Enable bit", kEnable, &ComparatorConfig::Cmpon},
    {"C2NREF", "C2 Negative Reference Select", kNegative, &ComparatorConfig::Cnref},
    {"C2PREF1", "C2 Positive Reference Select 1", "(1 = C2IN+ pin) (0= C2PREF2)", &ComparatorConfig::Cpref},
    {"C2PREF2", "C2 Positive Reference Select 2", "(1 = C1IN+ pin) (0= C2IN- pin)", &ComparatorConfig::Cpref2},
    {"C2WU", "C2 Wake-up on Change Enable", kWakeUp, &ComparatorConfig::Cwu},
};

constexpr const char* kModeRow = "Configuration CM<2:0>";
constexpr const char* kBinaryList = "zerouno";

void AddBitRow(SheetPage& page, const char* name, uint8_t value, const char* description) {
  AddSheetRow(page, name, std::to_string(value), description, kBinaryList, kPage);
}

// The header over a numbered comparator's rows names the register that holds
// its output-enable bit.
bool AddComparatorHeader(WizardContext& context, SheetPage& page, const char* outputEnableBit) {
  if (!context.device.HasBit(outputEnableBit)) return false;
  const RegisterMapCell* cell = context.device.FoundCell(context.device.Found().Bit);
  const std::string name = cell != nullptr ? cell->RegisterName : std::string();
  AddHeaderRow(page, "Analog Comparator " + name + " register", "", kPage);
  return true;
}

uint8_t Digit(const StoreArgs& args) { return static_cast<uint8_t>(NumericEntry(args.valueText)); }

}  // namespace

void BuildComparatorPage(WizardContext& context, SheetPage& page) {
  const DeviceQuery& device = context.device;
  ComparatorSettings& settings = context.model.ComparatorSettings;

  AddHeaderRow(page, "Analog Comparator", "", kPage);
  bool module = false;
  for (const char* control : {"CMCON", "CMCON0", "CM2CON0", "CM1CON0"}) module = module || device.HasRegister(control);
  if (!module) AddHeaderRow(page, "Unimplemented", "Unimplemented", kPage);
  if (device.HasBit("CM0"))
    AddSheetRow(page, kModeRow, ChoiceText(context, settings.CONF, "cmcon"), "", "cmcon", kPage);
  for (const ModeRow& row : kModeRows) {
    bool found = false;
    for (const char* bit : row.bits) found = found || device.HasBit(bit);
    if (found) AddBitRow(page, row.name, settings.*row.field, row.description);
  }
  for (const ComparatorRow& row : kSingleRows)
    if (device.HasBit(row.bit)) AddBitRow(page, row.name, settings.P10.*row.field, row.description);
  if (AddComparatorHeader(context, page, kComparator1Bits[0])) {
    for (std::size_t n = 0; n < std::size(kSingleRows); ++n)
      if (device.HasBit(kComparator1Bits[n]))
        AddBitRow(page, kSingleRows[n].name, settings.p12[0].*kSingleRows[n].field, kSingleRows[n].description);
  }
  if (AddComparatorHeader(context, page, kComparator2Rows[0].bit)) {
    for (const ComparatorRow& row : kComparator2Rows)
      if (device.HasBit(row.bit)) AddBitRow(page, row.name, settings.p12[1].*row.field, row.description);
  }
  AddVoltageReferenceRows(context, page, kPage);
  if (device.HasBit("CM0"))
    AddSheetRow(page, "Comparator Configuration", "Comparator Configuration", "Comparator I/O Operating Modes",
                kButtonRow, kPage);
}

std::vector<StoreRule> ComparatorPageRules() {
  std::vector<StoreRule> rules;
  rules.push_back({kModeRow, [](WizardContext& context, const StoreArgs& args) {
                     context.model.ComparatorSettings.CONF = static_cast<int16_t>(args.listIndex - 1);
                   }});
  for (const ModeRow& row : kModeRows)
    rules.push_back({row.name, [field = row.field](WizardContext& context, const StoreArgs& args) {
                       context.model.ComparatorSettings.*field = Digit(args);
                     }});
  for (const ComparatorRow& row : kSingleRows)
    rules.push_back({row.name, [field = row.field](WizardContext& context, const StoreArgs& args) {
                       ComparatorSettings& settings = context.model.ComparatorSettings;
                       settings.P10.*field = Digit(args);
                       settings.p12[0].*field = Digit(args);
                     }});
  for (const ComparatorRow& row : kComparator2Rows)
    rules.push_back({row.name, [field = row.field](WizardContext& context, const StoreArgs& args) {
                       context.model.ComparatorSettings.p12[1].*field = Digit(args);
                     }});
  for (StoreRule& rule : VoltageReferenceRules()) rules.push_back(std::move(rule));
  return rules;
}

}  // namespace veldrano::sheet
