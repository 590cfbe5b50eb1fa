#pragma once
// The names of an interrupt handler's flag: a SUB names it in any case, and
// some flags have two names (T0IF and TMR0IF). Which handlers the interrupt
// routine calls.
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace veldrano::compiler {

struct Compiler;

// Whether two handler names answer one flag: one name in any case, or two
// names of one bit of the device.
bool SameHandlerFlag(Compiler& c, const std::string& a, const std::string& b);

// Whether a SUB is the USB flag's: its interrupts are enabled for it, ticked or not.
bool IsUsbFlagHandler(const std::string& name);

// Whether a flag is ticked in the Interrupt window, by any of its names or
// by a pin selection of the port change.
bool FlagIsTicked(Compiler& c, const std::string& flag);

// Whether a handler's flag, by any of its names, is ticked with low priority
// in the Interrupt window: its handler is the low routine's. A flag without
// a priority bit (INT0IF) always enters the high vector: its handler is the
// high routine's whatever a settings file marks.
bool FlagIsLowPriority(Compiler& c, const std::string& flag);

// The priority bit of an interrupt flag: its name with the last letter P
// (TMR1IF: TMR1IP). Upper-case names.
std::string FlagPriorityBit(const std::string& flag);

// Whether a SUB of a flag runs: its flag is ticked, or the program written
// once showed a statement's line that may set its enable bit (the program
// may enable the interrupt itself).
bool SubOfFlagRuns(Compiler& c, const std::string& flag);

// The enable bits, as places (address, bit), of the unticked SUBs' flags
// that the lines the program's statements wrote may set: a bit set or
// toggled, its register written whole with a value that may hold it, by
// name or by address, directly or through a file pointer, or its register's
// address loaded into a pointer. A read, a clear and a value that leaves
// the bit clear set nothing. A write the reader cannot place may set any
// of them: `unplaced` takes the source line of the first such statement
// line (-1 for none), and the bits it adds are not in the set.
std::set<std::pair<long, int>> EnableBitsTheProgramSets(Compiler& c, long* unplaced = nullptr);

// The source line whose write the reader could not place, when it alone
// may enable a SUB of the flag (no tick, no placed write); nullopt else.
std::optional<long> UnplacedEnableOf(Compiler& c, const std::string& flag);

// Whether the interrupt routine may call the handler in a slot of
// InterruptTable: one whose interrupt the compiler enables itself (the COUNT
// counters' port change, the USB firmware, ON TIMER, SUB USBIF), or a SUB
// whose flag is ticked in the Interrupt window, by any of its names or by a
// pin selection of the port change. A SUB of an unticked flag is never called.
bool HandlerIsCalled(Compiler& c, std::size_t slot);

// The enable bit of an interrupt flag: its name with the last letter E
// (TMR1IF: TMR1IE, INTF: INTE). Upper-case names.
std::string FlagEnableBit(const std::string& flag);

// The enable bit that the interrupt routine tests with the flag of the
// handler in a slot, when the device has one: the handler runs whenever its
// interrupt is enabled, by the Interrupt window or by the program itself.
// Empty for a handler whose flag has none, and for the handlers whose
// interrupts the compiler enables itself.
std::string ServedEnableBit(Compiler& c, std::size_t slot);

// Whether the interrupt routine tests the flag of a slot's handler: a called
// handler, or a SUB of a flag that has an enable bit.
bool HandlerIsServed(Compiler& c, std::size_t slot);

// Whether a handler that the interrupt routine may call answers a flag.
bool HasCalledHandler(Compiler& c, const std::string& flag);

}  // namespace veldrano::compiler
