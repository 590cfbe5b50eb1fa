#include "veldrano/sheet/pages/matrix_page.h"

#include "veldrano/sheet/pages/row_rules.h"
#include "veldrano/sheet/pages/typed_number.h"
#include "veldrano/sheet/wizard_context.h"

namespace veldrano::sheet {

namespace {

constexpr int kPage = kMatrixPageNumber;

struct PinRow {
  const char* name;
  const char* description;
  std::string MatrixSettings::*field;
};

const PinRow kPinRows[] = {
    {"Pin RD", "Active low, will enable a processor to read all registers in the display.", &MatrixSettings::Rd},
    {"Pin CE1", "1\xB0 Chip enable (active high) = CE0 2\xB0 Chip enable (active low)", &MatrixSettings::Ce1},
    {"Pin A2", "Address input (MSB)", &MatrixSettings::A2},
    {"Pin A1", "Address input", &MatrixSettings::A1},
    {"Pin A0", "Address input (LSB)", &MatrixSettings::A0},
    {"Pin WR", "Write", &MatrixSettings::Wr},
};

}  // namespace

void BuildMatrixPage(WizardContext& context, SheetPage& page) {
  const MatrixSettings& matrix = context.model.Matrix;
  AddHeaderRow(page, "4-Character 5 x 7 Dot Matrix",
               "Alphanumeric Programmable Display with Built-in CMOS Control Functions", kPage);
  for (const PinRow& row : kPinRows) AddSheetRow(page, row.name, matrix.*row.field, row.description, "porte07", kPage);
  AddSheetRow(page, "Quantity of Chip", std::to_string(matrix.Qta), "Quantity of Chip", "bit12", kPage);
  AddSheetRow(page, "Data Bus", matrix.Bus, "Data Bus", "porte7", kPage);
  AddSheetRow(page, "Enabled", TruthText(matrix.Enable), "Enabled Dot Matrix LED", "abidisabi", kPage);
}

std::vector<StoreRule> MatrixPageRules() {
  std::vector<StoreRule> rules;
  for (const PinRow& row : kPinRows)
    rules.push_back(TextRule(row.name, [&row](ProjectModel& m) -> std::string& { return m.Matrix.*row.field; }));
  rules.push_back(TextRule("Data Bus", [](ProjectModel& m) -> std::string& { return m.Matrix.Bus; }));
  rules.push_back({"Quantity of Chip", [](WizardContext& context, const StoreArgs& args) {
                     context.model.Matrix.Qta = static_cast<uint8_t>(TypedNumberIn(args.valueText, 0, 255));
                   }});
  return rules;
}

}  // namespace veldrano::sheet
