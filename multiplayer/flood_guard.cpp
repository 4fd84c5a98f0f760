/*
 * Admit counts each packet into a one-second window, restarting it on first use, after a full
 * second, or when time goes backwards.
 */
#include "multiplayer/flood_guard.h"

namespace vendrel::multiplayer {

bool FloodGuard::Admit(size_t size, int64_t now_ms) {
  if (!started_ || now_ms - window_start_ms_ >= 1000 || now_ms < window_start_ms_) {
    started_ = true;
    window_start_ms_ = now_ms;
    packets_ = 0;
    bytes_ = 0;
  }
  ++packets_;
  bytes_ += size;
  return packets_ <= kMaxPacketsPerSecond && bytes_ <= kMaxBytesPerSecond;
}

}  // namespace vendrel::multiplayer
