// The mplay_* built-ins as game code calls them: what they give without a
// connection or session, the connection kinds Linux does not have, and a
// session of one player on the loopback address.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

#include "multiplayer/function_families.h"
#include "multiplayer/session.h"
#include "tests/builtin_call.h"

namespace vendrel::multiplayer {
namespace {

using interp::RValue;
using testing::CallBuiltin;

// Real and Text wrap a double or a string as an interpreter value, so argument lists below can mix
// both kinds as game code would.
RValue Real(double value) { return RValue(value); }
RValue Text(std::string value) { return RValue(std::move(value)); }

// Every test starts with discovery aimed at loopback and ends with mplay_end, so a connection or
// session opened by one test is closed before the next one runs.
class MultiplayerFunctionsTest : public ::testing::Test {
 protected:
  // Registration happens once for the whole suite, before any test looks up an mplay_* name
  // through CallBuiltin.
  static void SetUpTestSuite() { RegisterMultiplayerFunctions(); }
  void SetUp() override {
    NetworkSettings settings;
    settings.discovery_address = "127.0.0.1";
    TheMultiplayer().SetSettings(settings);
  }
  // Ending here runs even when an ASSERT stops a test early, which keeps the next test's first
  // mplay_init_tcpip from returning 0 for an existing connection.
  void TearDown() override { CallBuiltin("mplay_end", {}); }
  // Only the real part of the result comes back; string results such as mplay_player_name are read
  // with CallBuiltin and .str instead.
  static double Call(const std::string& name, std::vector<RValue> args = {}) {
    return CallBuiltin(name, std::move(args)).real;
  }
  // Creates a session of one player on a port of this process's own.
  static bool CreateSession() {
    // Ports stay in 30000..49999 and differ between processes: with pid 1000, attempt 0 gives
    // 30000 + 11000 % 20000 = 41000 and attempt 1 gives 41137.
    for (int attempt = 0; attempt < 20; ++attempt) {
      const int port = 30000 + (getpid() * 11 + attempt * 137) % 20000;
      // Ending first clears a connection left by a failed attempt, since a second mplay_init_tcpip
      // without it returns 0.
      CallBuiltin("mplay_end", {});
      // The session is named Solo, allows 4 players and has its own player named me; both steps
      // must return 1 on the same port.
      if (Call("mplay_init_tcpip", {Text("127.0.0.1:" + std::to_string(port))}) == 1 &&
          Call("mplay_session_create", {Text("Solo"), Real(4), Text("me")}) == 1)
        return true;
    }
    // After 20 ports without a session, ASSERT_TRUE in the caller stops the test.
    return false;
  }
};

TEST_F(MultiplayerFunctionsTest, ConnectionKindsLinuxLacksAreUnavailable) {
  EXPECT_EQ(Call("mplay_init_ipx"), 0);
  EXPECT_EQ(Call("mplay_init_modem", {Text(""), Text("555")}), 0);
  EXPECT_EQ(Call("mplay_init_serial", {Real(1), Real(9600), Real(0), Real(0), Real(0)}), 0);
  // The three unavailable kinds return 0 and leave the connect status at 0.
  EXPECT_EQ(Call("mplay_connect_status"), 0);
  // A failed attempt leaves room for another.
  EXPECT_EQ(Call("mplay_init_tcpip", {Text("127.0.0.1")}), 1);
  // Status 2 is also what remains after mplay_session_end keeps the connection, as the one-player
  // test shows.
  EXPECT_EQ(Call("mplay_connect_status"), 2);
}

TEST_F(MultiplayerFunctionsTest, ASecondInitialisationLeavesTheConnection) {
  ASSERT_EQ(Call("mplay_init_tcpip", {Text("127.0.0.1:4000")}), 1);
  // A second initialisation of any kind returns 0, and the session port stays the one from the
  // first call.
  EXPECT_EQ(Call("mplay_init_tcpip", {Text("127.0.0.1:5000")}), 0);
  EXPECT_EQ(Call("mplay_init_ipx"), 0);
  EXPECT_EQ(TheMultiplayer().SessionPort(), 4000);
  CallBuiltin("mplay_end", {});
  EXPECT_EQ(Call("mplay_connect_status"), 0);
  // A port that is not a number counts as none given.
  ASSERT_EQ(Call("mplay_init_tcpip", {Text("127.0.0.1:http")}), 1);
  EXPECT_EQ(TheMultiplayer().SessionPort(), kDefaultPort);
}

TEST_F(MultiplayerFunctionsTest, WithoutASessionEverythingGivesItsNeutralResult) {
  EXPECT_EQ(Call("mplay_session_find"), 0);
  EXPECT_EQ(CallBuiltin("mplay_session_name", {Real(0)}).str, "");
  EXPECT_EQ(Call("mplay_session_join", {Real(0), Text("me")}), 0);
  EXPECT_EQ(Call("mplay_session_create", {Text("s"), Real(0), Text("me")}), 0);
  EXPECT_EQ(Call("mplay_session_status"), 0);
  // An empty address is accepted, so the checks after this run with a connection but still no
  // session.
  ASSERT_EQ(Call("mplay_init_tcpip", {Text("")}), 1);
  EXPECT_EQ(Call("mplay_player_find"), 0);
  EXPECT_EQ(CallBuiltin("mplay_player_name", {Real(0)}).str, "");
  EXPECT_EQ(Call("mplay_player_id", {Real(0)}), 0);
  EXPECT_EQ(Call("mplay_data_write", {Real(0), Real(1)}), 0);
  EXPECT_EQ(Call("mplay_data_read", {Real(0)}), 0);
  EXPECT_EQ(Call("mplay_message_send", {Real(0), Real(1), Real(1)}), 0);
  EXPECT_EQ(Call("mplay_message_send_guaranteed", {Real(0), Real(1), Real(1)}), 0);
  EXPECT_EQ(Call("mplay_message_receive", {Real(0)}), 0);
  EXPECT_EQ(Call("mplay_message_count", {Real(0)}), 0);
  // With no received message, the sender name is the text "(unknown)" rather than "".
  EXPECT_EQ(CallBuiltin("mplay_message_name", {}).str, "(unknown)");
}

TEST_F(MultiplayerFunctionsTest, ASessionOfOnePlayer) {
  ASSERT_TRUE(CreateSession());
  EXPECT_EQ(Call("mplay_session_status"), 1);
  // A second create while a session is open returns 0.
  EXPECT_EQ(Call("mplay_session_create", {Text("again"), Real(0), Text("me")}), 0);
  ASSERT_EQ(Call("mplay_player_find"), 1);
  EXPECT_EQ(CallBuiltin("mplay_player_name", {Real(0)}).str, "me");
  // The own player's id is kept as the addressee for later sends and counts.
  const double me = Call("mplay_player_id", {Real(0)});
  EXPECT_GT(me, 0);
  // Index 1 is past the only player, so the name is empty.
  EXPECT_EQ(CallBuiltin("mplay_player_name", {Real(1)}).str, "");

  // Shared data: a read grows the cells; indexes outside 0..1000000 are refused.
  EXPECT_EQ(Call("mplay_data_read", {Real(5)}), 0);
  // Reading index 5 returns 0 and grows the cells to at least indexes 0..5.
  EXPECT_GE(TheMultiplayer().shared.Size(), 6u);
  EXPECT_EQ(Call("mplay_data_write", {Real(-1), Real(1)}), 0);
  EXPECT_EQ(Call("mplay_data_write", {Real(1000001), Real(1)}), 0);
  // Cells hold strings as well as reals.
  EXPECT_EQ(Call("mplay_data_write", {Real(3), Text("three")}), 1);
  EXPECT_EQ(CallBuiltin("mplay_data_read", {Real(3)}).str, "three");

  // A name not in the session is no addressee; the own player is one, and
  // a long string arrives cut to its first 32000 bytes.
  EXPECT_EQ(Call("mplay_message_send", {Text("nobody"), Real(1), Real(1)}), 0);
  // A real 0 is accepted as addressee in this session, where the unknown name "nobody" was not.
  EXPECT_EQ(Call("mplay_message_send", {Real(0), Real(1), Real(1)}), 1);
  EXPECT_EQ(
      Call("mplay_message_send_guaranteed", {Text("me"), Real(7), Text(std::string(40000, 'z'))}),
      1);
  EXPECT_EQ(Call("mplay_message_count", {Real(me)}), 1);
  EXPECT_EQ(Call("mplay_message_receive", {Text("nobody")}), 0);
  // Neither an unknown name nor a negative index yields a message.
  EXPECT_EQ(Call("mplay_message_receive", {Real(-1)}), 0);
  ASSERT_EQ(Call("mplay_message_receive", {Text("me")}), 1);
  EXPECT_EQ(Call("mplay_message_id"), 7);
  // The 40000-byte value arrives as its first 32000 bytes.
  EXPECT_EQ(CallBuiltin("mplay_message_value", {}).str, std::string(32000, 'z'));
  EXPECT_EQ(Call("mplay_message_player"), me);
  EXPECT_EQ(CallBuiltin("mplay_message_name", {}).str, "me");

  // Cleared messages are gone; the current message stays.
  Call("mplay_message_send", {Real(me), Real(8), Real(8)});
  // The queue for me is emptied, while the message already received keeps id 7.
  Call("mplay_message_clear", {Real(me)});
  EXPECT_EQ(Call("mplay_message_count", {Real(0)}), 0);
  EXPECT_EQ(Call("mplay_message_id"), 7);

  CallBuiltin("mplay_session_end", {});
  EXPECT_EQ(Call("mplay_session_status"), 0);
  EXPECT_EQ(Call("mplay_connect_status"), 2);
  // Ending the session drops the current message sender back to "(unknown)".
  EXPECT_EQ(CallBuiltin("mplay_message_name", {}).str, "(unknown)");
}

TEST_F(MultiplayerFunctionsTest, IpAddressIsDottedDecimalOrEmpty) {
  const std::string address = CallBuiltin("mplay_ipaddress", {}).str;
  if (!address.empty()) {
    // The pattern checks four groups of one to three digits, not that each group is at most 255;
    // an empty address passes without a check.
    EXPECT_TRUE(std::regex_match(address, std::regex(R"(\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3})")))
        << address;
  }
}

}  // namespace
}  // namespace vendrel::multiplayer
