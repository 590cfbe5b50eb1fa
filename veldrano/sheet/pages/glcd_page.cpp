#include "veldrano/sheet/pages/glcd_page.h"

#include <string>

#include "veldrano/compiler/glcd_fonts/builtin_fonts.h"
#include "veldrano/sheet/editors/choice_editor.h"
#include "veldrano/sheet/pages/row_rules.h"
#include "veldrano/sheet/wizard_context.h"

namespace veldrano::sheet {

namespace {

constexpr int kPage = kGlcdPageNumber;
// Two controllers' eight data lines and six control lines.
constexpr int kPinsNeeded = 14;

struct PinRow {
  const char* name;
  const char* description;
  const char* list;
  std::string GlcdSettings::*field;
};

const PinRow kPinRows[] = {
    {"Pin D/I", "Data/Instruction", "porte07", &GlcdSettings::Di},
    {"Pin RST", "Reset", "porte07", &GlcdSettings::Reset},
    {"Pin E", "H -> L Enable Signal", "porte07", &GlcdSettings::E},
    {"Pin R/W", "Data Read/Write", "porte07", &GlcdSettings::Rw},
    {"Data Bus line", "Data Bus Line", "porte7", &GlcdSettings::Bus},
    {"Pin CS1", "Chip Select for IC1", "porte07", &GlcdSettings::Cs1},
    {"Pin CS2", "Chip Select for IC2", "porte07", &GlcdSettings::Cs2},
};

// The pins of the ports that have two or more.
int UsablePins(const DeviceRecords& device) {
  int pins = 0;
  for (int16_t count : device.PortPinCount)
    if (count > 0) pins += count + 1;
  return pins;
}

}  // namespace

void BuildGlcdPage(WizardContext& context, SheetPage& page) {
  ProjectModel& model = context.model;
  GlcdSettings& glcd = model.GLcd;
  if (UsablePins(model.device) < kPinsNeeded) {
    glcd.Enable = 0;
    AddHeaderRow(page, "Unimplemented", "Unimplemented", kPage);
    return;
  }
  AddHeaderRow(page, "128 x 64 Dots Graphic LCD", "Built-in controller (KS0107 - KS0108 re Equivalent)", kPage);
  for (const PinRow& row : kPinRows) AddSheetRow(page, row.name, glcd.*row.field, row.description, row.list, kPage);
  AddHeaderRow(page, "Font", "", kPage);
  AddSheetRow(page, "Default Font", GlcdFontSummary(model), "Font", "font", kPage);
  const double fontWords = compiler::GlcdFontProgramWords(model);
  const OleColour memoryColour =
      model.device.ProgramMemoryWords > fontWords ? kReadOnlyColour : kFontMemoryWarningColour;
  AddSheetRow(page, "Program memory occupied", GlcdFontMemoryText(model), "", "", kPage, kReadOnlyColour,
              memoryColour);
  AddSheetRow(page, "Check GLCD Busy / Delay", TruthText(glcd.BusyTest),
              "True =  Check GLCD Busy / False = Delay 4 T cycle", "abidisabi", kPage);
  AddSheetRow(page, "Enabled", TruthText(glcd.Enable), "Enabled Graphic LCD", "abidisabi", kPage);
}

std::vector<StoreRule> GlcdPageRules() {
  std::vector<StoreRule> rules;
  for (const PinRow& row : kPinRows)
    rules.push_back(TextRule(row.name, [&row](ProjectModel& m) -> std::string& { return m.GLcd.*row.field; }));
  rules.push_back(
      FlagRule("Check GLCD Busy / Delay", [](ProjectModel& m) -> bool& { return m.GLcd.BusyTest; }));
  return rules;
}

}  // namespace veldrano::sheet
