#pragma once
// A fixed grid of cells stored sparsely: a dense index of 4-byte slots over
// the cells that exist. Writing through the non-const access creates the
// cell; reading through a const reference never does and sees an empty cell.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace veldrano {

template <typename Cell>
class SparseCells {
 public:
  explicit SparseCells(std::size_t count) : slots_(count, 0) {}

  // The index is kept in range by the caller.
  Cell& At(std::size_t index) {
    uint32_t& slot = slots_[index];
    if (slot == 0) {
      cells_.emplace_back();
      slot = static_cast<uint32_t>(cells_.size());
    }
    return cells_[slot - 1];
  }
  const Cell& At(std::size_t index) const {
    const uint32_t slot = slots_[index];
    return slot == 0 ? Empty() : cells_[slot - 1];
  }
  void Clear() {
    std::fill(slots_.begin(), slots_.end(), 0u);
    cells_.clear();
  }
  std::size_t CellCount() const { return cells_.size(); }

 private:
  static const Cell& Empty() {
    static const Cell empty;
    return empty;
  }
  std::vector<uint32_t> slots_;  // 1 + the cell's place in cells_, 0 when it has none
  std::deque<Cell> cells_;       // a deque: creating a cell moves no other
};

}  // namespace veldrano
