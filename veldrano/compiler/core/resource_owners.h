#pragma once
// What statements and pages take of the chip: timers, interrupt flags,
// modules, a bus's pins. Each statement row and each page declares its
// claims; the owners' check reads them, and a second owner is refused at its
// line with a message that names both.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrano::compiler {

struct Compiler;

// What a statement or a page takes of the chip.
enum class ResourceKind : unsigned char {
  TimerCount,     // a timer's count and prescaler; unit: the timer
  Flag,           // an interrupt flag, by any of its names
  Ccp,            // a CCP module; unit: the module
  UsartReceiver,  // the USART's receiver, the module's or the software line's
  UsartSender,    // the USART module's transmitter
  Eeprom,         // the data EEPROM
  Adc,            // the A/D converter
  TablePointer,   // the 18 series' table read
  BusPins,        // the pins of a software bus; unit: the bus (BusOfPins)
  OneWireTalk,    // the 1-Wire devices' exchange: a reset and the slots after it
  Lcd,            // the character LCD: its cursor, its display and the half byte it waits for
  Motor,          // a stepper motor's phase; unit: the motor
  Rc5Frame,       // the RC5 codec's frame registers: the address, command and bits of a frame
  Keypad,         // the keypad's lines, which a scan drives one by one
  Glcd,           // the graphic LCD: its position and the bytes of a drawing
};

struct Resource {
  ResourceKind kind;
  int unit = 0;
  std::string flag = {};  // a Flag's name as written
};

// How an owner holds a resource. Many may share one; a resource that one
// takes (changes for itself: reloads a timer, reads a receiver) no other
// owner may use, but the lines of its own handler may; one that it keeps
// (ON TIMER's timer, which it reloads with its own count and prescaler) not
// even those; a flag has one handler. An owner that only reads it (a
// timer's count as a seed) goes beside any other. One that uses it for one
// side (the received byte, the 1-Wire exchange) goes beside the lines of
// its side, the main program or one handler, and no other side's.
enum class Claim : unsigned char { Reads, Shares, Takes, Keeps, Handles, Side };

struct ResourceClaim {
  Resource resource;
  Claim claim = Claim::Shares;
};

// A bit that a statement's library code writes besides its operands: a
// result it leaves for the program to read (I2C_Error), which an interrupt
// routine gives back to the code it interrupts, or the library's own state
// (a counter's last level), which stays as the code that ran last leaves it.
enum class BitRole : unsigned char { Result, State };

struct LibraryBit {
  std::string name;
  BitRole role = BitRole::Result;
};

// The fixed claims of a row or a page.
ResourceClaim Reads(ResourceKind kind, int unit = 0);
ResourceClaim Shares(ResourceKind kind, int unit = 0);
ResourceClaim Takes(ResourceKind kind, int unit = 0);
ResourceClaim Keeps(ResourceKind kind, int unit = 0);
ResourceClaim OneSide(ResourceKind kind, int unit = 0);
ResourceClaim HandlesFlag(std::string flag);
ResourceClaim TakesFlag(std::string flag);

// One owner: its name as messages give it ("ON TIMER", "SLEEP", "SUB RCIF",
// "RC5IN"), the line that declares it (-1 for a page), what it claims, for a
// SUB the flag as the line writes it, and the handler it runs in: a line
// inside a SUB runs for that SUB and may use what the SUB takes.
struct ResourceOwner {
  std::string name;
  long line = -1;
  std::vector<ResourceClaim> claims = {};
  std::string subFlag = {};
  std::string runsFor = {};  // empty: for itself
};

// The first claim of `second` that `first` makes impossible: a flag with two
// handlers, or a resource one of them takes and the other also uses for
// another owner; nullptr when the two go together.
const ResourceClaim* ConflictOf(Compiler& c, const ResourceOwner& first, const ResourceOwner& second);

// Whether two claims name one resource: one flag under any of its names.
bool SameResource(Compiler& c, const Resource& a, const Resource& b);

// The resources two statement lines of different sides (the main program,
// or a handler) both share: a statement there holds interrupts over its
// moves of it, so that the other side's runs between them no more.
std::vector<Resource> SharedAcrossSides(Compiler& c, const ResourceOwner& first, const ResourceOwner& second);

// The refusal of a second owner, posted at its line: text 77 after the second
// owner; the first owner's name after it when the two are named apart.
std::string SecondOwnerText(const ResourceOwner& first, const ResourceOwner& second);

// The pins that the pages' software lines take: the serial line's, the
// 1-Wire bus's and the I2C master's. A pin may have two owners; then a
// routine that drives it takes its direction and gives it back.
enum class PinOwnerKind { UsartSend, UsartReceive, OneWire, I2cClock, I2cData };

// The software buses whose pins a page sets.
enum class SoftBus { Usart, OneWire, I2c };
SoftBus BusOf(PinOwnerKind kind);

// One owner of a pin: the port as the settings name it, in upper case
// ("PORTB", "GPIO"), and the bit.
struct PinOwner {
  PinOwnerKind kind;
  std::string port;
  int bit = 0;
};

// The pins of the pages in use, from the settings.
std::vector<PinOwner> BusPinOwners(Compiler& c);

// The pin that `kind` takes when another owner takes it too; nullopt when
// it has none, or `kind` takes no pin.
std::optional<PinOwner> SharedPin(Compiler& c, PinOwnerKind kind);

}  // namespace veldrano::compiler
