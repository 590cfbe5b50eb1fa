#include "veldrano/compiler/checks/owners_check.h"

#include <algorithm>

#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/asm_words.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/handler_flags.h"
#include "veldrano/compiler/plans/page_resources.h"

namespace veldrano::compiler {
namespace {

bool IsHandler(const ResourceOwner& owner) {
  for (const ResourceClaim& claim : owner.claims)
    if (claim.claim == Claim::Handles) return true;
  return false;
}

// A resource as a key: its kind and unit, or a flag by its name.
std::string KeyOf(const Resource& r) {
  return std::to_string(static_cast<int>(r.kind)) + ":" + (r.kind == ResourceKind::Flag ? r.flag : std::to_string(r.unit));
}

// Why a SUB of the pair runs when only a line whose write the reader could
// not place may enable it: that line, as written.
std::string UnplacedCause(Compiler& c, const ResourceOwner& first, const ResourceOwner& second,
                          const ResourceClaim& claim) {
  if (claim.claim == Claim::Handles) return {};
  for (const ResourceOwner* owner : {&first, &second}) {
    if (owner->subFlag.empty()) continue;
    const std::optional<long> line = UnplacedEnableOf(c, owner->subFlag);
    if (!line) continue;
    return " (line " + std::to_string(*line) + " may enable " + owner->name + ": " +
           std::string(TrimBlanks(c.SourceLine(*line))) + ")";
  }
  return {};
}

}  // namespace

OwnersCheck::OwnersCheck(Compiler& c) : c_(c), owners_(PageOwners(c)) {}

bool OwnersCheck::Take(const ResourceOwner& owner) {
  // One message for a line: a second handler's first, else the first pair.
  const ResourceOwner* first = nullptr;
  const ResourceClaim* claim = nullptr;
  for (const ResourceOwner& earlier : owners_) {
    for (const Resource& shared : SharedAcrossSides(c_, earlier, owner))
      c_.sharedBySides.insert({static_cast<int>(shared.kind), shared.unit});
    const ResourceClaim* conflict = ConflictOf(c_, earlier, owner);
    if (!conflict || (claim && (claim->claim == Claim::Handles || conflict->claim != Claim::Handles))) continue;
    first = &earlier;
    claim = conflict;
  }
  if (!claim) {
    owners_.push_back(owner);
    return true;
  }
  refused_.insert(owner.line);
  const std::string key = KeyOf(claim->resource);
  // Two owners are told once, whatever they share: TIMER ON below a refused
  // ON TIMER adds nothing. A second handler of a flag is told at each line.
  const std::pair<std::string, std::string> pair = std::minmax(first->name, owner.name);
  if (claim->claim == Claim::Handles ||
      (!pairs_.contains(pair) && (IsHandler(owner) || posted_.insert({first->name, key}).second))) {
    AddError(c_, owner.line, SecondOwnerText(*first, owner) + UnplacedCause(c_, *first, owner, *claim));
    pairs_.insert(pair);
  }
  // The pair is told: a later line of the refused owner's own (RC5IN below
  // SLEEP, beside the RC5 page) adds no second message.
  posted_.insert({owner.name, key});
  if (claim->claim == Claim::Handles) return false;
  owners_.push_back(owner);
  return true;
}

}  // namespace veldrano::compiler
