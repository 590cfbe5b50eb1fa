#pragma once
// A set of 64-bit keys in one open-addressing array: no allocation per key.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace halvoren {

class KeySet {
 public:
  // True when the key was not in the set yet.
  bool Insert(std::uint64_t key) {
    if (3 * (count_ + 1) > 2 * slots_.size()) Grow();
    if (!Place(key + 1)) return false;
    ++count_;
    return true;
  }

  void Clear() {
    slots_.clear();
    count_ = 0;
  }

 private:
  // Stored keys are key + 1, so 0 marks an empty slot.
  bool Place(std::uint64_t stored) {
    const std::size_t mask = slots_.size() - 1;
    std::uint64_t h = stored * 0x9E3779B97F4A7C15ull;
    for (std::size_t i = (h ^ (h >> 32)) & mask;; i = (i + 1) & mask) {
      if (slots_[i] == stored) return false;
      if (slots_[i] == 0) {
        slots_[i] = stored;
        return true;
      }
    }
  }

  void Grow() {
    std::vector<std::uint64_t> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 1024 : 2 * old.size(), 0);
    for (std::uint64_t stored : old)
      if (stored != 0) Place(stored);
  }

  std::vector<std::uint64_t> slots_;
  std::size_t count_ = 0;
};

}  // namespace halvoren
