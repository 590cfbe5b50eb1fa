#include "veldrano/sheet/pages/usart_page.h"

#include <optional>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/skeleton/usart_setup.h"
#include "veldrano/sheet/lists/choice_dispatch.h"

namespace veldrano::sheet {

namespace {

constexpr int kPage = kUsartPageNumber;
constexpr double kUnreachable = 100;
constexpr int kShownDecimals = 2;  // the page's other figures show no more

}  // namespace

double BaudErrorPercent(const ProjectModel& model, long baud) {
  // The same plan as the start-up code's, so the page and the program agree.
  const std::optional<compiler::UsartBaudPlan> plan =
      compiler::PlanUsartBaud(vb::Val(model.OscillatorHz), static_cast<double>(baud));
  if (!plan || plan->outOfRange) return kUnreachable;
  return vb::Round(plan->errorPercent, kShownDecimals);
}

void BuildUsartPage(WizardContext& context, SheetPage& page) {
  const Rs232Settings& rs = context.model.Rs232Settings;
  const DeviceQuery& device = context.device;
  AddHeaderRow(page, "RS-232 1 Start bit 8 Data bit 1 Stop bit", "", kPage);
  if (!device.HasBit("u1tx"))
    AddSheetRow(page, "Tx pin", rs.Cob2, "Pin di trasmissione da configurare output", "porte07", kPage);
  if (!device.HasBit("u1rx"))
    AddSheetRow(page, "Rx pin", rs.Cob1, "Pin di ricezione da configurare input", "porte07", kPage);
  AddSheetRow(page, "Baud rate", rs.Cob3, "Velocit\xE0 byte/sec.", "boud232", kPage);
  AddSheetRow(page, "Enabled", TruthText(rs.Cek232), "Peripheral enable", "abidisabi", kPage);
  if (device.HasRegister("rcsta") || device.HasRegister("rcsta1")) {
    const long baud = static_cast<long>(vb::RoundHalfEven(vb::Val(rs.Cob3)));
    AddSheetRow(page, kBaudErrorRow, DecimalText(BaudErrorPercent(context.model, baud)), "Errore percentuale", "", kPage,
                kReadOnlyColour, kReadOnlyColour);
  }
}

std::vector<StoreRule> UsartPageRules() {
  return {
      {"Tx pin", [](WizardContext& context, const StoreArgs& args) { context.model.Rs232Settings.Cob2 = args.valueText; }},
      {"Rx pin", [](WizardContext& context, const StoreArgs& args) { context.model.Rs232Settings.Cob1 = args.valueText; }},
      {"Baud rate",
       [](WizardContext& context, const StoreArgs& args) { context.model.Rs232Settings.Cob3 = args.valueText; }},
  };
}

}  // namespace veldrano::sheet
