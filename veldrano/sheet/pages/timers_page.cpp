#include "veldrano/sheet/pages/timers_page.h"

#include <span>
#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/expr/rc5_timer.h"
#include "veldrano/project/device/symbol_lookup.h"
#include "veldrano/sheet/lists/choice_dispatch.h"
#include "veldrano/sheet/pages/typed_number.h"

namespace veldrano::sheet {

namespace {

constexpr int kPage = kTimersPageNumber;
constexpr int kTimer1SourcePage = 22;
constexpr std::size_t kWatchdog = 9;

using Field = uint8_t TimerConfig::*;

// How a row's edit is stored.
enum class Store {
  Position,  // the field := the chosen item's 0-based position
  Byte,      // the field := the value text as a byte
  Source,    // the clock source, and a quarter of the oscillator on the instruction clock
  Hz,        // the typed clock, kept only for an external clock
};

// When a row shows, beside its section's timer.
enum class Shown { Always, Bit, EitherBit, NoConfigField };

struct TimerRow {
  std::size_t timer;  // TimerSettings entry
  const char* name;
  Field field;        // nullptr: the Hz text
  const char* description;
  const char* key;
  Store store;
  Shown shown = Shown::Always;
  const char* probe = nullptr;
  const char* probe2 = nullptr;
  int page = kPage;
};

constexpr const char* kBinary = "zerouno";
constexpr const char* kExternalHz = "Oscillator External: Hz";
constexpr const char* kSynchronize = "1=Do not Synchronize 0=Synchronize";

const TimerRow kTimer0Rows[] = {
    {0, "Prescaler Timer0", &TimerConfig::Pre, "", "pre1256", Store::Position},
    {0, "Prescaler assignment", &TimerConfig::Psa, "PSA=1 prescaler non assigned", kBinary, Store::Byte},
    {0, "Source edge select", &TimerConfig::Edge, "TSE=1 increment on High Low transition T0CKI pin", kBinary,
     Store::Byte},
    {0, "Timer0 Clock Source", &TimerConfig::Source, "TMR0CS/T0CS=1 transition T0CKI pin , 0 internal", kBinary,
     Store::Source},
    {0, "Timer0 Oscillator Hz", nullptr, kExternalHz, kTextEditor, Store::Hz},
    {0, "8 bit/16 bit control", &TimerConfig::LBit, "1= 8 bit timer couter, 0= 16 bit timer counter", kBinary,
     Store::Byte, Shown::Bit, "t08bit"},
    {0, "Timer0 On/Off", &TimerConfig::Enable, "1 timer0 on , 0 timer0 Off", kBinary, Store::Byte, Shown::Bit,
     "tmr0on"},
};

const TimerRow kTimer1Rows[] = {
    {1, "Prescaler Timer1", &TimerConfig::Pre, "", "pre18", Store::Position},
    {1, "Timer1 Oscillator Enable", &TimerConfig::OscEnable, "0=Oscillator is shut off, 1=Oscillator is Enabled",
     kBinary, Store::Byte, Shown::Always, nullptr, nullptr, kTimer1SourcePage},
    {1, "Timer1 External Synchronization", &TimerConfig::Sincro, kSynchronize, kBinary, Store::Byte, Shown::Always,
     nullptr, nullptr, kTimer1SourcePage},
    {1, "Timer1 Clock Source", &TimerConfig::Source,
     "TMR1CS=1 transition T1OSO/T1CKI pin on rising edge, 0 internal (fosc/4)", kBinary, Store::Source, Shown::Always,
     nullptr, nullptr, kTimer1SourcePage},
    {1, "Timer1 Gate", &TimerConfig::Gate, "TMR1GE bit - T1GSS bit", "tmr1gate", Store::Position, Shown::EitherBit,
     "tmr1ge", "t1ge"},
    {1, "Timer1 Gate Invert bit", &TimerConfig::Inv, "1 = Timer1 gate is inverted", kBinary, Store::Byte, Shown::Bit,
     "t1ginv"},
    {1, "Timer1 Oscillator Hz", nullptr, kExternalHz, kTextEditor, Store::Hz},
    {1, "Timer1 On/Off", &TimerConfig::Enable, "1= Enables TMR1, 0= Stops TMR1", kBinary, Store::Byte},
};

const TimerRow kTimer2Rows[] = {
    {2, "Prescaler Timer2", &TimerConfig::Pre, "", "pre116", Store::Position},
    {2, "Postscaler Timer2", &TimerConfig::Post, "", "post116", Store::Position},
    {2, "Timer2 On/Off", &TimerConfig::Enable, "1= Enables TMR2, 0= Stops TMR2", kBinary, Store::Byte},
};

const TimerRow kTimer3Rows[] = {
    {3, "Prescaler Timer3", &TimerConfig::Pre, "", "pre18", Store::Position},
    {3, "Timer3 External Synchronization", &TimerConfig::Sincro, kSynchronize, kBinary, Store::Byte},
    {3, "Timer3 Clock Source", &TimerConfig::Source,
     "TMR3CS=1 transition T1OSO/T1CKI pin on rising edge, 0 internal (fosc/4)", kBinary, Store::Source},
    {3, "Timer3 Oscillator Hz", nullptr, kExternalHz, kTextEditor, Store::Hz},
    {3, "Timer3 On/Off", &TimerConfig::Enable, "1= Enables TMR3, 0= Stops TMR3", kBinary, Store::Byte},
};

const TimerRow kTimer4Rows[] = {
    {4, "Prescaler Timer4", &TimerConfig::Pre, "", "pre116", Store::Position},
    {4, "Postscaler Timer4", &TimerConfig::Post, "", "post116", Store::Position},
    {4, "Timer4 On/Off", &TimerConfig::Enable, "1= Enables TMR4, 0= Stops TMR4", kBinary, Store::Byte},
};

const TimerRow kWatchdogRows[] = {
    {kWatchdog, "Postscaler WDT", &TimerConfig::Post, "", "post1128", Store::Position, Shown::NoConfigField, "wdtps"},
    {kWatchdog, "WDT On/Off", &TimerConfig::WDT_OnOff, "1= WDT Timer is On, 0= WDT timer is Off", kBinary, Store::Byte,
     Shown::Bit, "swdten"},
};

struct Section {
  int timer;  // the device must have it; -1: always shown
  const char* header;
  const char* headerDescription;
  std::span<const TimerRow> rows;
};

const Section kSections[] = {
    {-1, "TMR0", "TMR0", kTimer0Rows}, {1, "TMR1", "TMR1", kTimer1Rows}, {2, "TMR2", "TMR2", kTimer2Rows},
    {3, "TMR3", "TMR3", kTimer3Rows},  {4, "TMR4", "TMR4", kTimer4Rows}, {-1, "WDT", "", kWatchdogRows},
};

bool RowShown(WizardContext& context, const TimerRow& row) {
  const DeviceQuery& device = context.device;
  switch (row.shown) {
    case Shown::Always: return true;
    case Shown::Bit: return device.HasBit(row.probe);
    case Shown::EitherBit: return device.HasBit(row.probe) || device.HasBit(row.probe2);
    case Shown::NoConfigField: return !FindConfigField(context.model.device, row.probe);
  }
  return false;
}

std::string ShownValue(WizardContext& context, const TimerRow& row) {
  const TimerConfig& t = context.model.TimerSettings[row.timer];
  if (row.field == nullptr) return t.Hz;
  if (row.store == Store::Position) return ChoiceText(context, t.*row.field, row.key);
  return std::to_string(t.*row.field);
}

void ApplyStore(WizardContext& context, const TimerRow& row, const StoreArgs& args) {
  TimerConfig& t = context.model.TimerSettings[row.timer];
  const std::string& oscillator = context.model.OscillatorHz;
  switch (row.store) {
    case Store::Position: t.*row.field = static_cast<uint8_t>(args.listIndex - 1); break;
    case Store::Byte: t.*row.field = static_cast<uint8_t>(TypedNumberIn(args.valueText, 0, 255)); break;
    case Store::Source:
      t.Source = static_cast<uint8_t>(TypedNumberIn(args.valueText, 0, 255));
      if (t.Source == 0) t.Hz = compiler::InstructionClockHz(oscillator);
      break;
    case Store::Hz:
      // On the instruction clock the frequency is the oscillator's: a typed one is dropped.
      if (t.Source == 1) t.Hz = args.valueText;
      break;
  }
}

}  // namespace

void BuildTimersPage(WizardContext& context, SheetPage& page) {
  ProjectModel& model = context.model;
  for (const Section& section : kSections) {
    if (section.timer >= 0 && !context.device.HasTimer(section.timer)) continue;
    AddHeaderRow(page, section.header, section.headerDescription, kPage);
    for (const TimerRow& row : section.rows) {
      if (!RowShown(context, row)) continue;
      TimerConfig& t = model.TimerSettings[row.timer];
      if (row.field == nullptr && vb::Val(model.OscillatorHz) > 0 && t.Source == 0)
        t.Hz = compiler::InstructionClockHz(model.OscillatorHz);
      AddSheetRow(page, row.name, ShownValue(context, row), row.description, row.key, row.page);
    }
  }
}

std::vector<StoreRule> TimersPageRules() {
  std::vector<StoreRule> rules;
  for (const Section& section : kSections)
    for (const TimerRow& row : section.rows)
      rules.push_back({row.name, [&row](WizardContext& context, const StoreArgs& args) { ApplyStore(context, row, args); }});
  return rules;
}

}  // namespace veldrano::sheet
