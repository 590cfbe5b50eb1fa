#pragma once
// The #define table: names with an optional parameter list and a body text
// (names compare case-sensitively), hashed: every word of a line is looked up.
#include <algorithm>
#include <array>
#include <cstdint>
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
    if (!entries_.try_emplace(name, DefineEntry{std::move(parameters), body}).second) return false;
    if (!name.empty()) {
      firstShapes_[static_cast<unsigned char>(name.front())] |= LengthBit(name.size());
      lastShapes_[static_cast<unsigned char>(name.back())] |= LengthBit(name.size());
    }
    return true;
  }
  const DefineEntry* Find(std::string_view name) const {
    if (!name.empty() && !(firstShapes_[static_cast<unsigned char>(name.front())] &
                           lastShapes_[static_cast<unsigned char>(name.back())] & LengthBit(name.size())))
      return nullptr;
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
  void Clear() {
    entries_.clear();
    firstShapes_ = {};
    lastShapes_ = {};
  }
  std::size_t Size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }

 private:
  // Every word of a line is looked up, and most are no define: a name's
  // first and last character, each with its length (bit 63 for 63 and
  // longer), rule out the hash look-up. Bits stay after a removal; they only
  // mean "maybe".
  static std::uint64_t LengthBit(std::size_t length) { return std::uint64_t{1} << std::min<std::size_t>(length, 63); }
  std::array<std::uint64_t, 256> firstShapes_{};
  std::array<std::uint64_t, 256> lastShapes_{};
  std::unordered_map<std::string, DefineEntry, StringHash, std::equal_to<>> entries_;
};

}  // namespace halvoren
