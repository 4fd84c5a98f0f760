// The receive queue and the shared data cells: arrival order, sender
// filters, the capacity of 4000 and the room that taking makes.
#include <gtest/gtest.h>

#include "multiplayer/flood_guard.h"
#include "multiplayer/receive_queue.h"
#include "multiplayer/shared_data.h"

namespace vendrel::multiplayer {
namespace {

// Each message's real value is ten times its id, so a taken message shows which one it was: id 2
// carries 20.0.
TMess From(uint32_t player, int32_t id) {
  TMess message;
  message.player = player;
  message.id = id;
  message.value.SetReal(id * 10.0);
  return message;
}

TEST(ReceiveQueueTest, TakesInArrivalOrderBySender) {
  ReceiveQueue queue;
  // Four messages arrive, two of them from player 1. The filter {0} counts all four, {1} counts
  // only player 1's two, and {-1} matches nothing.
  for (auto [player, id] : {std::pair{1u, 1}, {2u, 2}, {1u, 3}, {3u, 4}})
    queue.Append(From(player, id));
  EXPECT_EQ(queue.Count({0}), 4u);
  EXPECT_EQ(queue.Count({1}), 2u);
  EXPECT_EQ(queue.Count({-1}), 0u);
  TMess taken;
  // Both {-1} and a sender with nothing queued (9) make Take return false.
  EXPECT_FALSE(queue.Take({-1}, taken));
  EXPECT_FALSE(queue.Take({9}, taken));
  // Taking with {2} passes over the older message from player 1. The later takes with {0} then get
  // ids 1 and 3, in the order they arrived.
  ASSERT_TRUE(queue.Take({2}, taken));
  EXPECT_EQ(taken.id, 2);
  EXPECT_EQ(taken.value.real, 20.0);
  ASSERT_TRUE(queue.Take({0}, taken));
  EXPECT_EQ(taken.id, 1);
  ASSERT_TRUE(queue.Take({0}, taken));
  EXPECT_EQ(taken.id, 3);
  // After ids 2, 1 and 3 are taken, only id 4 from player 3 is left, so clearing sender 3 empties
  // the queue.
  queue.Clear({3});
  EXPECT_EQ(queue.Count({0}), 0u);
  EXPECT_FALSE(queue.Take({0}, taken));
}

TEST(ReceiveQueueTest, The4001stUntakenMessageIsDropped) {
  ReceiveQueue queue;
  // The first 4000 appends succeed. The next one returns false and the count stays at 4000.
  for (int i = 0; i < 4000; ++i) EXPECT_TRUE(queue.Append(From(1, i)));
  EXPECT_FALSE(queue.Append(From(1, 4000)));
  EXPECT_EQ(queue.Count({0}), 4000u);
  // Taking one makes room for one more, which comes last.
  TMess taken;
  ASSERT_TRUE(queue.Take({0}, taken));
  EXPECT_EQ(taken.id, 0);
  // One take frees exactly one place, so 4001 fits and 4002 is refused. Draining the queue ends on
  // 4001, which shows the late message went to the back.
  EXPECT_TRUE(queue.Append(From(1, 4001)));
  EXPECT_FALSE(queue.Append(From(1, 4002)));
  int last = -1;
  while (queue.Take({0}, taken)) last = taken.id;
  EXPECT_EQ(last, 4001);
}

TEST(ReceiveQueueTest, ClearingOneSenderKeepsTheOthersInOrder) {
  ReceiveQueue queue;
  // Even ids come from sender 1 and odd ids from sender 2. Clearing sender 1 leaves 2000 messages
  // and frees 2000 places, which the next loop fills completely. The oldest message left is id 1,
  // from sender 2.
  for (int i = 0; i < 4000; ++i) queue.Append(From(i % 2 == 0 ? 1 : 2, i));
  queue.Clear({1});
  EXPECT_EQ(queue.Count({0}), 2000u);
  for (int i = 0; i < 2000; ++i) EXPECT_TRUE(queue.Append(From(3, i)));
  TMess taken;
  ASSERT_TRUE(queue.Take({0}, taken));
  EXPECT_EQ(taken.id, 1);
}

TEST(SharedDataTest, GrowsOnReadAndIgnoresIndexesOutsideTheRange) {
  SharedData shared;
  // Reading index 5 of an empty store gives 0.0 and grows it to six cells, indexes 0 to 5.
  EXPECT_EQ(shared.Read(5).real, 0.0);
  EXPECT_EQ(shared.Size(), 6u);
  // Writes to -1 and to 1000001 are dropped, reads there give 0.0, and the size stays 6.
  for (int64_t index : {int64_t(-1), int64_t(1000001)}) {
    shared.Write(index, interp::RValue(3.0));
    EXPECT_EQ(shared.Read(index).real, 0.0);
  }
  EXPECT_EQ(shared.Size(), 6u);
  shared.Write(2, interp::RValue(std::string("two")));
  EXPECT_EQ(shared.Read(2).str, "two");
}

TEST(FloodGuardTest, CutsOffAPeerOverItsLimitsWithinOneSecond) {
  // The first argument of Admit is a byte count and the second a time in milliseconds. Here the
  // full packet allowance lands at 500 ms, and one more packet at 999 ms, still the same second,
  // is refused.
  FloodGuard packets;
  for (uint32_t i = 0; i < FloodGuard::kMaxPacketsPerSecond; ++i)
    ASSERT_TRUE(packets.Admit(1, 500));
  EXPECT_FALSE(packets.Admit(1, 999));

  FloodGuard spread;
  for (uint32_t i = 0; i < FloodGuard::kMaxPacketsPerSecond; ++i) ASSERT_TRUE(spread.Admit(1, 0));
  // The same allowance at 0 ms does not block a packet at 1000 ms.
  EXPECT_TRUE(spread.Admit(1, 1000));  // a new second

  FloodGuard bytes;
  // The whole byte allowance at once is admitted, but a single further byte 10 ms later is not.
  EXPECT_TRUE(bytes.Admit(FloodGuard::kMaxBytesPerSecond, 0));
  EXPECT_FALSE(bytes.Admit(1, 10));

  FloodGuard malformed;
  // The first kMaxMalformed counts return true and the one after returns false.
  for (uint32_t i = 0; i < FloodGuard::kMaxMalformed; ++i) ASSERT_TRUE(malformed.CountMalformed());
  EXPECT_FALSE(malformed.CountMalformed());
}

}  // namespace
}  // namespace vendrel::multiplayer
