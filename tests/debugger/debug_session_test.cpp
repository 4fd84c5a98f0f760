/*
 * Tests the debugger's control session against the single shared game state. Which controls apply
 * depends on the running and paused flags. Control requests queue up, and TakeRequest hands them
 * out one at a time. Local-variable windows stop at kMaxLocalWindows and are reused once hidden.
 * The message log is kept to a bounded size. The fixture resets the global state before and after
 * each test, so flags set in one test never reach the next.
 */
#include "debugger/debug_session.h"

#include <gtest/gtest.h>

#include "runtime/game_state.h"

namespace vendrel::debugger {
namespace {

class DebugSessionTest : public ::testing::Test {
 protected:
  // Game() returns one shared state, so a test that leaves running or paused set would change the
  // allowed controls in later tests without this reset.
  void SetUp() override { runtime::Game() = runtime::GameState(); }
  void TearDown() override { runtime::Game() = runtime::GameState(); }
};

TEST_F(DebugSessionTest, ControlsApplyOnlyInTheirGameState) {
  DebugSession session;
  // With the game not running, Step and Run queue nothing, so the queue below is still empty.
  EXPECT_FALSE(session.CanStop());
  session.Step();
  session.Run();
  EXPECT_EQ(session.TakeRequest(), ControlRequest::kNone);

  runtime::Game().running = true;
  EXPECT_TRUE(session.CanPause());
  EXPECT_FALSE(session.CanRun());
  session.Step();  // only a paused game steps
  EXPECT_EQ(session.TakeRequest(), ControlRequest::kNone);
  // Pause sets the paused flag on the game state directly instead of queueing a request, which is
  // why CanRun turns true at once.
  session.Pause();
  EXPECT_TRUE(runtime::Game().paused);
  EXPECT_TRUE(session.CanRun());
  EXPECT_FALSE(session.CanPause());
}

TEST_F(DebugSessionTest, AStepCountIsTakenOneStepAtATime) {
  runtime::Game().running = true;
  runtime::Game().paused = true;
  DebugSession session;
  // Step(3) queues three separate kStep requests; the fourth take finds the queue empty and gives
  // kNone.
  session.Step(3);
  EXPECT_EQ(session.TakeRequest(), ControlRequest::kStep);
  EXPECT_EQ(session.TakeRequest(), ControlRequest::kStep);
  EXPECT_EQ(session.TakeRequest(), ControlRequest::kStep);
  EXPECT_EQ(session.TakeRequest(), ControlRequest::kNone);
}

TEST_F(DebugSessionTest, RestartAndStopOfAPausedGameWaitForThePausedLoop) {
  runtime::Game().running = true;
  runtime::Game().paused = true;
  DebugSession session;
  // Restart sets the pending room change right away, but a paused loop only moves on when it takes
  // the queued kRun; Stop likewise leaves running true and queues kStop for that loop.
  session.Restart();
  EXPECT_EQ(runtime::Game().pending_room_change, runtime::kRestartGame);
  EXPECT_EQ(session.TakeRequest(), ControlRequest::kRun);
  session.Stop();
  EXPECT_TRUE(runtime::Game().running);
  EXPECT_EQ(session.TakeRequest(), ControlRequest::kStop);
}

TEST_F(DebugSessionTest, LocalWindowsAreReusedOnceHiddenAndStopAtOneHundred) {
  DebugSession session;
  // Each numeric answer becomes an id choice, so "100001" gives id 100001; no such instance
  // exists, hence the window text checked below, and the window after the last slot is refused
  // with nullptr.
  for (int i = 0; i < kMaxLocalWindows; ++i)
    ASSERT_NE(session.ShowLocal(std::to_string(100001 + i)), nullptr) << i;
  EXPECT_EQ(session.ShowLocal("obj_more"), nullptr);
  EXPECT_EQ(session.locals.front().choice.id, 100001);
  EXPECT_EQ(session.locals.front().window.text, "NO SUCH INSTANCE EXISTS");

  // Hiding window 7 frees its slot, so ShowLocal takes it instead of growing the vector, and the
  // size stays at kMaxLocalWindows.
  session.locals[7].window.visible = false;
  LocalWindow* reused = session.ShowLocal("obj_ball");
  ASSERT_EQ(reused, &session.locals[7]);
  EXPECT_EQ(reused->caption, "Local Variables for obj_ball");
  EXPECT_EQ(reused->choice.id, -1);
  EXPECT_EQ(reused->choice.name, "obj_ball");
  EXPECT_EQ(session.locals.size(), size_t(kMaxLocalWindows));
}

TEST_F(DebugSessionTest, SpeedNeedsAWholeNumberAndARoom) {
  DebugSession session;
  EXPECT_FALSE(session.SetSpeed("60"));  // no room yet
  EXPECT_EQ(session.RoomSpeed(), 0);
}

TEST_F(DebugSessionTest, MessagesEachEndWithAnEmptyLineAndTheOldestGo) {
  DebugSession session;
  session.AddMessage("one");
  session.AddMessage("two");
  // Every message gets "\r\n\r\n" appended, which leaves an empty line after each one.
  EXPECT_EQ(session.messages.text, "one\r\n\r\ntwo\r\n\r\n");
  // Two such messages need 2 × 600004 = 1200008 bytes, more than the 1 MiB bound, so text is
  // dropped from the front: the newest message survives whole and "one" is gone.
  const std::string long_message(600000, 'x');
  session.AddMessage(long_message);
  session.AddMessage(long_message);
  const std::string& text = session.messages.text;
  EXPECT_LE(text.size(), size_t(1) << 20);
  EXPECT_TRUE(text.ends_with(long_message + "\r\n\r\n"));
  EXPECT_EQ(text.find("one"), std::string::npos);
}

TEST(ChoiceFromAnswer, IntegersAreIdsAndAnythingElseNames) {
  // A whole number becomes an id; anything else, including "12a" and the empty string, gives id
  // -1.
  EXPECT_EQ(ChoiceFromAnswer("100004").id, 100004);
  EXPECT_EQ(ChoiceFromAnswer("100004").name, "##########");
  EXPECT_EQ(ChoiceFromAnswer("12a").id, -1);
  EXPECT_EQ(ChoiceFromAnswer("12a").name, "12a");
  EXPECT_EQ(ChoiceFromAnswer("").id, -1);
}

}  // namespace
}  // namespace vendrel::debugger
