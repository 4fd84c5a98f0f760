// Sessions between machines in one process, over the loopback address only:
// finding (queries sent to 127.0.0.1), joining, messages and shared data,
// leaving, and peers that send malformed packets. Every wait is bounded.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <unistd.h>

#include "multiplayer/session.h"
#include "platform/network.h"

namespace vendrel::multiplayer {
namespace {

// Only the first byte varies with [seed], so GameGuid(1) and GameGuid(2) give two different game
// ids.
Guid GameGuid(uint8_t seed) {
  Guid guid{};
  guid[0] = seed;
  guid[15] = 0x5a;
  return guid;
}

// A port of this test process's own, so that parallel runs do not meet.
uint16_t TestPort(int attempt) { return uint16_t(30000 + (getpid() * 7 + attempt * 131) % 20000); }

NetworkSettings LoopbackSettings(uint16_t port, uint8_t game = 1) {
  NetworkSettings settings;
  settings.port = port;
  settings.discovery_address = "127.0.0.1";
  settings.game = GameGuid(game);
  return settings;
}

// Creates a session on a free port of the loopback range; the port.
uint16_t Host(Multiplayer& host, const std::string& session, int64_t max_players = 0) {
  // Up to 20 ports are tried. For example, pid 1000 gives 30000 + 7000 = 37000 on attempt 0 and
  // 37131 on attempt 1. End is called before every attempt, so each try starts from an ended
  // machine.
  for (int attempt = 0; attempt < 20; ++attempt) {
    const uint16_t port = TestPort(attempt);
    host.End();
    host.SetSettings(LoopbackSettings(port));
    if (host.InitTcpip("") && host.CreateSession(session, max_players, "host")) return port;
  }
  // The function returns 0 when all attempts fail, and every caller asserts that the port is not
  // 0.
  ADD_FAILURE() << "no free port for a session";
  return 0;
}

// Services [host] on a thread of its own while [work] runs (joining waits
// for the host to answer).
template <class Work>
void WithHostServiced(Multiplayer& host, Work work) {
  // The pump thread stops once [stop] is set, or after 5000 rounds of about 1 ms even if it never
  // is.
  std::atomic<bool> stop = false;
  std::thread pump([&] {
    for (int i = 0; i < 5000 && !stop; ++i) {
      host.Drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  // A failing ASSERT inside [work] returns only from the lambda. So [stop] is still set and the
  // thread still joined.
  work();
  stop = true;
  pump.join();
}

// Drains every machine until [done] holds, at most about two seconds.
template <class Done>
bool DrainUntil(std::initializer_list<Multiplayer*> machines, Done done) {
  // Each round drains every machine once before checking [done]. After 2000 rounds it gives up and
  // returns false.
  for (int i = 0; i < 2000; ++i) {
    for (Multiplayer* machine : machines) machine->Drain();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TMess MessageTo(uint32_t player, int32_t id, interp::RValue value) {
  TMess message;
  message.player = player;
  message.id = id;
  message.value = std::move(value);
  return message;
}

TEST(SessionTest, FindJoinExchangeAndLeave) {
  Multiplayer host;
  const uint16_t port = Host(host, "Arena");
  ASSERT_NE(port, 0);
  Multiplayer ann(LoopbackSettings(port)), bo(LoopbackSettings(port));
  // Ann gives no address, so its queries go to the discovery address. Bo names the host's address
  // and port directly.
  ASSERT_TRUE(ann.InitTcpip(""));  // queries go to the discovery address
  ASSERT_TRUE(bo.InitTcpip("127.0.0.1:" + std::to_string(port)));
  // Finding and joining both wait on host replies, which only the pump thread produces.
  WithHostServiced(host, [&] {
    ASSERT_EQ(ann.FindSessions(), 1u);
    EXPECT_EQ(ann.FoundSessions()[0].name, "Arena");
    EXPECT_TRUE(ann.JoinSession(0, "Ann"));
    ASSERT_EQ(bo.FindSessions(), 1u);
    EXPECT_TRUE(bo.JoinSession(0, "Bo"));
  });
  EXPECT_EQ(ann.State(), SessionState::kJoined);
  // The host stays kCreated, while a joiner is kJoined.
  EXPECT_EQ(host.State(), SessionState::kCreated);
  ASSERT_TRUE(DrainUntil({&host, &ann, &bo}, [&] {
    return host.FindPlayers().size() == 3 && ann.FindPlayers().size() == 3 &&
           bo.FindPlayers().size() == 3;
  }));
  // Each machine lists itself first, then the others in join order: host, then Bo.
  EXPECT_EQ(ann.PlayerList()[0].name, "Ann");
  EXPECT_EQ(ann.PlayerList()[1].name, "host");
  EXPECT_EQ(ann.PlayerList()[2].name, "Bo");
  const uint32_t host_id = host.OwnPlayerId(), ann_id = ann.OwnPlayerId(), bo_id = bo.OwnPlayerId();

  // To all, to one, guaranteed and not; through the host between joiners.
  EXPECT_TRUE(ann.Send(MessageTo(0, 1, interp::RValue(std::string("hi all"))), true));
  EXPECT_TRUE(bo.Send(MessageTo(ann_id, 2, interp::RValue(2.5)), true));
  EXPECT_TRUE(host.Send(MessageTo(bo_id, 3, interp::RValue(3.0)), false));
  // A player id that no one has makes Send return false.
  EXPECT_FALSE(ann.Send(MessageTo(999, 4, interp::RValue(4.0)), true));
  // A cell written on one machine appears in the shared cells of every machine.
  EXPECT_TRUE(ann.WriteData(4, interp::RValue(std::string("cell"))));
  ASSERT_TRUE(DrainUntil({&host, &ann, &bo}, [&] {
    return host.queue.Count({0}) == 1 && ann.queue.Count({0}) == 1 && bo.queue.Count({0}) == 2 &&
           bo.shared.Read(4).str == "cell";
  }));
  TMess got;
  ASSERT_TRUE(host.queue.Take({ann_id}, got));
  EXPECT_EQ(got.value.str, "hi all");
  ASSERT_TRUE(ann.queue.Take({bo_id}, got));
  EXPECT_EQ(got.id, 2);
  EXPECT_EQ(got.value.real, 2.5);
  // The host's unguaranteed message, id 3, also arrives here over loopback.
  ASSERT_TRUE(bo.queue.Take({host_id}, got));
  EXPECT_EQ(got.id, 3);
  EXPECT_EQ(host.shared.Read(4).str, "cell");
  EXPECT_EQ(ann.shared.Read(4).str, "cell");

  // Bo leaves; the others see it.
  bo.EndSession();
  // EndSession sets Bo back to kNone at once. The other two drop to two players only after
  // draining.
  EXPECT_EQ(bo.State(), SessionState::kNone);
  ASSERT_TRUE(DrainUntil({&host, &ann}, [&] {
    return host.FindPlayers().size() == 2 && ann.FindPlayers().size() == 2;
  }));
  // Sending to a player who has left fails, just as for an unknown id.
  EXPECT_FALSE(ann.Send(MessageTo(bo_id, 5, interp::RValue(5.0)), true));
  EXPECT_EQ(host.Statistics().malformed_packets, 0u);
}

TEST(SessionTest, SessionsOfAnotherGameAreNotFound) {
  Multiplayer host;
  const uint16_t port = Host(host, "Arena");
  ASSERT_NE(port, 0);
  Multiplayer other(LoopbackSettings(port, 2));
  ASSERT_TRUE(other.InitTcpip(""));
  // Seed 2 gives a different game id, so nothing is found even on the same port.
  WithHostServiced(host, [&] { EXPECT_EQ(other.FindSessions(), 0u); });
}

TEST(SessionTest, AFullSessionIsNeitherOfferedNorJoined) {
  Multiplayer host;
  // A limit of 2 counts the host as well, so the session is full once one player joins. Third's
  // search then finds nothing, and second's join through its earlier result fails, leaving it
  // kNone.
  const uint16_t port = Host(host, "Duel", 2);
  ASSERT_NE(port, 0);
  Multiplayer first(LoopbackSettings(port)), second(LoopbackSettings(port)),
      third(LoopbackSettings(port));
  ASSERT_TRUE(first.InitTcpip(""));
  ASSERT_TRUE(second.InitTcpip(""));
  ASSERT_TRUE(third.InitTcpip(""));
  WithHostServiced(host, [&] {
    ASSERT_EQ(first.FindSessions(), 1u);
    ASSERT_EQ(second.FindSessions(), 1u);
    EXPECT_TRUE(first.JoinSession(0, "one"));
    EXPECT_EQ(third.FindSessions(), 0u);
    EXPECT_FALSE(second.JoinSession(0, "two"));
  });
  EXPECT_EQ(second.State(), SessionState::kNone);
  EXPECT_EQ(host.FindPlayers().size(), 2u);
}

TEST(SessionTest, APeerSendingMalformedPacketsIsCutOff) {
  Multiplayer host;
  const uint16_t port = Host(host, "Arena");
  ASSERT_NE(port, 0);
  // The raw peer connects at the transport level but never joins, so everything it sends goes
  // straight to the host's packet checks.
  auto raw = platform::NetHost::Create({});
  ASSERT_NE(raw, nullptr);
  platform::NetAddress address;
  ASSERT_TRUE(platform::ResolveAddress("127.0.0.1", port, address));
  const int peer = raw->Connect(address);
  platform::NetEvent event;
  bool connected = false, disconnected = false;
  auto pump = [&] {
    host.Drain();
    // A timeout of 1 drains every pending event. The flags latch once set.
    while (raw->Service(event, 1)) {
      connected |= event.kind == platform::NetEvent::Kind::kConnected;
      disconnected |= event.kind == platform::NetEvent::Kind::kDisconnected;
    }
  };
  for (int i = 0; i < 2000 && !connected; ++i) pump();
  ASSERT_TRUE(connected);
  // Five kinds of bad input are cycled: empty, a lone 0, unknown kind 99, a traffic packet cut
  // short, and a player-left packet from this peer. Every packet sent counts as malformed, so the
  // total equals kMaxMalformed + 1.
  const std::vector<std::vector<uint8_t>> garbage = {
      {}, {0}, {99, 1, 2}, {uint8_t(PacketKind::kTraffic), 1}, EncodePlayerLeft(1)};
  for (uint32_t i = 0; i <= FloodGuard::kMaxMalformed; ++i)
    ASSERT_TRUE(raw->Send(peer, garbage[i % garbage.size()], true));
  for (int i = 0; i < 2000 && !disconnected; ++i) pump();
  EXPECT_TRUE(disconnected);
  // One packet past the limit cuts the peer off. The host then lists only itself.
  EXPECT_EQ(host.Statistics().malformed_packets, FloodGuard::kMaxMalformed + 1);
  EXPECT_EQ(host.Statistics().peers_cut_off, 1u);
  EXPECT_EQ(host.FindPlayers().size(), 1u);
}

// The session's timers read this clock, which the test moves itself.
int64_t g_test_clock_ms = 0;
// The timers read this clock, so the tests can place a bound exactly, for example 3000 against
// 3001.
int64_t TestClockMs() { return g_test_clock_ms; }

NetworkSettings TestClockSettings(uint16_t port) {
  NetworkSettings settings = LoopbackSettings(port);
  settings.clock_ms = TestClockMs;
  return settings;
}

// Joins [machines] to the session on [port] that [host] serves, in order.
void JoinAll(Multiplayer& host, uint16_t port, std::initializer_list<Multiplayer*> machines,
             std::initializer_list<const char*> names) {
  // Each machine connects by address, expects exactly one session, and joins it in turn. [names]
  // advances in step with [machines], so it needs at least as many entries.
  WithHostServiced(host, [&] {
    auto name = names.begin();
    for (Multiplayer* machine : machines) {
      ASSERT_TRUE(machine->InitTcpip("127.0.0.1:" + std::to_string(port)));
      ASSERT_EQ(machine->FindSessions(), 1u);
      ASSERT_TRUE(machine->JoinSession(0, *name++));
    }
  });
}

std::vector<std::string> NamesOf(Multiplayer& machine) {
  std::vector<std::string> names;
  for (const PlayerEntry& player : machine.FindPlayers()) names.push_back(player.name);
  return names;
}

TEST(SessionTest, WithMigrationTheFirstJoinerHostsWhenTheHostLeaves) {
  g_test_clock_ms = 0;
  Multiplayer host;
  host.host_migration = true;
  const uint16_t port = Host(host, "Relay");
  ASSERT_NE(port, 0);
  // Ann and Bo run on the test clock. Dee uses the real clock and is never drained after the host
  // ends.
  Multiplayer ann(TestClockSettings(port)), bo(TestClockSettings(port)), dee(LoopbackSettings(port));
  JoinAll(host, port, {&ann, &bo, &dee}, {"Ann", "Bo", "Dee"});
  ASSERT_TRUE(DrainUntil({&host, &ann, &bo, &dee}, [&] {
    return ann.FindPlayers().size() == 4 && bo.FindPlayers().size() == 4 &&
           dee.FindPlayers().size() == 4;
  }));
  const uint32_t ann_id = ann.OwnPlayerId(), bo_id = bo.OwnPlayerId();

  // The host leaves; Dee is not heard from again (never drained).
  host.End();
  // The test retries until Bo's Send to Ann succeeds, and uses that as the sign that the group has
  // re-formed around Ann.
  ASSERT_TRUE(DrainUntil({&ann, &bo}, [&] {
    return bo.Send(MessageTo(ann_id, 1, interp::RValue(std::string("to the new host"))), true);
  }));
  // Ann, the first joiner, takes the host's place. Dee, though silent, is still listed on both
  // machines.
  EXPECT_EQ(NamesOf(ann), (std::vector<std::string>{"Ann", "Bo", "Dee"}));
  EXPECT_EQ(NamesOf(bo), (std::vector<std::string>{"Bo", "Ann", "Dee"}));
  // The new host still reports kJoined, not kCreated.
  EXPECT_EQ(ann.State(), SessionState::kJoined);
  EXPECT_TRUE(ann.Send(MessageTo(0, 2, interp::RValue(2.0)), true));
  ASSERT_TRUE(DrainUntil({&ann, &bo}, [&] {
    return ann.queue.Count({bo_id}) == 1 && bo.queue.Count({ann_id}) == 1;
  }));
  TMess got;
  ASSERT_TRUE(ann.queue.Take({0}, got));
  EXPECT_EQ(got.value.str, "to the new host");

  // A newcomer finds the session at the new host and joins it.
  Multiplayer cy(LoopbackSettings(port));
  JoinAll(ann, port, {&cy}, {"Cy"});
  ASSERT_TRUE(DrainUntil({&ann, &bo, &cy}, [&] {
    return ann.FindPlayers().size() == 4 && bo.FindPlayers().size() == 4 &&
           cy.FindPlayers().size() == 4;
  }));
  EXPECT_GT(cy.OwnPlayerId(), dee.OwnPlayerId());  // no id is given twice

  // Dee's place is kept for the time a player has to rejoin, then given up.
  g_test_clock_ms = 10000;
  for (int i = 0; i < 20; ++i) ann.Drain();
  EXPECT_EQ(ann.FindPlayers().size(), 4u);
  g_test_clock_ms = 10001;
  ASSERT_TRUE(DrainUntil({&ann, &bo, &cy}, [&] {
    return ann.FindPlayers().size() == 3 && bo.FindPlayers().size() == 3 &&
           cy.FindPlayers().size() == 3;
  }));
  // Cy takes the third place in Bo's list once Dee is dropped.
  EXPECT_EQ(NamesOf(bo), (std::vector<std::string>{"Bo", "Ann", "Cy"}));
  dee.End();
}

TEST(SessionTest, WithoutMigrationThePlayersAreLeftAloneWhenTheHostLeaves) {
  Multiplayer host;
  const uint16_t port = Host(host, "Arena");
  ASSERT_NE(port, 0);
  Multiplayer ann(LoopbackSettings(port)), bo(LoopbackSettings(port));
  JoinAll(host, port, {&ann, &bo}, {"Ann", "Bo"});
  ASSERT_TRUE(DrainUntil({&host, &ann, &bo}, [&] {
    return ann.FindPlayers().size() == 3 && bo.FindPlayers().size() == 3;
  }));
  const uint32_t bo_id = bo.OwnPlayerId();
  host.End();
  // Without migration, each joiner ends up listing only itself.
  ASSERT_TRUE(DrainUntil({&ann, &bo}, [&] {
    return ann.FindPlayers().size() == 1 && bo.FindPlayers().size() == 1;
  }));
  // The state stays kJoined, but sending to Bo fails, and a newcomer finds no session on the port.
  EXPECT_EQ(ann.State(), SessionState::kJoined);
  EXPECT_FALSE(ann.Send(MessageTo(bo_id, 1, interp::RValue(1.0)), true));
  Multiplayer cy(LoopbackSettings(port));
  ASSERT_TRUE(cy.InitTcpip("127.0.0.1:" + std::to_string(port)));
  EXPECT_EQ(cy.FindSessions(), 0u);
}

TEST(SessionTest, APeerThatNeverJoinsIsCutOffAfterThreeSeconds) {
  g_test_clock_ms = 0;
  Multiplayer host;
  const uint16_t port = Host(host, "Arena");
  ASSERT_NE(port, 0);
  NetworkSettings settings = LoopbackSettings(port);
  settings.clock_ms = TestClockMs;
  // The test clock is swapped in after the session exists. Ann joins within the first 3000 ms and
  // is kept afterwards.
  host.SetSettings(settings);
  // A player that joins at once stays whatever the clock says.
  Multiplayer ann(LoopbackSettings(port));
  ASSERT_TRUE(ann.InitTcpip("127.0.0.1:" + std::to_string(port)));
  WithHostServiced(host, [&] {
    ASSERT_EQ(ann.FindSessions(), 1u);
    ASSERT_TRUE(ann.JoinSession(0, "Ann"));
  });
  auto idle = platform::NetHost::Create({});
  ASSERT_NE(idle, nullptr);
  platform::NetAddress address;
  ASSERT_TRUE(platform::ResolveAddress("127.0.0.1", port, address));
  idle->Connect(address);
  platform::NetEvent event;
  bool connected = false, disconnected = false;
  auto pump = [&] {
    host.Drain();
    ann.Drain();
    while (idle->Service(event, 1)) {
      connected |= event.kind == platform::NetEvent::Kind::kConnected;
      disconnected |= event.kind == platform::NetEvent::Kind::kDisconnected;
    }
  };
  for (int i = 0; i < 2000 && !connected; ++i) pump();
  ASSERT_TRUE(connected);
  // Twenty rounds at time 0 let the host register the connection before the clock moves.
  for (int i = 0; i < 20; ++i) pump();

  // At exactly 3000 ms the idle peer is kept.
  g_test_clock_ms = 3000;  // the bound itself: not yet
  for (int i = 0; i < 20; ++i) pump();
  EXPECT_FALSE(disconnected);
  EXPECT_EQ(host.Statistics().peers_cut_off, 0u);

  // One millisecond past the bound, the idle peer is disconnected and counted as cut off. Ann
  // stays on both machines' lists.
  g_test_clock_ms = 3001;
  for (int i = 0; i < 2000 && !disconnected; ++i) pump();
  EXPECT_TRUE(disconnected);
  EXPECT_EQ(host.Statistics().peers_cut_off, 1u);
  ASSERT_EQ(host.FindPlayers().size(), 2u);
  EXPECT_EQ(host.PlayerList()[1].name, "Ann");
  EXPECT_EQ(ann.FindPlayers().size(), 2u);
}

}  // namespace
}  // namespace vendrel::multiplayer
