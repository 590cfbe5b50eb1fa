#pragma once
// The owners' table: the interrupt flags and timers that a page or a
// statement takes for itself, besides a SUB of the flag's name. One flag or
// timer has one owner; the checks read this table, and a second owner is
// refused at its line with a message that names both.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrano::compiler {

struct Compiler;

// What takes a resource: as the refusal names it.
enum class OwnerKind {
  Counters,    // the COUNT page: the port-change interrupt
  OnTimer,     // ON TIMER: timer 0 and its flag
  Rc5TimeOut,  // the RC5 page's time-out: its timer's flag
  Sub,         // SUB name: the flag of that name
  CcpTimer,    // a CCP statement that starts its module's timer
};

// A rule of the table: who takes which flag, under the names a device may
// give it (the first the device has).
struct OwnerRule {
  OwnerKind kind;
  std::string_view owner;  // as messages name it
  int timer;               // the RC5 time-out's timer number; -1 for the rest
  std::array<std::string_view, 3> flags;
};

inline constexpr std::array<OwnerRule, 9> kOwnerRules = {{
    {OwnerKind::Counters, "COUNT", -1, {"RBIF", "GPIF", ""}},
    {OwnerKind::OnTimer, "ON TIMER", -1, {"TMR0IF", "T0IF", "TMRIF"}},
    {OwnerKind::Rc5TimeOut, "RC5IN", 0, {"TMR0IF", "T0IF", "TMRIF"}},
    {OwnerKind::Rc5TimeOut, "RC5IN", 1, {"TMR1IF", "T1IF", ""}},
    {OwnerKind::Rc5TimeOut, "RC5IN", 2, {"TMR2IF", "T2IF", ""}},
    {OwnerKind::Rc5TimeOut, "RC5IN", 3, {"TMR3IF", "T3IF", ""}},
    {OwnerKind::Rc5TimeOut, "RC5IN", 4, {"TMR4IF", "T4IF", ""}},
    {OwnerKind::Sub, "SUB", -1, {"", "", ""}},
    {OwnerKind::CcpTimer, "", -1, {"", "", ""}},
}};

// One owner of a flag: who, the flag as the device or the SUB names it, the
// line that took it (-1 for a page), and the statement as written for a CCP
// statement.
struct ResourceOwner {
  OwnerKind kind;
  std::string flag;
  long line = -1;
  std::string statement;
};

// The owner as a message names it: "COUNT", "ON TIMER", "RC5IN", "SUB name",
// the CCP statement's word.
std::string OwnerName(const ResourceOwner& owner);

// The flag of a rule on the device: the first of its names the device has;
// empty when it has none.
std::string RuleFlag(Compiler& c, const OwnerRule& rule);

// The owners that the pages take: the counters' port change while a counter
// is enabled, the RC5 time-out's timer while the page and a time-out are on.
std::vector<ResourceOwner> PageOwners(Compiler& c);

// The page that owns timer n (its flag and its count): the RC5 time-out on
// that timer; nullopt when no page does.
std::optional<ResourceOwner> TimerOwner(Compiler& c, int timer);

// The owner in `owners` of the flag, by any of its names; null when none.
const ResourceOwner* OwnerOf(Compiler& c, const std::vector<ResourceOwner>& owners, const std::string& flag);

// The refusal of a second owner, posted at its line: text 77 after the second
// owner; the first owner's name after it when the two are named apart.
std::string SecondOwnerText(const ResourceOwner& first, const ResourceOwner& second);

// The pins that the pages' software lines take: the serial line's, the
// 1-Wire bus's and the I2C master's. A pin may have two owners; then a
// routine that drives it takes its direction and gives it back.
enum class PinOwnerKind { UsartSend, UsartReceive, OneWire, I2cClock, I2cData };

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
