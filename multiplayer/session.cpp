#include "multiplayer/session.h"

#include <algorithm>
#include <cstdlib>
#include <random>

namespace vendrel::multiplayer {

namespace {

// How long joining waits for the host to accept, and ending a session for
// the peers to confirm the goodbye.
constexpr int64_t kJoinTimeoutMs = 3000;
constexpr int64_t kGoodbyeTimeoutMs = 1000;
// Host migration: how long a new host keeps the places of the players that
// have not rejoined yet, and how long a player tries to reach a new host
// before it counts that one as gone too (shorter, so that a player never
// gives up on a host that still waits for it).
constexpr int64_t kAwaitRejoinMs = 10000;
constexpr int64_t kRejoinTimeoutMs = 5000;
// One attempt to rejoin is given up after this long without a welcome (the
// connection may have reached the old host as it closed), and made again.
constexpr int64_t kRejoinAttemptMs = 1000;
// A drain takes in at most this many events, so that a stream of traffic
// cannot hold the game up for ever; the rest waits for the next drain.
constexpr int kMaxEventsPerDrain = 100000;
// A query that found nothing this many times in a row within one step
// waits for traffic (see WaitIfPollingInVain). Game code that checks for
// messages a few times a step, or asks about each player in turn, never
// waits; a loop waiting for a message waits after a few microseconds of
// spinning.
constexpr int kEmptyPollsBeforeWaiting = 4;

Guid NewGuid() {
  std::random_device random;
  Guid guid;
  for (size_t i = 0; i < guid.size(); i += 4) {
    uint32_t word = random();
    for (size_t j = 0; j < 4; ++j) guid[i + j] = uint8_t(word >> (8 * j));
  }
  return guid;
}

std::string CutName(const std::string& name) { return name.substr(0, kMaxNameLength); }

}  // namespace

Multiplayer::~Multiplayer() { End(); }

Multiplayer& TheMultiplayer() {
  static Multiplayer multiplayer;
  return multiplayer;
}

// Connection ----------------------------------------------------------------

bool Multiplayer::InitTcpip(const std::string& address) {
  if (kind_ != ConnectionKind::kNone) return false;
  std::string host = address;
  uint16_t port = settings_.port;
  size_t colon = address.find(':');
  if (colon != std::string::npos) {
    host = address.substr(0, colon);
    // A port that is not a number from 1 to 65535 counts as none given.
    std::string digits = address.substr(colon + 1, 99);
    char* end = nullptr;
    long number = std::strtol(digits.c_str(), &end, 10);
    if (!digits.empty() && *end == '\0' && number > 0 && number <= 65535) port = uint16_t(number);
  }
  target_is_discovery_ = host.empty();
  if (!platform::ResolveAddress(target_is_discovery_ ? settings_.discovery_address : host, port,
                                target_))
    return false;
  kind_ = ConnectionKind::kTcpip;
  return true;
}

void Multiplayer::End() {
  if (kind_ == ConnectionKind::kNone) return;
  EndSession();
  kind_ = ConnectionKind::kNone;
  found_.clear();
}

// Sessions ------------------------------------------------------------------

bool Multiplayer::HasRoom() const {
  size_t players = 1 + others_.size();
  return players < kMaxPlayers && (max_players_ <= 0 || int64_t(players) < max_players_);
}

bool Multiplayer::Listen(uint16_t port) {
  platform::NetHostOptions options;
  options.listen_port = port;
  options.max_peers = kMaxPlayers;
  options.max_packet_size = kMaxPacketSize;
  net_ = platform::NetHost::Create(options);
  if (net_ == nullptr) return false;
  net_->SetDatagramHandler([this](const platform::NetAddress& from, std::span<const uint8_t> data) {
    return AnswerQuery(from, data);
  });
  return true;
}

bool Multiplayer::CreateSession(const std::string& name, int64_t max_players,
                                const std::string& player_name) {
  if (kind_ == ConnectionKind::kNone || state_ != SessionState::kNone) return false;
  if (!Listen(target_.port)) return false;
  role_ = Role::kHost;
  state_ = SessionState::kCreated;
  migrates_ = host_migration;
  session_name_ = CutName(name);
  session_guid_ = NewGuid();
  max_players_ = max_players;
  next_player_id_ = 1;
  own_ = {next_player_id_++, CutName(player_name)};
  return true;
}

bool Multiplayer::JoinSession(int64_t index, const std::string& player_name) {
  if (kind_ == ConnectionKind::kNone || state_ != SessionState::kNone || index < 0 ||
      index >= int64_t(found_.size()))
    return false;
  const FoundSession& session = found_[size_t(index)];
  platform::NetHostOptions options;
  options.max_peers = 1;
  options.max_packet_size = kMaxPacketSize;
  net_ = platform::NetHost::Create(options);
  if (net_ == nullptr) return false;
  role_ = Role::kClient;
  host_connected_ = false;
  welcomed_ = false;
  session_address_ = session.address;
  host_peer_ = net_->Connect(session.address);
  if (host_peer_ >= 0) peers_[host_peer_] = Peer{};
  own_ = {0, CutName(player_name)};
  session_name_ = session.name;
  session_guid_ = session.session;
  bool connected = host_peer_ >= 0 && WaitUntil([&] { return host_connected_; }, kJoinTimeoutMs);
  if (connected) {
    net_->Send(host_peer_, EncodeJoin(settings_.game, session_guid_, own_.name), true);
    connected = WaitUntil([&] { return welcomed_; }, kJoinTimeoutMs);
  }
  if (!connected) {
    CloseTransport();
    return false;
  }
  state_ = SessionState::kJoined;
  return true;
}

void Multiplayer::EndSession() {
  if (kind_ == ConnectionKind::kNone || state_ == SessionState::kNone) return;
  closing_ = true;
  if (net_ != nullptr) {
    for (const auto& [peer, state] : peers_) net_->Disconnect(peer);
    WaitUntil([&] { return peers_.empty(); }, kGoodbyeTimeoutMs);
  }
  CloseTransport();
}

void Multiplayer::CloseTransport() {
  net_.reset();
  role_ = Role::kNone;
  state_ = SessionState::kNone;
  others_.clear();
  peer_of_player_.clear();
  peers_.clear();
  host_peer_ = -1;
  host_connected_ = false;
  welcomed_ = false;
  migrates_ = false;
  host_player_ = 0;
  session_address_ = {};
  rejoining_ = false;
  awaiting_rejoin_.clear();
  closing_ = false;
  own_ = {};
}

template <class Done>
bool Multiplayer::WaitUntil(Done done, int64_t timeout_ms) {
  const int64_t deadline = platform::NetClockMs() + timeout_ms;
  platform::NetEvent event;
  while (!done()) {
    if (net_ == nullptr || (role_ == Role::kClient && host_peer_ < 0)) return false;
    const int64_t left = deadline - platform::NetClockMs();
    if (left <= 0) return false;
    if (net_->Service(event, uint32_t(std::min<int64_t>(left, 50)))) HandleEvent(event);
  }
  return true;
}

// Players -------------------------------------------------------------------

const std::vector<PlayerEntry>& Multiplayer::FindPlayers() {
  player_list_.clear();
  if (!InSession()) return player_list_;
  Drain();
  player_list_ = Everyone();
  return player_list_;
}

std::vector<PlayerEntry> Multiplayer::Everyone() const {
  std::vector<PlayerEntry> everyone{own_};
  everyone.insert(everyone.end(), others_.begin(), others_.end());
  return everyone;
}

void Multiplayer::RemovePlayer(uint32_t id) {
  std::erase_if(others_, [&](const PlayerEntry& player) { return player.id == id; });
  peer_of_player_.erase(id);
}

// Traffic -------------------------------------------------------------------

int Multiplayer::TakeIn() {
  platform::NetEvent event;
  int events = 0;
  while (events < kMaxEventsPerDrain && net_ != nullptr && net_->Service(event, 0)) {
    HandleEvent(event);
    ++events;
  }
  if (role_ == Role::kHost && net_ != nullptr) CutOffIdlePeers();
  return events;
}

void Multiplayer::Drain() {
  if (state_ != SessionState::kNone) ContinueMigration();
  if (net_ != nullptr) TakeIn();
}

bool Multiplayer::WaitIfPollingInVain(const PollQuery& query, bool found) {
  if (found || net_ == nullptr) {
    empty_polls_ = 0;
    return false;
  }
  empty_polls_ = query == last_poll_ ? empty_polls_ + 1 : 1;
  last_poll_ = query;
  if (empty_polls_ < kEmptyPollsBeforeWaiting) return false;
  platform::NetEvent event;
  if (!net_->Service(event, 1)) return false;
  HandleEvent(event);
  TakeIn();
  return true;
}

void Multiplayer::ServiceStep() {
  empty_polls_ = 0;
  Drain();
}

void Multiplayer::CutOffIdlePeers() {
  const int64_t now = settings_.clock_ms();
  std::vector<int> idle;
  for (const auto& [peer, state] : peers_)
    if (state.player == 0 && now - state.connected_ms > kJoinTimeoutMs) idle.push_back(peer);
  for (int peer : idle) CutOff(peer);
}

void Multiplayer::HandleEvent(const platform::NetEvent& event) {
  switch (event.kind) {
    case platform::NetEvent::Kind::kConnected:
      if (role_ == Role::kHost && closing_) {
        net_->CutOff(event.peer);
      } else if (role_ == Role::kHost) {
        peers_[event.peer] = Peer{};
        peers_[event.peer].connected_ms = settings_.clock_ms();
      } else if (event.peer == host_peer_) {
        host_connected_ = true;
        if (rejoining_) net_->Send(host_peer_, EncodeRejoin(settings_.game, session_guid_, own_.id), true);
      }
      return;
    case platform::NetEvent::Kind::kDisconnected: {
      auto found = peers_.find(event.peer);
      if (found == peers_.end()) return;
      const uint32_t player = found->second.player;
      peers_.erase(found);
      if (role_ == Role::kHost) {
        if (player != 0) AnnounceLeft(player);
      } else if (event.peer == host_peer_) {
        HostLost();
      }
      return;
    }
    case platform::NetEvent::Kind::kReceived:
      break;
  }
  auto found = peers_.find(event.peer);
  if (found == peers_.end()) return;
  if (!found->second.guard.Admit(event.data.size(), settings_.clock_ms())) {
    CutOff(event.peer);
    return;
  }
  std::optional<Packet> packet = DecodePacket(event.data);
  if (packet && HandlePacket(event.peer, *packet, event.reliable)) return;
  ++statistics_.malformed_packets;
  auto still = peers_.find(event.peer);
  if (still != peers_.end() && !still->second.guard.CountMalformed()) CutOff(event.peer);
}

void Multiplayer::CutOff(int peer) {
  ++statistics_.peers_cut_off;
  net_->CutOff(peer);
  // The transport reports no disconnection for a peer it drops at once.
  HandleEvent({platform::NetEvent::Kind::kDisconnected, peer, {}, false});
}

bool Multiplayer::HandlePacket(int peer, const Packet& packet, bool reliable) {
  if (role_ == Role::kHost) {
    const uint32_t player = peers_[peer].player;
    if (packet.kind == PacketKind::kJoin && player == 0) {
      HandleJoin(peer, packet);
    } else if (packet.kind == PacketKind::kRejoin && player == 0) {
      HandleRejoin(peer, packet);
    } else if (packet.kind == PacketKind::kTraffic && player != 0) {
      // Passed on the way it came: guaranteed or not.
      Route(player, peer, packet.message, reliable);
    } else {
      return false;
    }
    return true;
  }
  return peer == host_peer_ && HandleHostPacket(packet);
}

void Multiplayer::HandleJoin(int peer, const Packet& packet) {
  if (packet.game != settings_.game || packet.session != session_guid_ || !HasRoom()) {
    Refuse(peer);
    return;
  }
  PlayerEntry joined{next_player_id_++, packet.name, net_->PeerAddress(peer).host};
  const std::vector<uint8_t> announcement = EncodePlayerJoined(joined);
  for (const auto& [other, state] : peers_)
    if (state.player != 0) net_->Send(other, announcement, true);
  peers_[peer].player = joined.id;
  peer_of_player_[joined.id] = peer;
  others_.push_back(std::move(joined));
  net_->Send(peer, EncodeWelcome(others_.back().id, session_name_, Everyone(), Rules()), true);
}

void Multiplayer::HandleRejoin(int peer, const Packet& packet) {
  auto awaited = std::find(awaiting_rejoin_.begin(), awaiting_rejoin_.end(), packet.player);
  if (packet.game != settings_.game || packet.session != session_guid_ ||
      awaited == awaiting_rejoin_.end()) {
    Refuse(peer);
    return;
  }
  awaiting_rejoin_.erase(awaited);
  peers_[peer].player = packet.player;
  peer_of_player_[packet.player] = peer;
  for (PlayerEntry& player : others_)
    if (player.id == packet.player) player.address = net_->PeerAddress(peer).host;
  net_->Send(peer, EncodeWelcome(packet.player, session_name_, Everyone(), Rules()), true);
}

void Multiplayer::AnnounceLeft(uint32_t player) {
  RemovePlayer(player);
  if (net_ == nullptr) return;
  const std::vector<uint8_t> left = EncodePlayerLeft(player);
  for (const auto& [peer, state] : peers_)
    if (state.player != 0) net_->Send(peer, left, true);
}

// Host migration -----------------------------------------------------------

void Multiplayer::HostLost() {
  host_peer_ = -1;
  host_connected_ = false;
  // Still joining (the join fails), or leaving anyway.
  if (state_ == SessionState::kNone || closing_) return;
  if (!migrates_) {
    // The session is gone with its host; the other players with it.
    others_.clear();
    return;
  }
  // A new host that drops this player before taking it back is tried
  // again until the time is up (ContinueMigration).
  if (rejoining_) return;
  RemovePlayer(host_player_);
  ChooseNewHost();
}

void Multiplayer::ChooseNewHost() {
  // Every player left makes the same choice: the lowest id, the one who
  // joined first.
  const PlayerEntry* chosen = nullptr;
  for (const PlayerEntry& player : others_)
    if (player.id < own_.id && (chosen == nullptr || player.id < chosen->id)) chosen = &player;
  if (chosen == nullptr) {
    BecomeHost();
    return;
  }
  migration_deadline_ms_ = settings_.clock_ms() + kRejoinTimeoutMs;
  RejoinAt(*chosen);
}

void Multiplayer::BecomeHost() {
  net_.reset();
  peers_.clear();
  peer_of_player_.clear();
  role_ = Role::kHost;
  rejoining_ = false;
  awaiting_rejoin_.clear();
  uint32_t highest = own_.id;
  for (const PlayerEntry& player : others_) {
    awaiting_rejoin_.push_back(player.id);
    highest = std::max(highest, player.id);
  }
  next_player_id_ = highest + 1;
  migration_deadline_ms_ = settings_.clock_ms() + kAwaitRejoinMs;
  Listen(session_address_.port);
}

void Multiplayer::RejoinAt(const PlayerEntry& new_host) {
  rejoining_ = true;
  host_player_ = new_host.id;
  session_address_.host = new_host.address;
  host_connected_ = false;
  rejoin_attempt_ms_ = settings_.clock_ms();
  host_peer_ = net_->Connect(session_address_);
  if (host_peer_ >= 0) peers_[host_peer_] = Peer{};
}

void Multiplayer::ContinueMigration() {
  const int64_t now = settings_.clock_ms();
  if (role_ == Role::kHost) {
    if (net_ == nullptr && !Listen(session_address_.port)) return;
    if (awaiting_rejoin_.empty() || now <= migration_deadline_ms_) return;
    const std::vector<uint32_t> missing = std::move(awaiting_rejoin_);
    awaiting_rejoin_.clear();
    for (uint32_t player : missing) AnnounceLeft(player);
    return;
  }
  if (!rejoining_) return;
  if (host_peer_ >= 0) {
    if (now - rejoin_attempt_ms_ <= kRejoinAttemptMs) return;
    net_->CutOff(host_peer_);
    peers_.erase(host_peer_);
    host_peer_ = -1;
  }
  auto new_host = std::find_if(others_.begin(), others_.end(),
                               [&](const PlayerEntry& player) { return player.id == host_player_; });
  if (now > migration_deadline_ms_ || new_host == others_.end()) {
    // That one is gone too: the next in line.
    RemovePlayer(host_player_);
    rejoining_ = false;
    ChooseNewHost();
    return;
  }
  RejoinAt(*new_host);
}

void Multiplayer::Refuse(int peer) {
  peers_.erase(peer);
  net_->Disconnect(peer);
}

bool Multiplayer::HandleHostPacket(const Packet& packet) {
  switch (packet.kind) {
    case PacketKind::kWelcome:
      if (welcomed_ && !rejoining_) return false;
      if (rejoining_ && packet.player != own_.id) return false;
      welcomed_ = true;
      rejoining_ = false;
      own_.id = packet.player;
      host_player_ = packet.players.empty() ? 0 : packet.players[0].id;
      migrates_ = packet.migrates;
      max_players_ = packet.max_players;
      others_.clear();
      for (const PlayerEntry& player : packet.players)
        if (player.id != own_.id) others_.push_back(Reachable(player));
      return true;
    case PacketKind::kPlayerJoined:
      if (!welcomed_) return false;
      RemovePlayer(packet.player);
      others_.push_back(Reachable(packet.players[0]));
      return true;
    case PacketKind::kPlayerLeft:
      RemovePlayer(packet.player);
      return true;
    case PacketKind::kTraffic:
      Deliver(packet.message);
      return true;
    case PacketKind::kJoin:
    case PacketKind::kRejoin:
      break;
  }
  return false;
}

PlayerEntry Multiplayer::Reachable(PlayerEntry player) const {
  // The host sees a player on its own machine at a loopback address, which
  // from here means the host's machine.
  if (platform::IsLoopback({player.address, 0})) player.address = session_address_.host;
  return player;
}

SessionRules Multiplayer::Rules() const {
  return {migrates_, max_players_ > 0 ? uint32_t(std::min<int64_t>(max_players_, kMaxPlayers)) : 0};
}

void Multiplayer::Deliver(TMess message) {
  if (message.kind == kMessageKind) {
    if (!queue.Append(std::move(message))) ++statistics_.messages_dropped;
  } else {
    shared.Write(message.id, std::move(message.value));
  }
}

void Multiplayer::Route(uint32_t sender, int source_peer, TMess message, bool guaranteed) {
  const uint32_t addressee = message.player;
  message.player = sender;
  if (addressee == 0) {
    const std::vector<uint8_t> packet = EncodeTraffic(message);
    for (const auto& [peer, state] : peers_)
      if (state.player != 0 && peer != source_peer) net_->Send(peer, packet, guaranteed);
    if (sender != own_.id) Deliver(std::move(message));
  } else if (addressee == own_.id) {
    Deliver(std::move(message));
  } else if (auto found = peer_of_player_.find(addressee); found != peer_of_player_.end()) {
    net_->Send(found->second, EncodeTraffic(message), guaranteed);
  }
}

bool Multiplayer::Send(TMess message, bool guaranteed) {
  if (!InSession() || net_ == nullptr) return false;
  const uint32_t addressee = message.player;
  const bool known = addressee == 0 || addressee == own_.id ||
                     std::any_of(others_.begin(), others_.end(),
                                 [&](const PlayerEntry& player) { return player.id == addressee; });
  if (!known) return false;
  // Cut here too, so that a message to the own player reads as it would
  // have arrived from another machine.
  if (message.value.IsString() && message.value.str.size() > size_t(kMaxStringLength))
    message.value.str.resize(size_t(kMaxStringLength));
  if (role_ == Role::kHost) {
    Route(own_.id, -1, std::move(message), guaranteed);
    return true;
  }
  if (addressee == own_.id) {
    message.player = own_.id;
    Deliver(std::move(message));
    return true;
  }
  // Nothing goes to a new host before it has taken this player back.
  if (rejoining_) return false;
  return net_->Send(host_peer_, EncodeTraffic(message), guaranteed);
}

bool Multiplayer::WriteData(int64_t index, const interp::RValue& value) {
  if (!InSession() || !SharedData::ValidIndex(index)) return false;
  shared.Grow(index);
  TMess write;
  write.player = 0;
  write.kind = kDataWriteKind;
  write.id = int32_t(index);
  write.value = value;
  if (!Send(write, data_guaranteed)) return false;
  shared.Write(index, value);
  return true;
}

}  // namespace vendrel::multiplayer
