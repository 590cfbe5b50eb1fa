#pragma once
// The port-change interrupt: its flag and the port its handler reads, and the
// pin selections IOC0 to IOC7 that the Interrupt window lists beside it. A
// pin selection has no flag of its own: it lets its pin raise the
// port-change flag, and the handler is the one of that flag.
#include <string>
#include <string_view>

namespace veldrano::compiler {

struct Compiler;

// The port that a port-change flag watches (RBIF: PORTB, GPIF: GPIO);
// empty for any other name. Upper-case names.
std::string_view PortOfChangeFlag(std::string_view upperFlag);

// The device's port-change flag, in the order of the table; empty when it has none.
std::string PortChangeFlag(Compiler& c);

// Whether a name is a pin selection of the port-change interrupt: "IOC" and
// one digit, any case.
bool IsChangePinSelection(std::string_view name);

// The flag that a ticked entry of the Interrupt window raises: the
// port-change flag for a pin selection, else the entry's own flag.
std::string RaisedFlag(Compiler& c, const std::string& entry);

}  // namespace veldrano::compiler
