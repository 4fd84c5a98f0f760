// Finding sessions: a query datagram goes to the connection's address (or
// the discovery address), and the host of every session of this game that
// has room answers from its session port.
#include <algorithm>

#include "multiplayer/session.h"

namespace vendrel::multiplayer {

namespace {

// How long answers are collected; the query is repeated halfway, in case
// one datagram was lost.
constexpr int64_t kFindWindowMs = 250;

}  // namespace

size_t Multiplayer::FindSessions() {
  found_.clear();
  if (kind_ == ConnectionKind::kNone) return 0;
  auto socket = platform::DatagramSocket::Open(target_is_discovery_);
  if (socket == nullptr) return 0;
  const std::vector<uint8_t> query = EncodeSessionQuery(settings_.game);
  const int64_t start = platform::NetClockMs();
  bool repeated = false;
  socket->SendTo(target_, query);
  platform::NetAddress from;
  std::vector<uint8_t> data;
  for (int64_t now = start; now < start + kFindWindowMs; now = platform::NetClockMs()) {
    if (!repeated && now >= start + kFindWindowMs / 2) {
      socket->SendTo(target_, query);
      repeated = true;
    }
    const int64_t until = repeated ? start + kFindWindowMs : start + kFindWindowMs / 2;
    if (!socket->Receive(from, data, kMaxPacketSize, uint32_t(std::max<int64_t>(until - now, 1))))
      continue;
    std::optional<SessionAnswer> answer = DecodeSessionAnswer(data);
    if (!answer || answer->game != settings_.game) continue;
    const bool known = std::any_of(found_.begin(), found_.end(), [&](const FoundSession& found) {
      return found.session == answer->session;
    });
    if (!known) found_.push_back({answer->session, answer->name, from});
    // An address of one machine has one session port: nothing more to wait for.
    if (!target_is_discovery_) break;
  }
  return found_.size();
}

bool Multiplayer::AnswerQuery(const platform::NetAddress& from, std::span<const uint8_t> data) {
  std::optional<Guid> game = DecodeSessionQuery(data);
  if (!game) return false;
  if (*game == settings_.game && HasRoom())
    net_->SendDatagram(from, EncodeSessionAnswer({settings_.game, session_guid_, session_name_}));
  return true;
}

}  // namespace vendrel::multiplayer
