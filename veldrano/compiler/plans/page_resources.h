#pragma once
// What the pages of the sheet take of the chip: the counters' port-change
// interrupt, the RC5 time-out's timer and flag, the software buses' pins.
#include <string>
#include <vector>

#include "veldrano/compiler/core/resource_owners.h"

namespace veldrano::compiler {

struct Compiler;

// The owners that the pages declare, from the settings: COUNT while a
// counter is on, RC5IN while the page and a time-out are on, and the pins
// of each software bus in use.
std::vector<ResourceOwner> PageOwners(Compiler& c);

// Whether a page owns the flag, by any of its names.
bool PageOwnsFlag(Compiler& c, const std::string& flag);

// The overflow flag of timer n as the device names it; empty when it has none.
std::string TimerFlag(Compiler& c, int timer);

}  // namespace veldrano::compiler
