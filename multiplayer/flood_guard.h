// What one peer may send before it is cut off: at most kMaxPacketsPerSecond
// packets and kMaxBytesPerSecond bytes in any one-second window, and at most
// kMaxMalformed malformed packets over the whole connection. Time is passed
// in, so that the limits do not depend on when they are checked.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vendrel::multiplayer {

class FloodGuard {
 public:
  static constexpr uint32_t kMaxPacketsPerSecond = 100000;
  static constexpr size_t kMaxBytesPerSecond = size_t(32) << 20;
  static constexpr uint32_t kMaxMalformed = 32;

  // Counts a packet of [size] bytes that arrived at [now_ms]; false once the
  // peer has gone over a limit.
  bool Admit(size_t size, int64_t now_ms);
  // Counts a malformed packet; false once the peer has sent too many.
  bool CountMalformed() { return ++malformed_ <= kMaxMalformed; }

 private:
  int64_t window_start_ms_ = 0;
  uint32_t packets_ = 0;
  size_t bytes_ = 0;
  uint32_t malformed_ = 0;
  bool started_ = false;
};

}  // namespace vendrel::multiplayer
