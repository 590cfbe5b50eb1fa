#include "veldrano/compiler/core/resource_owners.h"

#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/handler_flags.h"
#include "veldrano/compiler/core/port_pin.h"
#include "veldrano/compiler/core/register_init_values.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/project/device/symbol_lookup.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

// The flag of the rule for `kind` on `timer`; empty when the table holds no
// such rule (a time-out on a timer the page does not offer owns nothing).
std::string FlagOf(Compiler& c, OwnerKind kind, int timer = -1) {
  for (const OwnerRule& rule : kOwnerRules)
    if (rule.kind == kind && rule.timer == timer) return RuleFlag(c, rule);
  return {};
}

// A pin setting, "PORTB,3", with its port in upper case; nullopt for a text
// of any other form.
std::optional<PinOwner> PinOf(Compiler& c, PinOwnerKind kind, const std::string& text) {
  const std::optional<PortPin> pin = ReadPortPin(c, text);
  if (!pin) return std::nullopt;
  return PinOwner{kind, vb::UCase(vb::Trim(pin->port)), pin->bit};
}

}  // namespace

std::string OwnerName(const ResourceOwner& owner) {
  if (owner.kind == OwnerKind::Sub) return "SUB " + owner.flag;
  if (owner.kind == OwnerKind::CcpTimer) return owner.statement;
  for (const OwnerRule& rule : kOwnerRules)
    if (rule.kind == owner.kind) return std::string(rule.owner);
  return owner.flag;
}

std::string RuleFlag(Compiler& c, const OwnerRule& rule) {
  SymbolLookupContext lookup = c.Lookup();
  for (std::string_view name : rule.flags)
    if (!name.empty() && FindBitSymbol(lookup, std::string(name), "")) return std::string(name);
  return {};
}

std::vector<ResourceOwner> PageOwners(Compiler& c) {
  const ProjectModel& m = c.model;
  std::vector<ResourceOwner> owners;
  bool anyCounter = false;
  for (const CounterConfig& counter : m.CounterSettings) anyCounter = anyCounter || counter.ENABLE == 1;
  if (anyCounter) {
    const std::string flag = FlagOf(c, OwnerKind::Counters);
    if (!flag.empty()) owners.push_back({OwnerKind::Counters, flag});
  }
  if (m.Rc5.Enabled && m.Rc5.TimeOut > 0) {
    const std::string flag = FlagOf(c, OwnerKind::Rc5TimeOut, m.Rc5.TimeOut - 1);
    if (!flag.empty()) owners.push_back({OwnerKind::Rc5TimeOut, flag});
  }
  return owners;
}

std::optional<ResourceOwner> TimerOwner(Compiler& c, int timer) {
  const std::string flag = FlagOf(c, OwnerKind::Rc5TimeOut, timer);
  if (flag.empty()) return std::nullopt;
  for (const ResourceOwner& owner : PageOwners(c))
    if (owner.kind == OwnerKind::Rc5TimeOut && owner.flag == flag) return owner;
  return std::nullopt;
}

const ResourceOwner* OwnerOf(Compiler& c, const std::vector<ResourceOwner>& owners, const std::string& flag) {
  for (const ResourceOwner& owner : owners)
    if (SameHandlerFlag(c, owner.flag, flag)) return &owner;
  return nullptr;
}

std::string SecondOwnerText(const ResourceOwner& first, const ResourceOwner& second) {
  if (first.kind == OwnerKind::Sub && second.kind == OwnerKind::Sub) return second.flag + LoadText(77);
  // Two owners of one name (two ON TIMER lines): the name once.
  if (OwnerName(first) == OwnerName(second)) return OwnerName(second) + LoadText(77);
  return OwnerName(second) + LoadText(77) + " - " + OwnerName(first);
}

std::vector<PinOwner> BusPinOwners(Compiler& c) {
  const ProjectModel& m = c.model;
  std::vector<std::pair<PinOwnerKind, std::string>> texts;
  // The software USART's routines run where the chip has no module.
  if (m.Rs232Settings.Cek232 && !m.device.Features.HasUsart) {
    texts.emplace_back(PinOwnerKind::UsartSend, m.Rs232Settings.Cob2);
    texts.emplace_back(PinOwnerKind::UsartReceive, m.Rs232Settings.Cob1);
  }
  if (m.OWire.Enable) texts.emplace_back(PinOwnerKind::OneWire, m.OWire.DQpin);
  // The software I2C master: an I2C mode on a chip without the master
  // module. The look-ups leave the found register as it was.
  const auto found = c.model.device.FoundRegister;
  const bool masterModule = HasRegister(c, "SSPCON2");
  if (m.SSp.IC2Enable == 1 && m.SSp.SSPmode > 5 && !masterModule) {
    texts.emplace_back(PinOwnerKind::I2cClock, m.SSp.IC2scl);
    texts.emplace_back(PinOwnerKind::I2cData, m.SSp.IC2sda);
  }
  std::vector<PinOwner> owners;
  for (const auto& [kind, text] : texts)
    if (const std::optional<PinOwner> pin = PinOf(c, kind, text)) owners.push_back(*pin);
  c.model.device.FoundRegister = found;
  return owners;
}

std::optional<PinOwner> SharedPin(Compiler& c, PinOwnerKind kind) {
  const std::vector<PinOwner> owners = BusPinOwners(c);
  for (const PinOwner& mine : owners) {
    if (mine.kind != kind) continue;
    for (const PinOwner& other : owners)
      if (other.kind != kind && other.port == mine.port && other.bit == mine.bit) return mine;
  }
  return std::nullopt;
}

}  // namespace veldrano::compiler
