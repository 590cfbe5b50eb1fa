#pragma once
// The #define table: names with an optional parameter list and a body text
// (names compare case-sensitively), indexed: every word of a line is looked up.
#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "halvoren/eval/name_index.h"

namespace halvoren {

struct DefineEntry {
  std::vector<std::string> parameters;  // empty for a plain define
  std::string body;                     // at most 200 characters as written
  std::size_t tabBlanks = 0;            // the blanks its tabs added beyond one character each
  // Its #define line ran past the line limit, said there: a line that uses
  // the name is not assembled, and adds nothing.
  bool refused = false;
};

class DefineTable {
 public:
  // False (and nothing changes) when the name is already defined.
  bool Add(const std::string& name, std::vector<std::string> parameters, const std::string& body,
           std::size_t tabBlanks = 0, bool refused = false);
  const DefineEntry* Find(std::string_view name) const {
    if (!name.empty() && !(firstShapes_[static_cast<unsigned char>(name.front())] &
                           lastShapes_[static_cast<unsigned char>(name.back())] & LengthBit(name.size())))
      return nullptr;
    return Lookup(name);
  }
  // Body text, or empty when the name is no define (symbol listings).
  std::string Body(std::string_view name) const {
    const DefineEntry* e = Find(name);
    return e ? e->body : std::string();
  }
  // The last entry takes the place of the removed one.
  bool Remove(std::string_view name);
  void Clear() {
    entries_.clear();
    index_.Clear();
    firstShapes_ = {};
    lastShapes_ = {};
  }
  std::size_t Size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }

 private:
  struct Entry {
    std::string name;
    std::uint32_t hash;
    DefineEntry define;
  };
  struct NameOf {
    const std::deque<Entry>& entries;
    std::string_view operator()(std::uint32_t i) const { return entries[i].name; }
  };
  // The index look-up behind the shape test.
  const DefineEntry* Lookup(std::string_view name) const;

  // Every word of a line is looked up, and most are no define: a name's
  // first and last character, each with its length (bit 63 for 63 and
  // longer), rule out the index look-up. Bits stay after a removal; they
  // only mean "maybe".
  static std::uint64_t LengthBit(std::size_t length) { return std::uint64_t{1} << std::min<std::size_t>(length, 63); }
  std::array<std::uint64_t, 256> firstShapes_{};
  std::array<std::uint64_t, 256> lastShapes_{};
  std::deque<Entry> entries_;  // grows without moving its entries
  NameIndex index_;
};

}  // namespace halvoren
