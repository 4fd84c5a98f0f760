// The shared data cells: numbered values that every player's writes reach.
// The cells grow on demand and keep their values for the whole run, across
// sessions.
#pragma once

#include <cstdint>
#include <vector>

#include "base/value.h"

namespace vendrel::multiplayer {

class SharedData {
 public:
  static constexpr int64_t kMaxIndex = 1000000;
  static bool ValidIndex(int64_t index) { return index >= 0 && index <= kMaxIndex; }

  // The cell, after growing the cells to index + 1 (new cells real 0);
  // real 0 for an index outside 0..kMaxIndex.
  interp::RValue Read(int64_t index);
  // Grows the cells to index + 1; does nothing for an invalid index.
  void Grow(int64_t index);
  void Write(int64_t index, interp::RValue value);
  size_t Size() const { return cells_.size(); }

 private:
  std::vector<interp::RValue> cells_;
};

}  // namespace vendrel::multiplayer
