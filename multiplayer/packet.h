// What travels between the machines of a session: the messages and shared
// data writes of game code (TMess), the session packets that carry them and
// announce players, and the datagrams that find sessions. Every decoder
// checks lengths, kinds and limits before it uses a byte, and rejects
// anything malformed or oversized as a whole; nothing a peer sends can make
// it read past its input or allocate more than the limits below.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/value.h"

namespace vendrel::multiplayer {

using Guid = std::array<uint8_t, 16>;

// TMess kinds.
inline constexpr uint8_t kDataWriteKind = 0;
inline constexpr uint8_t kMessageKind = 1;
// Longer strings are cut to their first this many bytes when sent.
inline constexpr int32_t kMaxStringLength = 32000;
// Player and session names are cut to this many bytes.
inline constexpr size_t kMaxNameLength = 128;
// Players in one session, the own one included.
inline constexpr size_t kMaxPlayers = 256;
// No valid packet or datagram is longer (a welcome with kMaxPlayers names
// of kMaxNameLength bytes is the longest).
inline constexpr size_t kMaxPacketSize = 36 * 1024;

// One message or shared data write.
struct TMess {
  uint32_t player = 0;  // on receipt the sender; when sending the addressee (0: all)
  uint8_t kind = kMessageKind;
  int32_t id = 0;  // message id, or the index of a data cell
  interp::RValue value;
};

enum class PacketKind : uint8_t {
  kJoin = 1,          // joiner to host: game, session, player name
  kWelcome = 2,       // host to joiner: its player id, the session name, every player
  kPlayerJoined = 3,  // host to the others: a new player
  kPlayerLeft = 4,    // host to the others: a player left
  kTraffic = 5,       // a TMess; to the host player is the addressee, from it the sender
  kRejoin = 6,        // a player to the new host of a session whose host left: its id
};

struct PlayerEntry {
  uint32_t id = 0;
  std::string name;
  // The player's IPv4 address as its host sees it (network byte order; 0
  // unknown): where the others look for it if it becomes the host.
  uint32_t address = 0;
  bool operator==(const PlayerEntry&) const = default;
};

struct Packet {
  PacketKind kind = PacketKind::kTraffic;
  Guid game{};     // kJoin, kRejoin
  Guid session{};  // kJoin, kRejoin
  // kWelcome: the joiner's id; kPlayerJoined, kPlayerLeft, kRejoin: that player
  uint32_t player = 0;
  std::string name;  // kJoin, kPlayerJoined: the player's name; kWelcome: the session's
  std::vector<PlayerEntry> players;  // kWelcome, the host's player first; kPlayerJoined: one
  bool migrates = false;             // kWelcome: a player takes over when the host leaves
  uint32_t max_players = 0;          // kWelcome: 0 for no limit
  TMess message;                     // kTraffic
};

// The settings of a session its players need to carry it on.
struct SessionRules {
  bool migrates = false;
  uint32_t max_players = 0;
};

std::vector<uint8_t> EncodeJoin(const Guid& game, const Guid& session, const std::string& name);
std::vector<uint8_t> EncodeWelcome(uint32_t player, const std::string& session_name,
                                   const std::vector<PlayerEntry>& players,
                                   const SessionRules& rules = {});
std::vector<uint8_t> EncodePlayerJoined(const PlayerEntry& player);
std::vector<uint8_t> EncodeRejoin(const Guid& game, const Guid& session, uint32_t player);
std::vector<uint8_t> EncodePlayerLeft(uint32_t player);
std::vector<uint8_t> EncodeTraffic(const TMess& message);
// The packet in [data], or nothing when it is malformed or oversized.
std::optional<Packet> DecodePacket(std::span<const uint8_t> data);

// Finding sessions: a query names the game; every host of a session of that
// game with room for a player answers with the session.
struct SessionAnswer {
  Guid game{};
  Guid session{};
  std::string name;
};
std::vector<uint8_t> EncodeSessionQuery(const Guid& game);
std::vector<uint8_t> EncodeSessionAnswer(const SessionAnswer& answer);
// The game a query asks for, or nothing when [data] is not a query.
std::optional<Guid> DecodeSessionQuery(std::span<const uint8_t> data);
std::optional<SessionAnswer> DecodeSessionAnswer(std::span<const uint8_t> data);

}  // namespace vendrel::multiplayer
