/*
 * Keeps the defines in a deque and finds them through a hash index that stores positions, reading
 * names back through NameOf. Add, Lookup and Remove rely on each indexed position matching its
 * entry.
 */
#include "halvoren/source/define_table.h"

namespace halvoren {

bool DefineTable::Add(const std::string& name, std::vector<std::string> parameters, const std::string& body,
                      std::size_t tabBlanks, bool refused) {
  const std::uint32_t hash = NameIndex::Hash(name);
  // The position indexed here is the one push_back fills next.
  if (index_.FindOrInsert(name, hash, static_cast<std::uint32_t>(entries_.size()), NameOf{entries_}) >= 0)
    return false;
  entries_.push_back({name, hash, DefineEntry{std::move(parameters), body, tabBlanks, refused}});
  if (!name.empty()) {
    // A three-letter name such as LED sets bit 3 for L here and for D below.
    firstShapes_[static_cast<unsigned char>(name.front())] |= LengthBit(name.size());
    lastShapes_[static_cast<unsigned char>(name.back())] |= LengthBit(name.size());
  }
  return true;
}

const DefineEntry* DefineTable::Lookup(std::string_view name) const {
  const std::int32_t i = index_.Find(name, NameIndex::Hash(name), NameOf{entries_});
  return i < 0 ? nullptr : &entries_[i].define;
}

bool DefineTable::Remove(std::string_view name) {
  const std::int32_t i = index_.Find(name, NameIndex::Hash(name), NameOf{entries_});
  if (i < 0) return false;
  const auto last = static_cast<std::uint32_t>(entries_.size() - 1);
  index_.Erase(entries_[i].hash, static_cast<std::uint32_t>(i));
  // Removing entry 0 of 3 re-indexes entry 2 as 0 and moves it there, so pointers to either entry
  // no longer fit.
  if (static_cast<std::uint32_t>(i) != last) {
    index_.Erase(entries_[last].hash, last);
    index_.Insert(entries_[last].hash, static_cast<std::uint32_t>(i));
    entries_[i] = std::move(entries_[last]);
  }
  entries_.pop_back();
  return true;
}

}  // namespace halvoren
