/*
 * Turns session packets and session-finding datagrams into little-endian byte vectors and back.
 * Each encoder starts a Writer, appends fields in a fixed order and takes the bytes. Each decoder
 * runs a Reader over the input, stops at the first missing or out-of-range field and accepts the
 * result only if every byte was used. A Reader failure is sticky, so decoders can read several
 * fields before checking once, and the values read after a failure are zero and never used.
 */
#include "multiplayer/packet.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace vendrel::multiplayer {

namespace {

// Raises with every change to the packets, so that runners of different
// versions neither find nor join each other's sessions.
constexpr uint8_t kProtocolVersion = 2;
// Session datagrams start with these bytes, which no transport packet does
// at that length.
constexpr std::string_view kQueryMagic = "VNDRLQ";
constexpr std::string_view kAnswerMagic = "VNDRLA";

// Little-endian writer.
class Writer {
 public:
  void U8(uint8_t value) { bytes_.push_back(value); }
  // Least significant byte first: 0x01020304 is written as 04 03 02 01.
  void U32(uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(uint8_t(value >> shift));
  }
  void F64(double value) {
    // The double's bit pattern is copied out with memcpy and sent as a little-endian 64-bit
    // integer, which Reader::F64 reverses.
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int shift = 0; shift < 64; shift += 8) bytes_.push_back(uint8_t(bits >> shift));
  }
  void Bytes(const void* data, size_t size) {
    const auto* begin = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), begin, begin + size);
  }
  // A fixed 16 bytes with no length prefix, so both sides must agree on where it sits.
  void Guid(const multiplayer::Guid& guid) { Bytes(guid.data(), guid.size()); }
  // A name, cut to kMaxNameLength bytes, after its length.
  void Name(const std::string& name) {
    // Capping at kMaxNameLength (128) keeps the length within one byte: a 200-byte name is sent as
    // the byte 128 and its first 128 bytes.
    size_t length = std::min(name.size(), kMaxNameLength);
    U8(uint8_t(length));
    Bytes(name.data(), length);
  }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

// Little-endian reader that fails, instead of reading past the end, once
// anything is missing; every value read after a failure is 0 or empty.
class Reader {
 public:
  // Only views the bytes, so the span's storage must outlive the Reader.
  explicit Reader(std::span<const uint8_t> data) : data_(data) {}
  bool ok() const { return ok_; }
  // Everything read, nothing left over.
  bool Finished() const { return ok_ && position_ == data_.size(); }
  void Fail() { ok_ = false; }

  uint8_t U8() {
    const uint8_t* at = Take(1);
    return at == nullptr ? 0 : at[0];
  }
  uint32_t U32() {
    const uint8_t* at = Take(4);
    if (at == nullptr) return 0;
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
  }
  double F64() {
    const uint8_t* at = Take(8);
    if (at == nullptr) return 0;
    uint64_t bits = 0;
    // Builds from the last byte down, so at[0] ends up as the least significant byte.
    for (int i = 7; i >= 0; --i) bits = bits << 8 | at[i];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  std::string Text(size_t length) {
    const uint8_t* at = Take(length);
    return at == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(at), length);
  }
  multiplayer::Guid Guid() {
    multiplayer::Guid guid{};
    // On failure the Guid stays all zero.
    if (const uint8_t* at = Take(guid.size())) std::memcpy(guid.data(), at, guid.size());
    return guid;
  }
  std::string Name() {
    size_t length = U8();
    // A length byte of 129 to 255 fails here, so Text then returns empty without reading.
    if (length > kMaxNameLength) Fail();
    return Text(length);
  }
  bool Magic(std::string_view magic) {
    const uint8_t* at = Take(magic.size());
    // The comparison only runs when enough bytes exist, because the null check comes first.
    if (at == nullptr || std::memcmp(at, magic.data(), magic.size()) != 0) Fail();
    return ok_;
  }

 private:
  // Every read goes through here; once ok_ is false it returns null without looking at the size,
  // so a failure is never undone.
  const uint8_t* Take(size_t count) {
    // Written as remaining < count rather than position + count > size; position_ never passes
    // size(), so the subtraction cannot wrap.
    if (!ok_ || data_.size() - position_ < count) {
      ok_ = false;
      return nullptr;
    }
    const uint8_t* at = data_.data() + position_;
    position_ += count;
    return at;
  }

  std::span<const uint8_t> data_;
  size_t position_ = 0;
  bool ok_ = true;
};

// The player, then the game's payload: kind, id, then a string (flag 1, length, bytes) or a
// real (flag 0, IEEE double).
void WriteMessage(Writer& out, const TMess& message) {
  out.U32(message.player);
  out.U8(message.kind);
  out.U32(uint32_t(message.id));
  if (message.value.IsString()) {
    // A 40000-byte string is sent with length 32000 and only its first 32000 bytes.
    size_t length = std::min(message.value.str.size(), size_t(kMaxStringLength));
    out.U8(1);
    out.U32(uint32_t(length));
    out.Bytes(message.value.str.data(), length);
  } else {
    out.U8(0);
    out.F64(message.value.real);
  }
}

TMess ReadMessage(Reader& in) {
  TMess message;
  message.player = in.U32();
  message.kind = in.U8();
  // Any kind other than the two TMess kinds marks the read as failed; the fields after it still
  // read but are discarded.
  if (message.kind != kMessageKind && message.kind != kDataWriteKind) in.Fail();
  message.id = int32_t(in.U32());
  switch (in.U8()) {
    case 0:
      message.value.SetReal(in.F64());
      break;
    case 1: {
      uint32_t length = in.U32();
      // Checking ok() before Text keeps an oversized or failed length from being used to take
      // bytes.
      if (length > uint32_t(kMaxStringLength)) in.Fail();
      message.value.SetString(in.ok() ? in.Text(length) : std::string());
      break;
    }
    default:
      // A value tag other than 0 or 1 rejects the whole packet.
      in.Fail();
  }
  return message;
}

// The id, the name and the address take 4 + 1 + name length + 4 bytes; ReadPlayer reads them back
// in the same order.
void WritePlayer(Writer& out, const PlayerEntry& player) {
  out.U32(player.id);
  out.Name(player.name);
  out.U32(player.address);
}

PlayerEntry ReadPlayer(Reader& in) {
  PlayerEntry player;
  player.id = in.U32();
  player.name = in.Name();
  player.address = in.U32();
  return player;
}

// The first byte of every session packet is its kind, and DecodePacket switches on that byte.
Writer StartPacket(PacketKind kind) {
  Writer out;
  out.U8(uint8_t(kind));
  return out;
}

}  // namespace

// A join with the name "Ann" takes 1 + 1 + 16 + 16 + 1 + 3 = 38 bytes.
std::vector<uint8_t> EncodeJoin(const Guid& game, const Guid& session, const std::string& name) {
  Writer out = StartPacket(PacketKind::kJoin);
  out.U8(kProtocolVersion);
  out.Guid(game);
  out.Guid(session);
  out.Name(name);
  return out.Take();
}

std::vector<uint8_t> EncodeWelcome(uint32_t player, const std::string& session_name,
                                   const std::vector<PlayerEntry>& players,
                                   const SessionRules& rules) {
  Writer out = StartPacket(PacketKind::kWelcome);
  out.U32(player);
  out.Name(session_name);
  // The list is cut to kMaxPlayers, the limit DecodePacket enforces. The longest welcome is 138 +
  // 256 × 137 + 5 = 35215 bytes, within kMaxPacketSize.
  size_t count = std::min(players.size(), kMaxPlayers);
  out.U32(uint32_t(count));
  for (size_t i = 0; i < count; ++i) WritePlayer(out, players[i]);
  out.U8(rules.migrates ? 1 : 0);
  out.U32(rules.max_players);
  return out.Take();
}

std::vector<uint8_t> EncodePlayerJoined(const PlayerEntry& player) {
  Writer out = StartPacket(PacketKind::kPlayerJoined);
  WritePlayer(out, player);
  return out.Take();
}

std::vector<uint8_t> EncodeRejoin(const Guid& game, const Guid& session, uint32_t player) {
  Writer out = StartPacket(PacketKind::kRejoin);
  out.U8(kProtocolVersion);
  out.Guid(game);
  out.Guid(session);
  out.U32(player);
  return out.Take();
}

std::vector<uint8_t> EncodePlayerLeft(uint32_t player) {
  Writer out = StartPacket(PacketKind::kPlayerLeft);
  out.U32(player);
  return out.Take();
}

std::vector<uint8_t> EncodeTraffic(const TMess& message) {
  Writer out = StartPacket(PacketKind::kTraffic);
  WriteMessage(out, message);
  return out.Take();
}

std::optional<Packet> DecodePacket(std::span<const uint8_t> data) {
  // Oversized input is rejected before any byte is read.
  if (data.size() > kMaxPacketSize) return std::nullopt;
  Reader in(data);
  Packet packet;
  // Any byte value is accepted by the cast; values that name no kind reach the default case.
  packet.kind = PacketKind(in.U8());
  switch (packet.kind) {
    case PacketKind::kJoin:
      // A join or rejoin from another protocol version is refused outright.
      if (in.U8() != kProtocolVersion) return std::nullopt;
      packet.game = in.Guid();
      packet.session = in.Guid();
      packet.name = in.Name();
      break;
    case PacketKind::kWelcome: {
      packet.player = in.U32();
      packet.name = in.Name();
      uint32_t count = in.U32();
      // Checking the claimed count before the loop caps the vector at 256 entries whatever the
      // peer claims; the loop also stops as soon as the data runs out.
      if (count > kMaxPlayers) return std::nullopt;
      for (uint32_t i = 0; i < count && in.ok(); ++i) packet.players.push_back(ReadPlayer(in));
      const uint8_t migrates = in.U8();
      // Only 0 and 1 are valid flag values.
      if (migrates > 1) return std::nullopt;
      packet.migrates = migrates == 1;
      packet.max_players = in.U32();
      break;
    }
    case PacketKind::kPlayerJoined:
      // Indexing players[0] is fine even after a failed read, because ReadPlayer always returns an
      // entry; the Finished check below then rejects the packet.
      packet.players = {ReadPlayer(in)};
      packet.player = packet.players[0].id;
      packet.name = packet.players[0].name;
      break;
    case PacketKind::kRejoin:
      if (in.U8() != kProtocolVersion) return std::nullopt;
      packet.game = in.Guid();
      packet.session = in.Guid();
      packet.player = in.U32();
      break;
    case PacketKind::kPlayerLeft:
      packet.player = in.U32();
      break;
    case PacketKind::kTraffic:
      packet.message = ReadMessage(in);
      break;
    default:
      return std::nullopt;
  }
  // Trailing bytes count as malformed just as missing ones do.
  if (!in.Finished()) return std::nullopt;
  return packet;
}

// Carries no kind byte: the magic, the version and the game, 6 + 1 + 16 = 23 bytes.
std::vector<uint8_t> EncodeSessionQuery(const Guid& game) {
  Writer out;
  out.Bytes(kQueryMagic.data(), kQueryMagic.size());
  out.U8(kProtocolVersion);
  out.Guid(game);
  return out.Take();
}

std::vector<uint8_t> EncodeSessionAnswer(const SessionAnswer& answer) {
  Writer out;
  out.Bytes(kAnswerMagic.data(), kAnswerMagic.size());
  out.U8(kProtocolVersion);
  out.Guid(answer.game);
  out.Guid(answer.session);
  out.Name(answer.name);
  return out.Take();
}

// This has no size check, but Finished accepts only exactly 23 bytes.
std::optional<Guid> DecodeSessionQuery(std::span<const uint8_t> data) {
  Reader in(data);
  // When the magic does not match, the short-circuit skips reading the version.
  if (!in.Magic(kQueryMagic) || in.U8() != kProtocolVersion) return std::nullopt;
  Guid game = in.Guid();
  if (!in.Finished()) return std::nullopt;
  return game;
}

std::optional<SessionAnswer> DecodeSessionAnswer(std::span<const uint8_t> data) {
  if (data.size() > kMaxPacketSize) return std::nullopt;
  Reader in(data);
  if (!in.Magic(kAnswerMagic) || in.U8() != kProtocolVersion) return std::nullopt;
  SessionAnswer answer;
  answer.game = in.Guid();
  answer.session = in.Guid();
  answer.name = in.Name();
  if (!in.Finished()) return std::nullopt;
  return answer;
}

}  // namespace vendrel::multiplayer
