#include "veldrano/ui/main/programmer_menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "veldrano/ui/main/programmer_runner.h"

namespace veldrano::ui {

namespace {

struct CheckItem {
  const char* name;
  const char* caption;
  bool ProgrammerChoices::*choice;
};

constexpr CheckItem kProgramRegions[] = {
    {"p_memory", "Program memory", &ProgrammerChoices::programMemory},
    {"p_eeprom", "EEPROM", &ProgrammerChoices::programEeprom},
    {"p_idmemory", "ID memory", &ProgrammerChoices::programIdMemory},
    {"p_configuration", "Configuration memory", &ProgrammerChoices::programConfiguration},
};
constexpr CheckItem kVerifyRegions[] = {
    {"v_program", "Program memory", &ProgrammerChoices::verifyProgram},
    {"v_eeprom", "EEPROM", &ProgrammerChoices::verifyEeprom},
    {"v_idmemory", "ID memory", &ProgrammerChoices::verifyIdMemory},
    {"v_configuration", "Configuration memory", &ProgrammerChoices::verifyConfiguration},
};

struct CommandItem {
  const char* name;
  const char* caption;
  int16_t mode;
};

constexpr CommandItem kCommands[] = {
    {"program", "Program Device", kProgramDevice},
    {"blank", "&Check Blank", kBlankCheck},
    {"erase1", "Erase Flash Device", kEraseDevice},
    {"verify", "Verify Device", kVerifyDevice},
};

QAction* AddCheck(QMenu& menu, const CheckItem& item, ProgrammerRunner& runner) {
  QAction* action = menu.addAction(item.caption);
  action->setObjectName(item.name);
  action->setCheckable(true);
  action->setChecked(runner.choices.*item.choice);
  auto member = item.choice;
  QObject::connect(action, &QAction::toggled, &menu, [&runner, member](bool on) { runner.choices.*member = on; });
  return action;
}

}  // namespace

QMenu* AddProgrammerMenu(QMenuBar& bar, QAction* before, ProgrammerRunner& runner) {
  auto* menu = new QMenu("&BRENIK2", &bar);
  menu->setObjectName("brenik2");
  bar.insertMenu(before, menu);

  QMenu* setup = menu->addMenu("Setup");
  setup->setObjectName("setup");
  QMenu* program = setup->addMenu("Program Device");
  program->setObjectName("p_program");
  for (const CheckItem& item : kProgramRegions) AddCheck(*program, item, runner);
  QMenu* verify = setup->addMenu("Verify Device");
  verify->setObjectName("v_verify");
  for (const CheckItem& item : kVerifyRegions) AddCheck(*verify, item, runner);
  AddCheck(*setup, {"checksum", "Display Hex File Checksum", &ProgrammerChoices::checksum}, runner);

  for (const CommandItem& item : kCommands) {
    QAction* action = menu->addAction(item.caption);
    action->setObjectName(item.name);
    const int16_t mode = item.mode;
    QObject::connect(action, &QAction::triggered, menu, [&runner, mode] { runner.Run(mode); });
  }
  // Nothing shows or enables this switch.
  QAction* power = AddCheck(*menu, {"expower", "Externally power target", &ProgrammerChoices::externalPower}, runner);
  power->setVisible(false);
  power->setEnabled(false);
  return menu;
}

}  // namespace veldrano::ui
