/*
 * Gathers what the setting pages claim of the chip, finding each flag by the first of its
 * alternative names that the device has. PageOwners builds the list afresh from the settings on
 * each call, and PageOwnsFlag searches that list.
 */
#include "veldrano/compiler/plans/page_resources.h"

#include <array>
#include <string_view>

#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/register_init_values.h"

namespace veldrano::compiler {
namespace {

// The names a device may give each timer's overflow flag, the first it has.
constexpr std::array<std::array<std::string_view, 3>, 5> kTimerFlags = {{
    {"TMR0IF", "T0IF", "TMRIF"},
    {"TMR1IF", "T1IF", ""},
    {"TMR2IF", "T2IF", ""},
    {"TMR3IF", "T3IF", ""},
    {"TMR4IF", "T4IF", ""},
}};
constexpr std::array<std::string_view, 2> kPortChangeFlags = {"RBIF", "GPIF"};

template <std::size_t n>
std::string FirstBit(Compiler& c, const std::array<std::string_view, n>& names) {
  // Empty names only pad the shorter rows of kTimerFlags, so they are skipped.
  for (std::string_view name : names)
    if (!name.empty() && HasBit(c, name)) return std::string(name);
  return {};
}

// The page of a software bus, as messages name it.
constexpr std::array<std::string_view, 3> kBusPages = {"USART", "OWIN", "I2C"};

}  // namespace

std::string TimerFlag(Compiler& c, int timer) {
  if (timer < 0 || timer >= static_cast<int>(kTimerFlags.size())) return {};
  return FirstBit(c, kTimerFlags[static_cast<std::size_t>(timer)]);
}

std::vector<ResourceOwner> PageOwners(Compiler& c) {
  const ProjectModel& m = c.model;
  std::vector<ResourceOwner> owners;
  bool anyCounter = false;
  // However many counters are on, they share one port-change flag and so get a single COUNT owner.
  for (const CounterConfig& counter : m.CounterSettings) anyCounter = anyCounter || counter.ENABLE == 1;
  if (anyCounter) {
    const std::string flag = FirstBit(c, kPortChangeFlags);
    if (!flag.empty()) owners.push_back({"COUNT", -1, {HandlesFlag(flag)}});
  }
  // RC5IN watches the time-out timer's flag to give up.
  if (m.Rc5.Enabled && m.Rc5.TimeOut > 0) {
    // The setting is one above the timer's number: 3 means timer 2, whose flag is TMR2IF or else
    // T2IF.
    const int timer = m.Rc5.TimeOut - 1;
    const std::string flag = TimerFlag(c, timer);
    // Without a flag the timer's count is not claimed either.
    if (!flag.empty()) owners.push_back({"RC5IN", -1, {TakesFlag(flag), Takes(ResourceKind::TimerCount, timer)}});
  }
  for (const PinOwner& pin : BusPinOwners(c)) {
    // The bus number indexes kBusPages, so that table must keep the order of the values BusOf
    // returns.
    const int bus = static_cast<int>(BusOf(pin.kind));
    owners.push_back({std::string(kBusPages[static_cast<std::size_t>(bus)]), -1, {Shares(ResourceKind::BusPins, bus)}});
  }
  return owners;
}

bool PageOwnsFlag(Compiler& c, const std::string& flag) {
  const Resource wanted{ResourceKind::Flag, 0, flag};
  for (const ResourceOwner& owner : PageOwners(c))
    for (const ResourceClaim& claim : owner.claims)
      if (SameResource(c, claim.resource, wanted)) return true;
  return false;
}

}  // namespace veldrano::compiler
