#pragma once
// A vector of trivially copyable elements kept in fixed chunks: elements
// never move while it grows, and growing never holds two copies at once.
#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

namespace halvoren {

template <class T>
class StableVector {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return chunks_[i >> kChunkBits][i & kChunkMask]; }
  const T& operator[](std::size_t i) const { return chunks_[i >> kChunkBits][i & kChunkMask]; }

  T& emplace_back() {
    if ((size_ >> kChunkBits) == chunks_.size()) chunks_.push_back(std::make_unique_for_overwrite<T[]>(kChunkSize));
    T& slot = (*this)[size_++];
    slot = T{};
    return slot;
  }

  void clear() {
    chunks_.clear();
    size_ = 0;
  }

  // Removes the elements `drop` accepts, keeping the order of the rest.
  template <class Drop>
  void erase_if(Drop drop) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < size_; ++i) {
      if (drop((*this)[i])) continue;
      if (kept != i) (*this)[kept] = (*this)[i];
      ++kept;
    }
    size_ = kept;
    chunks_.resize((size_ + kChunkSize - 1) >> kChunkBits);
  }

 private:
  static constexpr std::size_t kChunkBits = 12;
  static constexpr std::size_t kChunkSize = std::size_t{1} << kChunkBits;
  static constexpr std::size_t kChunkMask = kChunkSize - 1;

  std::vector<std::unique_ptr<T[]>> chunks_;
  std::size_t size_ = 0;
};

}  // namespace halvoren
