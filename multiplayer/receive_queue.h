// The queue of received messages that game code has not taken yet: at most
// kCapacity entries, taken in arrival order by a sender filter. A message
// that arrives while the queue is full of untaken entries is dropped.
#pragma once

#include <cstdint>
#include <vector>

#include "multiplayer/packet.h"

namespace vendrel::multiplayer {

// Which senders a take, count or clear looks at: 0 every sender, a
// positive id that sender only, a negative id none.
struct SenderFilter {
  int64_t player = 0;
  bool Matches(uint32_t sender) const { return player == 0 || (player > 0 && sender == player); }
};

class ReceiveQueue {
 public:
  static constexpr size_t kCapacity = 4000;

  // False when the message was dropped for want of room.
  bool Append(TMess message);
  // Copies the oldest untaken message that matches into [message] and marks
  // it taken; false when there is none.
  bool Take(SenderFilter filter, TMess& message);
  size_t Count(SenderFilter filter) const;
  void Clear(SenderFilter filter);

 private:
  struct Entry {
    TMess message;
    bool taken = false;
  };
  // Moves the untaken entries from first_ on to the front, in order.
  void Compact();

  std::vector<Entry> entries_;  // the entries in use
  size_t first_ = 0;            // no untaken entry lies before this index
};

}  // namespace vendrel::multiplayer
