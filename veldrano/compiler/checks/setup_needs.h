#pragma once
// What a statement needs of the project: a page of settings set up, a CCP
// module in a mode, a bit of the chip. Each statement row names its need;
// the check of the need is one for all statements.
#include <optional>
#include <string>
#include <vector>

#include "veldrano/compiler/checks/checks_common.h"

namespace veldrano::compiler {

enum class SetUpNeed {
  None,
  Lcd,
  Glcd,
  Usart,
  Mssp,
  OneWire,
  Rc5,
  Keypad,
  Codec,
  SerialDisplay,
  Matrix,
  Motor,
  Hid,
  Ccp,  // the module of token 1 in the mode of the keyword: capture, compare or PWM
  VoltageReference,
  VoltageReferenceOutput,
  DataEeprom,  // the chip's data EEPROM
};

// Checks the statement's need, posting its errors at the statement's line.
// False when the statement's own check must not run (the page is off).
bool CheckSetUpNeed(StatementCheck& k, SetUpNeed need);

// A page of settings that names pins, and whether the project uses it.
struct SetUpPage {
  std::string name;  // as the errors name it
  SetUpNeed need = SetUpNeed::None;
  bool setUp = false;
  std::vector<std::string> pins;
  bool everyPinNeeded = false;  // a pin left empty is refused ("none" marks one not used)
};
std::vector<SetUpPage> SetUpPages(Compiler& c);

// The port that a page's pin names and the chip lacks ("PORTC"); nullopt
// when every pin is on a port of the chip or names none.
std::optional<std::string> LackedPort(SymbolLookupContext& lookup, const SetUpPage& page);

// The port that the first page of `need` names and the chip lacks.
std::optional<std::string> LackedPortOf(Compiler& c, SetUpNeed need);

// The error for a page on a port the chip lacks.
std::string LackedPortText(const SetUpPage& page, const std::string& port, const std::string& device);

// The error for a page with a pin left empty.
std::string EmptyPinText(const std::string& page);

// The error of a software I2C master (a chip without SSPCON2) whose pins
// cannot be used: a pin text left empty, one that names no pin, both lines
// on one pin in an I2C mode, a pin without a direction bit, or one the chip
// has not or cannot drive (an input-only pin); nullopt when
// both pins can be driven or when a port they name is one the chip lacks
// (that is the page's own error).
std::optional<std::string> SoftI2cPinsFault(Compiler& c);

// Each page that is set up on a port the chip lacks, or with a pin it needs
// left empty: one error, before the statements are compiled.
void CheckSetUpPorts(Compiler& c);

}  // namespace veldrano::compiler
