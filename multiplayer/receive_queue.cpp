/*
 * Keeps received messages in a vector and marks each one taken when it is read instead of erasing
 * it. first_ skips the taken prefix when scanning. Compact drops the taken entries, and only
 * Append and Clear call it.
 */
#include "multiplayer/receive_queue.h"

namespace vendrel::multiplayer {

bool ReceiveQueue::Append(TMess message) {
  // Taken entries still fill slots until they are compacted, so a full vector may have room once
  // they are dropped.
  if (entries_.size() >= kCapacity) Compact();
  if (entries_.size() >= kCapacity) return false;
  entries_.push_back({std::move(message), false});
  return true;
}

bool ReceiveQueue::Take(SenderFilter filter, TMess& message) {
  for (size_t i = first_; i < entries_.size(); ++i) {
    Entry& entry = entries_[i];
    if (entry.taken || !filter.Matches(entry.message.player)) continue;
    message = entry.message;
    entry.taken = true;
    while (first_ < entries_.size() && entries_[first_].taken) ++first_;
    return true;
  }
  return false;
}

size_t ReceiveQueue::Count(SenderFilter filter) const {
  size_t count = 0;
  for (size_t i = first_; i < entries_.size(); ++i)
    if (!entries_[i].taken && filter.Matches(entries_[i].message.player)) ++count;
  return count;
}

void ReceiveQueue::Clear(SenderFilter filter) {
  for (size_t i = first_; i < entries_.size(); ++i)
    if (filter.Matches(entries_[i].message.player)) entries_[i].taken = true;
  Compact();
}

void ReceiveQueue::Compact() {
  size_t kept = 0;
  for (size_t i = first_; i < entries_.size(); ++i)
    if (!entries_[i].taken) entries_[kept++] = std::move(entries_[i]);
  entries_.resize(kept);
  first_ = 0;
}

}  // namespace vendrel::multiplayer
