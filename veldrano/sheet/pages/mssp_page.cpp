#include "veldrano/sheet/pages/mssp_page.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "veldrano/base/runtime_text.h"
#include "veldrano/sheet/lists/choice_dispatch.h"
#include "veldrano/sheet/pages/row_rules.h"
#include "veldrano/sheet/pages/typed_number.h"
#include "veldrano/sheet/wizard_context.h"

namespace veldrano::sheet {

namespace {

constexpr int kPage = kMsspPageNumber;
constexpr int16_t kI2cMasterMode = 8;

// The serial memory's instruction rows and the code each falls back to.
struct InstructionRow {
  const char* name;
  const char* description;
  uint8_t SspSettings::*field;
  uint8_t standardCode;
};

const InstructionRow kInstructionRows[] = {
    {"WREN", "Write Enable", &SspSettings::WREN, 6},
    {"WRDI", "Write Disable", &SspSettings::WRDI, 4},
    {"RDSR", "Read Status Register", &SspSettings::RDSR, 5},
    {"WRSR", "Write Status Register", &SspSettings::WRSR, 1},
    {"READ", "Read Data from Memory Array", &SspSettings::READ, 3},
    {"WRITE", "Write Data to Memory Array", &SspSettings::WRITE, 2},
};

void AddRow(SheetPage& page, std::string name, std::string value, std::string description, std::string key) {
  AddSheetRow(page, std::move(name), std::move(value), std::move(description), std::move(key), kPage);
}

void AddSpiRows(WizardContext& context, SheetPage& page) {
  const SspSettings& ssp = context.model.SSp;
  AddHeaderRow(page, "SPI Setting", "", kPage);
  AddRow(page, "SPI Bus Modes", ChoiceText(context, ssp.SPImodes, "spibus"), "Standard SPI modes", "spibus");
  AddHeaderRow(page, "Istruction Set for Memory device", "", kPage);
  AddRow(page, "Istruction Set Enable", TruthText(ssp.IstructionEnable), "", "abidisabi");
  for (const InstructionRow& row : kInstructionRows)
    AddRow(page, row.name, std::to_string(ssp.*row.field), row.description, kTextEditor);
  AddRow(page, "Bit Address", ChoiceText(context, ssp.BitAddr, "0816bit"), "", "0816bit");
}

// A list row stores the chosen item's 0-based position.
template <typename Field>
StoreRule SspPositionRule(const char* rowName, Field SspSettings::*field) {
  return {rowName, [field](WizardContext& context, const StoreArgs& args) {
            context.model.SSp.*field = static_cast<Field>(args.listIndex - 1);
          }};
}

}  // namespace

void BuildMsspPage(WizardContext& context, SheetPage& page) {
  SspSettings& ssp = context.model.SSp;
  const DeviceQuery& device = context.device;
  const bool fullModule = device.HasRegister("SSPCON2");
  if (fullModule) {
    AddHeaderRow(page, "MASTER SYNCHRONOUS SERIAL PORT (MSSP) MODULE", "", kPage);
    AddRow(page, "Mode", ChoiceText(context, ssp.SSPmode, "sspmode"), "Mode select bits", "SSPmode");
    AddRow(page, "Enabled", TruthText(ssp.IC2Enable), "Enabled/Disabled peripheral", "abidisabi");
  } else {
    // The lines are driven in software, as an I2C master. Only a module in
    // use takes that mode: showing the page of an unused one changes nothing.
    AddHeaderRow(page, "(MSSP) MODULE  Unimplemented", "", kPage);
    if (ssp.IC2Enable == 1) ssp.SSPmode = kI2cMasterMode;
    AddRow(page, "SDA", ssp.IC2sda, "Pin SDA", "porteio");
    AddRow(page, "SCL", ssp.IC2scl, "Pin SCL", "porteio");
    AddRow(page, "Enabled", ChoiceText(context, ssp.IC2Enable, "abidisabi"), "Enabled/Disabled peripheral",
           "abidisabi");
  }
  AddHeaderRow(page, "I2C Setting", "", kPage);
  AddRow(page, "Address <=", ChoiceText(context, ssp.IC28Bit, "memkbit"), "", "memkbit");
  AddRow(page, "I2C bite rate", ChoiceText(context, ssp.IC2BitRate, "bitrate"),
         "Standard bite rate Fosc/(4*(SSPADD+1)", "bitrate");
  AddRow(page, "Device Code", std::to_string(ssp.IC2devADDR), "", kTextEditor);
  AddRow(page, "Chip Enable", std::to_string(ssp.IC2chipEn), "", kTextEditor);

  const bool sspcon = device.HasRegister("SSPCON");
  const bool sspcon1 = device.HasRegister("SSPCON1");
  if ((sspcon || sspcon1) && fullModule) AddSpiRows(context, page);
  else ssp.IstructionEnable = false;
}

std::vector<StoreRule> MsspPageRules() {
  std::vector<StoreRule> rules = {
      SspPositionRule("Mode", &SspSettings::SSPmode),
      SspPositionRule("Address <=", &SspSettings::IC28Bit),
      SspPositionRule("I2C bite rate", &SspSettings::IC2BitRate),
      SspPositionRule("SPI Bus Modes", &SspSettings::SPImodes),
      SspPositionRule("Bit Address", &SspSettings::BitAddr),
      {"SDA", [](WizardContext& context, const StoreArgs& args) { context.model.SSp.IC2sda = args.valueText; }},
      {"SCL", [](WizardContext& context, const StoreArgs& args) { context.model.SSp.IC2scl = args.valueText; }},
      {"Device Code",
       [](WizardContext& context, const StoreArgs& args) {
         context.model.SSp.IC2devADDR = ClampedInteger(args.valueText);
       }},
      {"Chip Enable",
       [](WizardContext& context, const StoreArgs& args) {
         context.model.SSp.IC2chipEn = ClampedInteger(args.valueText);
       }},
      FlagRule("Istruction Set Enable", [](ProjectModel& m) -> bool& { return m.SSp.IstructionEnable; }),
  };
  for (const InstructionRow& row : kInstructionRows)
    rules.push_back({row.name, [&row](WizardContext& context, const StoreArgs& args) {
                       // A code beyond a byte falls back to the common serial EEPROMs' code.
                       const double typed = TypedNumber(args.valueText);
                       context.model.SSp.*row.field =
                           typed > 255 ? row.standardCode : static_cast<uint8_t>(std::clamp(typed, 0.0, 255.0));
                     }});
  return rules;
}

}  // namespace veldrano::sheet
