/*
 * Read and Write both grow the cells to index + 1 first; an index outside 0..kMaxIndex reads a
 * default RValue and is never written.
 */
#include "multiplayer/shared_data.h"

namespace vendrel::multiplayer {

interp::RValue SharedData::Read(int64_t index) {
  if (!ValidIndex(index)) return interp::RValue();
  Grow(index);
  return cells_[size_t(index)];
}

void SharedData::Grow(int64_t index) {
  if (ValidIndex(index) && cells_.size() <= size_t(index)) cells_.resize(size_t(index) + 1);
}

void SharedData::Write(int64_t index, interp::RValue value) {
  if (!ValidIndex(index)) return;
  Grow(index);
  cells_[size_t(index)] = std::move(value);
}

}  // namespace vendrel::multiplayer
