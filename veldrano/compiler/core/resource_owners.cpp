#include "veldrano/compiler/core/resource_owners.h"

#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/handler_flags.h"
#include "veldrano/compiler/core/port_pin.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/project/device/register_names.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

// A pin setting, "PORTB,3", with its port in upper case; nullopt for a text
// of any other form.
std::optional<PinOwner> PinOf(Compiler& c, PinOwnerKind kind, const std::string& text) {
  const std::optional<PortPin> pin = ReadPortPin(c, text);
  if (!pin) return std::nullopt;
  return PinOwner{kind, vb::UCase(vb::Trim(pin->port)), pin->bit};
}

bool Holds(Claim claim) { return claim == Claim::Takes || claim == Claim::Keeps || claim == Claim::Handles; }

const std::string& RunsFor(const ResourceOwner& owner) { return owner.runsFor.empty() ? owner.name : owner.runsFor; }

}  // namespace

ResourceClaim Reads(ResourceKind kind, int unit) { return {{kind, unit, {}}, Claim::Reads}; }
ResourceClaim Shares(ResourceKind kind, int unit) { return {{kind, unit, {}}, Claim::Shares}; }
ResourceClaim Takes(ResourceKind kind, int unit) { return {{kind, unit, {}}, Claim::Takes}; }
ResourceClaim Keeps(ResourceKind kind, int unit) { return {{kind, unit, {}}, Claim::Keeps}; }
ResourceClaim OneSide(ResourceKind kind, int unit) { return {{kind, unit, {}}, Claim::Side}; }
ResourceClaim HandlesFlag(std::string flag) { return {{ResourceKind::Flag, 0, std::move(flag)}, Claim::Handles}; }
ResourceClaim TakesFlag(std::string flag) { return {{ResourceKind::Flag, 0, std::move(flag)}, Claim::Takes}; }

bool SameResource(Compiler& c, const Resource& a, const Resource& b) {
  if (a.kind != b.kind) return false;
  if (a.kind == ResourceKind::Flag) return SameHandlerFlag(c, a.flag, b.flag);
  return a.unit == b.unit;
}

const ResourceClaim* ConflictOf(Compiler& c, const ResourceOwner& first, const ResourceOwner& second) {
  for (const ResourceClaim& mine : second.claims)
    for (const ResourceClaim& theirs : first.claims) {
      if (mine.claim == Claim::Reads || theirs.claim == Claim::Reads) continue;
      if (!SameResource(c, mine.resource, theirs.resource)) continue;
      // One side's resource: the main program's lines are one side, each
      // handler's another.
      const bool side = mine.claim == Claim::Side || theirs.claim == Claim::Side;
      if (side && !Holds(mine.claim) && !Holds(theirs.claim)) {
        if (first.runsFor != second.runsFor) return &mine;
        continue;
      }
      const bool twoHandlers = mine.claim == Claim::Handles && theirs.claim == Claim::Handles;
      // A handler's lines may use what it takes, not what it keeps; a
      // statement of the owner's own (TIMER OFF for ON TIMER) is no line of
      // another.
      const bool kept = (mine.claim == Claim::Keeps || theirs.claim == Claim::Keeps) && first.name != second.name;
      if (twoHandlers || ((Holds(mine.claim) || Holds(theirs.claim)) && (kept || RunsFor(first) != RunsFor(second))))
        return &mine;
    }
  return nullptr;
}

std::vector<Resource> SharedAcrossSides(Compiler& c, const ResourceOwner& first, const ResourceOwner& second) {
  std::vector<Resource> shared;
  if (first.line < 0 || second.line < 0 || first.runsFor == second.runsFor) return shared;
  for (const ResourceClaim& mine : second.claims)
    for (const ResourceClaim& theirs : first.claims)
      if (mine.claim == Claim::Shares && theirs.claim == Claim::Shares &&
          SameResource(c, mine.resource, theirs.resource))
        shared.push_back(mine.resource);
  return shared;
}

std::string SecondOwnerText(const ResourceOwner& first, const ResourceOwner& second) {
  if (!first.subFlag.empty() && !second.subFlag.empty()) return second.subFlag + LoadText(77);
  // Two owners of one name (two ON TIMER lines): the name once.
  if (first.name == second.name) return second.name + LoadText(77);
  return second.name + LoadText(77) + " - " + first.name;
}

SoftBus BusOf(PinOwnerKind kind) {
  switch (kind) {
    case PinOwnerKind::UsartSend:
    case PinOwnerKind::UsartReceive:
      return SoftBus::Usart;
    case PinOwnerKind::OneWire:
      return SoftBus::OneWire;
    default:
      return SoftBus::I2c;
  }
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
  // module, found in the device's names.
  const bool masterModule = NamesRegister(c.model.device, "SSPCON2");
  if (m.SSp.IC2Enable == 1 && m.SSp.SSPmode > 5 && !masterModule) {
    texts.emplace_back(PinOwnerKind::I2cClock, m.SSp.IC2scl);
    texts.emplace_back(PinOwnerKind::I2cData, m.SSp.IC2sda);
  }
  std::vector<PinOwner> owners;
  for (const auto& [kind, text] : texts)
    if (const std::optional<PinOwner> pin = PinOf(c, kind, text)) owners.push_back(*pin);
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
