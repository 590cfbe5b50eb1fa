#pragma once
// A set of 64-bit keys in one open-addressing array: no allocation per key.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "halvoren/eval/name_index.h"

namespace halvoren {

class KeySet {
 public:
  // True when the key was not in the set yet.
  bool Insert(std::uint64_t key) {
    if (3 * (count_ + 1) > 2 * slots_.size()) slots::Grow(slots_, Home);
    if (!Place(key + 1)) return false;
    ++count_;
    return true;
  }

  void Clear() {
    slots_.clear();
    count_ = 0;
  }

 private:
  static std::size_t Home(std::uint64_t stored) {
    const std::uint64_t h = stored * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h ^ (h >> 32));
  }

  // Stored keys are key + 1, so 0 marks an empty slot.
  bool Place(std::uint64_t stored) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = Home(stored) & mask;; i = (i + 1) & mask) {
      if (slots_[i] == stored) return false;
      if (slots_[i] == 0) {
        slots_[i] = stored;
        return true;
      }
    }
  }

  std::vector<std::uint64_t> slots_;
  std::size_t count_ = 0;
};

}  // namespace halvoren
