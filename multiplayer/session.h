// The connection, session and player state of one machine, and the traffic
// between the players. Sessions are a star: the machine that created the
// session (the host) accepts the others, gives every player its id, tells
// everyone who joins and leaves, and passes messages and shared data writes
// on to their addressees. When the host of a session created with host
// migration leaves, the player who joined first of those left becomes the
// host: it listens on the session port, and the others connect to it and
// rejoin under their ids; without migration the others are left alone.
// Everything runs on the game's thread: incoming
// traffic is taken in when a call that drains runs and once every step of
// the game loop (ServiceStep).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "multiplayer/flood_guard.h"
#include "multiplayer/packet.h"
#include "multiplayer/receive_queue.h"
#include "multiplayer/shared_data.h"
#include "platform/network.h"

namespace vendrel::multiplayer {

// Port of sessions when the address names none.
inline constexpr uint16_t kDefaultPort = 26270;

// How this run reaches other machines; set by the runner from its options.
struct NetworkSettings {
  uint16_t port = kDefaultPort;
  // Where session queries go when the connection names no address.
  std::string discovery_address = "255.255.255.255";
  Guid game{};  // only sessions of this game are found and joined
  // Milliseconds for the session's timers (peers that never join, flood
  // limits); tests give a clock of their own. Blocking waits always use
  // the real clock.
  int64_t (*clock_ms)() = platform::NetClockMs;
};

enum class ConnectionKind : int32_t { kNone = 0, kIpx = 1, kTcpip = 2, kModem = 3, kSerial = 4 };
enum class SessionState : int32_t { kNone = 0, kCreated = 1, kJoined = 2 };

struct FoundSession {
  Guid session{};
  std::string name;
  platform::NetAddress address;
};

// Counts of what was refused from peers, for tests and diagnostics.
struct TrafficStatistics {
  uint64_t malformed_packets = 0;  // dropped: malformed, oversized or out of place
  uint64_t peers_cut_off = 0;      // for flooding or too many malformed packets
  uint64_t messages_dropped = 0;   // the receive queue was full
};

class Multiplayer {
 public:
  explicit Multiplayer(NetworkSettings settings = {}) : settings_(std::move(settings)) {}
  ~Multiplayer();
  Multiplayer(const Multiplayer&) = delete;
  Multiplayer& operator=(const Multiplayer&) = delete;

  void SetSettings(NetworkSettings settings) { settings_ = std::move(settings); }

  // Connection ------------------------------------------------------------
  // [address] is "", "HOST" or "HOST:PORT"; the host is where sessions are
  // looked for ("" : the discovery address), the port that of the session.
  // False when a connection exists or the host has no address.
  bool InitTcpip(const std::string& address);
  ConnectionKind Kind() const { return kind_; }
  // Ends the session, if any, and the connection.
  void End();

  // Sessions --------------------------------------------------------------
  bool host_migration = false;  // kept for sessions created afterwards
  bool data_guaranteed = false;

  bool CreateSession(const std::string& name, int64_t max_players, const std::string& player_name);
  // Asks for the sessions of this game; the number found.
  size_t FindSessions();
  const std::vector<FoundSession>& FoundSessions() const { return found_; }
  bool JoinSession(int64_t index, const std::string& player_name);
  SessionState State() const { return state_; }
  void EndSession();
  bool InSession() const { return kind_ != ConnectionKind::kNone && state_ != SessionState::kNone; }

  // Players ---------------------------------------------------------------
  // Drains, then lists the players: the own one first, then the others in
  // the order they joined. Empty without a session.
  const std::vector<PlayerEntry>& FindPlayers();
  const std::vector<PlayerEntry>& PlayerList() const { return player_list_; }
  uint32_t OwnPlayerId() const { return own_.id; }

  // Traffic ---------------------------------------------------------------
  // Sends [message] (message.player is the addressee, 0 for all players);
  // false without a session or for an addressee not in it.
  bool Send(TMess message, bool guaranteed);
  // Writes a shared data cell and sends the write to every player.
  bool WriteData(int64_t index, const interp::RValue& value);
  // Takes in everything that has arrived.
  void Drain();
  // A query game code may repeat while it waits for traffic (receive or
  // count messages), and its argument.
  struct PollQuery {
    enum class Kind { kReceive, kCount } kind = Kind::kReceive;
    int64_t argument = 0;
    bool operator==(const PollQuery&) const = default;
  };
  // Game code asked [query] after a drain and [found] something or not.
  // When the same query has found nothing several times in a row within
  // one step, game code is waiting in a loop: this waits for traffic,
  // blocked, up to a millisecond, and takes it in, so that a message is
  // taken the moment it arrives rather than when a busy machine next gives
  // the spinning game a turn. True when it waited and traffic came: the
  // query is worth asking again.
  bool WaitIfPollingInVain(const PollQuery& query, bool found);
  // The game loop's service, once a step: drains, so that connections stay
  // alive and queries are answered while game code calls nothing of this.
  void ServiceStep();

  ReceiveQueue queue;
  SharedData shared;
  TMess current_message;

  const TrafficStatistics& Statistics() const { return statistics_; }
  // The port the host listens on (the settings' unless given in the address).
  uint16_t SessionPort() const { return target_.port; }

 private:
  enum class Role { kNone, kHost, kClient };
  struct Peer {
    FloodGuard guard;
    uint32_t player = 0;  // 0 until the peer has joined
    int64_t connected_ms = 0;
  };

  void HandleEvent(const platform::NetEvent& event);
  // Client: the connection to the host is gone.
  void HostLost();
  // Host migration: the player with the lowest id left hosts; this machine
  // takes over or connects to it.
  void ChooseNewHost();
  void BecomeHost();
  void RejoinAt(const PlayerEntry& new_host);
  // Binds the session port for this new host; false while it is taken
  // (the old host may still be closing on this machine).
  bool Listen(uint16_t port);
  // Moves a migration on: listening once the port is free, dropping the
  // players that did not rejoin in time, giving up on a new host that
  // does not answer.
  void ContinueMigration();
  void HandleRejoin(int peer, const Packet& packet);
  // Host: [player] has left; the others are told.
  void AnnounceLeft(uint32_t player);
  // The own player first, then the others.
  std::vector<PlayerEntry> Everyone() const;
  // [player] from the host's list, with an address this machine reaches.
  PlayerEntry Reachable(PlayerEntry player) const;
  SessionRules Rules() const;
  // False for a packet that has no place where it arrived.
  bool HandlePacket(int peer, const Packet& packet, bool reliable);
  void HandleJoin(int peer, const Packet& packet);
  bool HandleHostPacket(const Packet& packet);
  void Refuse(int peer);
  // Drops a peer that sent too much or too many malformed packets.
  void CutOff(int peer);
  // Host: cuts off the peers that connected but have not asked to join in
  // time, so that idle connections cannot fill the session's places.
  void CutOffIdlePeers();
  // Takes in at most kMaxEventsPerDrain events; how many came.
  int TakeIn();
  // Host: a player's message to [message.player], from [sender].
  void Route(uint32_t sender, int source_peer, TMess message, bool guaranteed);
  void Deliver(TMess message);
  void RemovePlayer(uint32_t id);
  bool HasRoom() const;
  bool AnswerQuery(const platform::NetAddress& from, std::span<const uint8_t> data);
  // Services the transport until [done] holds, the connection to the host
  // is lost or [timeout_ms] have passed.
  template <class Done>
  bool WaitUntil(Done done, int64_t timeout_ms);
  void CloseTransport();

  NetworkSettings settings_;
  ConnectionKind kind_ = ConnectionKind::kNone;
  SessionState state_ = SessionState::kNone;
  Role role_ = Role::kNone;
  platform::NetAddress target_;  // queries go here; the host listens on its port
  bool target_is_discovery_ = false;
  std::unique_ptr<platform::NetHost> net_;
  PlayerEntry own_;
  std::string session_name_;
  Guid session_guid_{};
  int64_t max_players_ = 0;
  uint32_t next_player_id_ = 1;
  std::vector<PlayerEntry> others_;  // the other players, in the order they joined
  std::unordered_map<uint32_t, int> peer_of_player_;  // host: each other player's peer
  std::unordered_map<int, Peer> peers_;               // host: its peers; client: the host
  int host_peer_ = -1;                                // client: the connection to the host
  bool host_connected_ = false;
  bool welcomed_ = false;
  bool migrates_ = false;        // a player takes over when the host leaves
  uint32_t host_player_ = 0;     // client: the host's player
  platform::NetAddress session_address_;  // client: the host's address and session port
  // Host migration in progress: a new host waits for the others' rejoins
  // (awaiting_rejoin_), a client for the new host's welcome (rejoining_);
  // both until migration_deadline_ms_.
  bool rejoining_ = false;
  std::vector<uint32_t> awaiting_rejoin_;
  int64_t migration_deadline_ms_ = 0;
  int64_t rejoin_attempt_ms_ = 0;  // client: when the current attempt began
  bool closing_ = false;  // host: ending the session, taking no new peers
  std::vector<FoundSession> found_;
  std::vector<PlayerEntry> player_list_;
  TrafficStatistics statistics_;
  PollQuery last_poll_{};  // the last query that found nothing in this step
  int empty_polls_ = 0;    // how many times in a row it found nothing
};

// The state of this run, which the built-in functions work on.
Multiplayer& TheMultiplayer();

}  // namespace vendrel::multiplayer
