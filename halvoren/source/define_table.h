#pragma once
// The #define table: names with an optional parameter list and a body text
// (names compare case-sensitively), hashed: every word of a line is looked up.
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

#include "halvoren/source/text_utils.h"

namespace halvoren {

struct DefineEntry {
  std::vector<std::string> parameters;  // empty for a plain define
  std::string body;                     // at most 200 characters
};

class DefineTable {
 public:
  // False (and nothing changes) when the name is already defined.
  bool Add(const std::string& name, std::vector<std::string> parameters, const std::string& body) {
    return entries_.try_emplace(name, DefineEntry{std::move(parameters), body}).second;
  }
  const DefineEntry* Find(std::string_view name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
  }
  // Body text, or empty when the name is no define (symbol listings).
  std::string Body(std::string_view name) const {
    const DefineEntry* e = Find(name);
    return e ? e->body : std::string();
  }
  bool Remove(std::string_view name) {
    auto it = entries_.find(name);
    if (it == entries_.end()) return false;
    entries_.erase(it);
    return true;
  }
  void Clear() { entries_.clear(); }
  std::size_t Size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }

 private:
  std::unordered_map<std::string, DefineEntry, StringHash, std::equal_to<>> entries_;
};

}  // namespace halvoren
