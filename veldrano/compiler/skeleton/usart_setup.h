#pragma once
// Start-up code of the hardware USART: pin directions, digital mode of an
// analog pin, baud-rate generator, TXSTA and RCSTA.
#include <cstdint>
#include <optional>
#include <string>

#include "veldrano/project/model/project_model.h"

namespace veldrano::compiler {

struct Compiler;

// The baud-rate generator value for a rate: each divider (16, 64) is tried on
// its own, the one with the smaller error wins (a tie goes to 64).
struct UsartBaudPlan {
  int value = 0;         // SPBRG
  int highSpeed = 0;     // BRGH: 1 = divider 16, 0 = divider 64
  bool outOfRange = false;  // both unrounded dividers above 255
  double errorPercent = 0;  // of the chosen divider
};
// nullopt when no divider gives the rate (above Fosc / 16, or no number).
std::optional<UsartBaudPlan> PlanUsartBaud(double fosc, double baud);

// The plan of the project's rate; nullopt when the generator cannot load it
// (no divider gives it, or both are above 255): the project's check refuses it.
std::optional<UsartBaudPlan> UsartBaudOf(const ProjectModel& m);

// A pin of the USART as the start-up code sets it.
struct UsartPinPlan {
  bool functionPin = false;         // the pin of the device's "u1tx"/"u1rx" function
  std::string tris;                 // its direction bit: "TRISC,6"
  std::optional<int> analogChannel; // a function's pin that is also an analog input
};
struct UsartSetupPlan {
  UsartBaudPlan baud;
  UsartPinPlan tx, rx;
};
// What the start-up code of the hardware USART writes; nullopt when it cannot
// be built (no rate, a pin text too short, an analog pin name without a
// channel number): the project's check refuses it with text 18.
std::optional<UsartSetupPlan> UsartSetupOf(Compiler& c);
// Takes the plan; writes nothing for a refused one.
void EmitUsartSetup(Compiler& c);
// The analog channel of the pin at FoundRegister into FoundRegister.Bit: true
// when one of its functions is an "AN"/"ANS" name; false when none is. A name
// without a channel number throws StatementFailure.
bool FindAnalogPinBit(Compiler& c);

}  // namespace veldrano::compiler
