#pragma once
// An open-addressing index over a table of named entries: each slot holds a
// name's 32-bit hash and its entry number, so a miss reads one cache line and
// a hit compares the name only when the hash matches. The entries themselves
// (and their names) stay with the table.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace halvoren {

// Slot arrays of open-addressing tables: 64-bit slots, 0 for empty, linear
// probing from a home position.
namespace slots {

inline void Place(std::vector<std::uint64_t>& slots, std::uint64_t slot, std::size_t home) {
  const std::size_t mask = slots.size() - 1;
  std::size_t i = home & mask;
  while (slots[i] != 0) i = (i + 1) & mask;
  slots[i] = slot;
}

// Doubles the slots (1024 at first) and places the used ones anew.
template <class HomeOf>
void Grow(std::vector<std::uint64_t>& slots, HomeOf homeOf) {
  std::vector<std::uint64_t> old;
  old.swap(slots);
  slots.assign(old.empty() ? 1024 : 2 * old.size(), 0);
  for (std::uint64_t slot : old)
    if (slot != 0) Place(slots, slot, homeOf(slot));
}

}  // namespace slots

class NameIndex {
 public:
  // Names are short: eight bytes at a time, multiplied and folded.
  static std::uint32_t Hash(std::string_view name) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ name.size();
    std::size_t i = 0;
    for (; i + 8 <= name.size(); i += 8) {
      std::uint64_t word;
      std::memcpy(&word, name.data() + i, 8);
      h = Mix(h ^ word);
    }
    std::uint64_t tail = 0;
    for (std::size_t k = 0; i + k < name.size(); ++k) tail |= std::uint64_t{static_cast<unsigned char>(name[i + k])} << (8 * k);
    h = Mix(h ^ tail);
    return static_cast<std::uint32_t>(h ^ (h >> 32));
  }

  // Entry number of `name`, or -1; `nameOf(entry)` gives an entry's name.
  template <class NameOf>
  std::int32_t Find(std::string_view name, std::uint32_t hash, NameOf&& nameOf) const {
    if (slots_.empty()) return -1;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const std::uint64_t slot = slots_[i];
      if (slot == 0) return -1;
      if (HashOf(slot) == hash && nameOf(EntryOf(slot)) == name) return static_cast<std::int32_t>(EntryOf(slot));
    }
  }

  // Entry number of `name` when it is indexed; otherwise indexes it as
  // `entry` and gives -1 (one walk of the probe path).
  template <class NameOf>
  std::int32_t FindOrInsert(std::string_view name, std::uint32_t hash, std::uint32_t entry, NameOf&& nameOf) {
    if (3 * (count_ + 1) > 2 * slots_.size()) slots::Grow(slots_, HashOf);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const std::uint64_t slot = slots_[i];
      if (slot == 0) {
        slots_[i] = Slot(hash, entry);
        ++count_;
        return -1;
      }
      if (HashOf(slot) == hash && nameOf(EntryOf(slot)) == name) return static_cast<std::int32_t>(EntryOf(slot));
    }
  }

  // The name must not be indexed yet. The index grows at two thirds full.
  void Insert(std::uint32_t hash, std::uint32_t entry) {
    if (3 * (count_ + 1) > 2 * slots_.size()) slots::Grow(slots_, HashOf);
    slots::Place(slots_, Slot(hash, entry), hash);
    ++count_;
  }

  void Erase(std::uint32_t hash, std::uint32_t entry) {
    const std::size_t mask = slots_.size() - 1;
    const std::uint64_t wanted = Slot(hash, entry);
    std::size_t hole = hash & mask;
    while (slots_[hole] != wanted) hole = (hole + 1) & mask;
    // Slots after the hole move back when the hole lies on their probe path.
    for (std::size_t i = (hole + 1) & mask; slots_[i] != 0; i = (i + 1) & mask) {
      const std::size_t home = HashOf(slots_[i]) & mask;
      if (((i - home) & mask) >= ((i - hole) & mask)) {
        slots_[hole] = slots_[i];
        hole = i;
      }
    }
    slots_[hole] = 0;
    --count_;
  }

  void Clear() {
    slots_.clear();
    count_ = 0;
  }
  // Empties the index, sized for `count` names.
  void Reset(std::size_t count) {
    std::size_t size = 1024;
    while (3 * count > 2 * size) size *= 2;
    slots_.assign(size, 0);
    count_ = 0;
  }

 private:
  static std::uint64_t Mix(std::uint64_t h) {
    h *= 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 29);
  }
  static std::uint64_t Slot(std::uint32_t hash, std::uint32_t entry) {
    return (static_cast<std::uint64_t>(hash) << 32) | (static_cast<std::uint64_t>(entry) + 1);
  }
  static std::uint32_t HashOf(std::uint64_t slot) { return static_cast<std::uint32_t>(slot >> 32); }
  static std::uint32_t EntryOf(std::uint64_t slot) { return static_cast<std::uint32_t>(slot) - 1; }


  std::vector<std::uint64_t> slots_;  // 0: empty
  std::size_t count_ = 0;
};

}  // namespace halvoren
