#include "veldrano/sheet/pages/rc5_page.h"

#include <optional>
#include <string>

#include "veldrano/base/message_box.h"
#include "veldrano/compiler/expr/rc5_timer.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/sheet/lists/choice_dispatch.h"
#include "veldrano/sheet/pages/row_rules.h"
#include "veldrano/sheet/pages/typed_number.h"

namespace veldrano::sheet {

namespace {

constexpr int kPage = kRc5PageNumber;
constexpr int kTimeoutRefused = 95;
constexpr const char* kTimeoutList = "timeout";

using ByteField = uint8_t Rc5Settings::*;
using TextField = std::string Rc5Settings::*;

void AddRow(SheetPage& page, std::string name, std::string value, std::string description, std::string key) {
  AddSheetRow(page, std::move(name), std::move(value), std::move(description), std::move(key), kPage);
}

// The item of the device's time-out list whose code is `code`: items are
// found by the timer they name, so a device without a lower timer shows
// the chosen one all the same.
std::string TimeoutText(WizardContext& context, int code) {
  const std::optional<ChoiceList> list = OpenChoiceList(context, kTimeoutList);
  if (!list) return {};
  for (const ChoiceItem& item : list->items)
    if (Rc5TimeoutCode(item.text) == code) return item.text;
  return {};
}

void StoreTimeout(WizardContext& context, const StoreArgs& args) {
  Rc5Settings& rc5 = context.model.Rc5;
  const int code = Rc5TimeoutCode(args.valueText);
  if (code < 0) return;
  rc5.TimeOut = static_cast<uint8_t>(code);
  if (compiler::CheckRc5Timer(context.model, rc5.TimeOut)) return;
  context.host.Messages().Show(LoadText(kTimeoutRefused), "", MessageIcon::Critical, MessageButtons::Ok);
  rc5.TimeOut = 0;
}

StoreRule TextRowRule(const char* name, TextField field) {
  return TextRule(name, [field](ProjectModel& m) -> std::string& { return m.Rc5.*field; });
}

StoreRule ByteRule(const char* name, ByteField field) {
  return {name, [field](WizardContext& context, const StoreArgs& args) {
            context.model.Rc5.*field = static_cast<uint8_t>(TypedNumberIn(args.valueText, 0, 255));
          }};
}

}  // namespace

int Rc5TimeoutCode(std::string_view item) {
  if (item == "Disabled") return 0;
  if (item.size() == 4 && item.substr(0, 3) == "TMR" && item[3] >= '0' && item[3] <= '4') return item[3] - '0' + 1;
  return -1;
}

void BuildRc5Page(WizardContext& context, SheetPage& page) {
  const Rc5Settings& rc5 = context.model.Rc5;
  AddHeaderRow(page, "Infrared remote decoder/transmitter", "Infrared remote decoder/transmitter (RC5 protocol)", kPage);
  AddRow(page, "RC5 RX port", rc5.Rx_port, "", "porte07");
  AddRow(page, "RC5 TX port", rc5.Tx_port, "", "porte07");
  AddRow(page, "Address Len", std::to_string(rc5.Addr_len), "Address packet bits", "bit18");
  AddRow(page, "Code Len", std::to_string(rc5.Code_len), "Code packet bits", "bit18");
  AddRow(page, "RC5 start Bits", std::to_string(rc5.StartBit), "Number of start bits", "bit12");
  AddRow(page, "RC5 frequency", rc5.Freq, "Code frequency", kTextEditor);
  AddRow(page, "Carrier frequency", rc5.Carrier, "Tx Carrier frequency", kTextEditor);
  AddRow(page, "RC5 TimeOut", TimeoutText(context, rc5.TimeOut), "Rx Time out = 2x(Address Len+Code Len)bits time",
         kTimeoutList);
  AddRow(page, "Enabled", TruthText(rc5.Enabled), "RC5 codec Enabled", "abidisabi");
}

std::vector<StoreRule> Rc5PageRules() {
  return {
      TextRowRule("RC5 RX port", &Rc5Settings::Rx_port),
      TextRowRule("RC5 TX port", &Rc5Settings::Tx_port),
      ByteRule("Address Len", &Rc5Settings::Addr_len),
      ByteRule("Code Len", &Rc5Settings::Code_len),
      ByteRule("RC5 start Bits", &Rc5Settings::StartBit),
      TextRowRule("RC5 frequency", &Rc5Settings::Freq),
      TextRowRule("Carrier frequency", &Rc5Settings::Carrier),
      {"RC5 TimeOut", StoreTimeout},
  };
}

}  // namespace veldrano::sheet
