#pragma once
// The #define table as far as the run needs it: the /d symbols entered before
// each pass. Substitution into source lines belongs to the text engine.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace halvoren {

struct DefineEntry {
  std::vector<std::string> parameters;
  std::string body;
};

class DefineTable {
 public:
  void Add(const std::string& name, std::vector<std::string> parameters, const std::string& body) {
    entries_[name] = DefineEntry{std::move(parameters), body};
  }
  const DefineEntry* Find(std::string_view name) const {
    auto it = entries_.find(std::string(name));
    return it == entries_.end() ? nullptr : &it->second;
  }
  void Remove(std::string_view name) { entries_.erase(std::string(name)); }
  void Clear() { entries_.clear(); }
  std::size_t Size() const { return entries_.size(); }

 private:
  std::unordered_map<std::string, DefineEntry> entries_;
};

}  // namespace halvoren
