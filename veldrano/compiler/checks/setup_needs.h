#pragma once
// What a statement needs of the project: a page of settings set up, a CCP
// module in a mode, a bit of the chip. Each statement row names its need;
// the check of the need is one for all statements.
#include <optional>
#include <string>
#include <vector>

#include "veldrano/compiler/checks/checks_common.h"
#include "veldrano/compiler/plans/setup_pages.h"

namespace veldrano::compiler {

// Checks the statement's need, posting its errors at the statement's line.
// False when the statement's own check must not run (the page is off).
bool CheckSetUpNeed(StatementCheck& k, SetUpNeed need);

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
