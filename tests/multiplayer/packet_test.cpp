// The packet codec: what is encoded decodes to the same packet, strings are
// cut at the limit, and every malformed or oversized packet is rejected.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "multiplayer/packet.h"

namespace vendrel::multiplayer {
namespace {

using Bytes = std::vector<uint8_t>;

// Bytes count up from seed and wrap in uint8_t, so seeds 1 and 50 give different ids that the
// equality checks can tell apart.
Guid MakeGuid(uint8_t seed) {
  Guid guid;
  for (size_t i = 0; i < guid.size(); ++i) guid[i] = uint8_t(seed + i);
  return guid;
}

TMess Message(uint32_t player, uint8_t kind, int32_t id, interp::RValue value) {
  TMess message;
  message.player = player;
  message.kind = kind;
  message.id = id;
  message.value = std::move(value);
  return message;
}

TEST(PacketTest, TrafficRoundTripsRealsAndStrings) {
  // Cases cover the extremes of each field: UINT32_MAX player, INT32_MIN id, a real of -1e300, an
  // empty string and a 5-byte string with an embedded NUL.
  const TMess cases[] = {
      Message(0, kMessageKind, 7, interp::RValue(2.5)),
      Message(42, kDataWriteKind, 1000000, interp::RValue(-1e300)),
      Message(UINT32_MAX, kMessageKind, -5, interp::RValue(std::string("h\0llo", 5))),
      Message(3, kMessageKind, INT32_MIN, interp::RValue(std::string())),
  };
  for (const TMess& sent : cases) {
    // Each sent message is encoded and decoded straight back, and every field is compared,
    // including both real and str, so either value form would show a difference.
    std::optional<Packet> packet = DecodePacket(EncodeTraffic(sent));
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->kind, PacketKind::kTraffic);
    const TMess& got = packet->message;
    EXPECT_EQ(got.player, sent.player);
    EXPECT_EQ(got.kind, sent.kind);
    EXPECT_EQ(got.id, sent.id);
    EXPECT_EQ(got.value.kind, sent.value.kind);
    EXPECT_EQ(got.value.real, sent.value.real);
    EXPECT_EQ(got.value.str, sent.value.str);
  }
}

TEST(PacketTest, StringsAreCutToTheirFirst32000Bytes) {
  std::string long_text(40000, 'x');
  // Setting byte 31999 to 'y' makes the last kept byte differ from its neighbours, so a cut one
  // byte early or late fails the comparison.
  long_text[31999] = 'y';
  std::optional<Packet> packet =
      DecodePacket(EncodeTraffic(Message(1, kMessageKind, 1, interp::RValue(long_text))));
  ASSERT_TRUE(packet);
  EXPECT_EQ(packet->message.value.str, long_text.substr(0, 32000));
}

TEST(PacketTest, SessionPacketsRoundTrip) {
  std::optional<Packet> join = DecodePacket(EncodeJoin(MakeGuid(1), MakeGuid(50), "Ann"));
  ASSERT_TRUE(join);
  EXPECT_EQ(join->kind, PacketKind::kJoin);
  EXPECT_EQ(join->game, MakeGuid(1));
  EXPECT_EQ(join->session, MakeGuid(50));
  EXPECT_EQ(join->name, "Ann");

  // The entries vary id, name and the third field, and include an empty name, so the list
  // comparison shows a dropped or reordered field.
  const std::vector<PlayerEntry> players = {{1, "host", 0}, {2, "Ann", 0x0100007f}, {3, "", 7}};
  std::optional<Packet> welcome =
      DecodePacket(EncodeWelcome(3, "room", players, {.migrates = true, .max_players = 8}));
  ASSERT_TRUE(welcome);
  EXPECT_EQ(welcome->player, 3u);
  EXPECT_EQ(welcome->name, "room");
  EXPECT_EQ(welcome->players, players);
  EXPECT_TRUE(welcome->migrates);
  EXPECT_EQ(welcome->max_players, 8u);

  // A joined packet carries its one player both in player and name and as the single entry of
  // players.
  std::optional<Packet> joined = DecodePacket(EncodePlayerJoined({9, "Bo", 0x0200000a}));
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined->kind, PacketKind::kPlayerJoined);
  EXPECT_EQ(joined->player, 9u);
  EXPECT_EQ(joined->name, "Bo");
  EXPECT_EQ(joined->players, (std::vector<PlayerEntry>{{9, "Bo", 0x0200000a}}));

  std::optional<Packet> rejoin = DecodePacket(EncodeRejoin(MakeGuid(1), MakeGuid(50), 4));
  ASSERT_TRUE(rejoin);
  EXPECT_EQ(rejoin->kind, PacketKind::kRejoin);
  EXPECT_EQ(rejoin->game, MakeGuid(1));
  EXPECT_EQ(rejoin->session, MakeGuid(50));
  EXPECT_EQ(rejoin->player, 4u);

  std::optional<Packet> left = DecodePacket(EncodePlayerLeft(9));
  ASSERT_TRUE(left);
  EXPECT_EQ(left->kind, PacketKind::kPlayerLeft);
  EXPECT_EQ(left->player, 9u);
}

TEST(PacketTest, LongNamesAreCut) {
  std::optional<Packet> join = DecodePacket(EncodeJoin({}, {}, std::string(500, 'n')));
  ASSERT_TRUE(join);
  // A 500-byte name arrives as its first kMaxNameLength bytes.
  EXPECT_EQ(join->name, std::string(kMaxNameLength, 'n'));
}

// A real message of id 7 to player 2, the base of the damaged copies below.
Bytes RealTraffic() { return EncodeTraffic(Message(2, kMessageKind, 7, interp::RValue(1.0))); }
Bytes StringTraffic(const std::string& text) {
  return EncodeTraffic(Message(2, kMessageKind, 7, interp::RValue(text)));
}
// Consecutive bytes are overwritten starting at at; bytes.at throws std::out_of_range on a wrong
// offset instead of writing past the end.
Bytes Patched(Bytes bytes, size_t at, std::initializer_list<uint8_t> values) {
  for (uint8_t value : values) bytes.at(at++) = value;
  return bytes;
}
Bytes Cut(Bytes bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}
Bytes Extended(Bytes bytes, uint8_t extra) {
  bytes.push_back(extra);
  return bytes;
}

// With those offsets, byte 5 is the message kind, byte 10 the value flag and bytes 11..14 the
// string length, low byte first.
TEST(PacketTest, MalformedPacketsAreRejected) {
  // Traffic layout: kind(1) player(4) message kind(1) id(4) is string(1)
  // then length(4) + bytes or real(8).
  Bytes welcome = EncodeWelcome(1, "s", {{1, "a"}});
  // A case pairs a label, shown when a decode wrongly succeeds, with the damaged bytes.
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"unknown packet kind", Patched(RealTraffic(), 0, {0})},
      {"packet kind past the last", Patched(RealTraffic(), 0, {7})},
      {"message kind other than 0 and 1", Patched(RealTraffic(), 5, {2})},
      {"value flag other than 0 and 1", Patched(RealTraffic(), 10, {7})},
      {"real cut short", Cut(RealTraffic(), RealTraffic().size() - 1)},
      {"header only", Cut(RealTraffic(), 5)},
      {"trailing byte", Extended(RealTraffic(), 0)},
      {"string longer than the limit", Patched(StringTraffic("abc"), 11, {0x01, 0x7d, 0, 0})},
      {"string length past the end", Patched(StringTraffic("abc"), 11, {4, 0, 0, 0})},
      {"negative string length", Patched(StringTraffic("abc"), 11, {0xff, 0xff, 0xff, 0xff})},
      {"string cut short", Cut(StringTraffic("abc"), StringTraffic("abc").size() - 1)},
      {"join of another protocol version", Patched(EncodeJoin({}, {}, "a"), 1, {99})},
      {"join name length past the end", Patched(EncodeJoin({}, {}, "a"), 34, {5})},
      {"join name longer than the limit",
       Patched(Extended(EncodeJoin({}, {}, std::string(128, 'a')), 'a'), 34, {129})},
      {"welcome with more players than a session holds",
       Patched(welcome, 7, {0x01, 0x01, 0, 0})},
      {"welcome with a player missing", Patched(welcome, 7, {2})},
      {"welcome with a migration flag other than 0 and 1",
       Patched(welcome, welcome.size() - 5, {2})},
      {"welcome without its rules", Cut(welcome, welcome.size() - 5)},
      {"rejoin of another protocol version", Patched(EncodeRejoin({}, {}, 1), 1, {99})},
      {"rejoin cut short", Cut(EncodeRejoin({}, {}, 1), 35)},
      {"player left cut short", Cut(EncodePlayerLeft(3), 4)},
      {"oversized", Bytes(kMaxPacketSize + 1, uint8_t(PacketKind::kPlayerLeft))},
  };
  // Every case must decode to nothing; the label names the one that did not.
  for (const Case& test : cases) EXPECT_FALSE(DecodePacket(test.bytes)) << test.what;
}

// Discovery datagrams use their own encoders and decoders, separate from DecodePacket.
TEST(PacketTest, SessionQueriesAndAnswers) {
  std::optional<Guid> game = DecodeSessionQuery(EncodeSessionQuery(MakeGuid(4)));
  ASSERT_TRUE(game);
  EXPECT_EQ(*game, MakeGuid(4));
  std::optional<SessionAnswer> answer =
      DecodeSessionAnswer(EncodeSessionAnswer({MakeGuid(4), MakeGuid(8), "Arena"}));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->game, MakeGuid(4));
  EXPECT_EQ(answer->session, MakeGuid(8));
  EXPECT_EQ(answer->name, "Arena");

  // Neither decoder takes the other's datagram, a session packet, or a
  // damaged one.
  Bytes query = EncodeSessionQuery(MakeGuid(4));
  // Both datagrams come from the same game and session ids, so a rejection below depends only on
  // the kind of datagram or the damage to it.
  Bytes answer_bytes = EncodeSessionAnswer({MakeGuid(4), MakeGuid(8), "Arena"});
  EXPECT_FALSE(DecodeSessionAnswer(query));
  EXPECT_FALSE(DecodeSessionQuery(answer_bytes));
  EXPECT_FALSE(DecodeSessionQuery(RealTraffic()));
  // Both one byte short and one byte long are refused.
  EXPECT_FALSE(DecodeSessionQuery(Cut(query, query.size() - 1)));
  EXPECT_FALSE(DecodeSessionQuery(Extended(query, 0)));
  EXPECT_FALSE(DecodeSessionAnswer(Cut(answer_bytes, answer_bytes.size() - 1)));
  EXPECT_FALSE(DecodeSessionAnswer(Patched(answer_bytes, 6, {1})));  // an older protocol
}

}  // namespace
}  // namespace vendrel::multiplayer
