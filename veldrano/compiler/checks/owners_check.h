#pragma once
// The owners' check: what each statement and page declares it takes of the
// chip, read in source order after the pages; a second owner of what one
// takes is refused at its line with one message that names both.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "veldrano/compiler/core/resource_owners.h"

namespace veldrano::compiler {

struct Compiler;

class OwnersCheck {
 public:
  // Starts with the owners that the pages declare.
  explicit OwnersCheck(Compiler& c);

  // Takes the owner a line declares. A claim that an earlier owner makes
  // impossible is posted at the line: a second handler of a flag at each
  // such line, any other pair once for the earlier owner and the resource,
  // and two owners once, whichever comes first and whatever they share.
  // False when the owner is a handler of a flag that has another: it takes
  // nothing and handles nothing.
  bool Take(const ResourceOwner& owner);

  // Whether an owner at the line was refused, its message posted there or
  // at the first of the lines it refused with.
  bool Refused(long line) const { return refused_.contains(line); }

 private:
  Compiler& c_;
  std::vector<ResourceOwner> owners_;
  std::set<long> refused_;
  std::set<std::pair<std::string, std::string>> posted_;  // earlier owner, resource
  std::set<std::pair<std::string, std::string>> pairs_;   // two owners told, in name order
};

}  // namespace veldrano::compiler
