#pragma once
// The names of a constant table (upper case, as the table spells them),
// found case-blind by hashing: every statement looks its opcode up.
#include <cstdint>
#include <string_view>
#include <vector>

#include "halvoren/source/text_utils.h"

namespace halvoren {

class CaseBlindIndex {
 public:
  CaseBlindIndex() = default;
  // Row i + 1 for the name of rows[i]; of equal names the first keeps its row.
  template <typename Rows, typename NameOf>
  CaseBlindIndex(const Rows& rows, NameOf nameOf) {
    for (const auto& row : rows) names_.push_back(nameOf(row));
    std::size_t size = 16;
    while (size < 2 * names_.size()) size *= 2;
    slots_.assign(size, 0);
    for (std::size_t i = 0; i < names_.size(); ++i) {
      if (Find(names_[i]) != 0) continue;
      std::size_t s = Hash(names_[i]) & (size - 1);
      while (slots_[s] != 0) s = (s + 1) & (size - 1);
      slots_[s] = static_cast<std::uint32_t>(i + 1);
    }
  }

  // 1-based row of `name` compared case-blind, 0 when absent.
  int Find(std::string_view name) const {
    if (slots_.empty()) return 0;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = Hash(name) & mask; slots_[s] != 0; s = (s + 1) & mask)
      if (Matches(name, names_[slots_[s] - 1])) return static_cast<int>(slots_[s]);
    return 0;
  }

 private:
  // Of the length and the first two and the last character, upper-cased:
  // enough to spread a table's names, and no loop over each looked-up word.
  static std::uint32_t Hash(std::string_view name) {
    if (name.empty()) return 0;
    auto at = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(UpperChar(name[i]))); };
    const std::uint32_t key = at(0) | at(name.size() > 1 ? 1 : 0) << 8 | at(name.size() - 1) << 16 |
                              static_cast<std::uint32_t>(name.size()) << 24;
    return static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15ull) >> 32);  // high bits: every key bit counts
  }
  static bool Matches(std::string_view name, std::string_view tableName) {
    if (name.size() != tableName.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
      if (UpperChar(name[i]) != tableName[i]) return false;
    return true;
  }

  std::vector<std::string_view> names_;
  std::vector<std::uint32_t> slots_;  // 0 empty, else a 1-based row
};

}  // namespace halvoren
