/*
 * Tests EventRing's merging and overflow: a notification of the same kind as the one just posted
 * replaces it, and a full ring drops its oldest entry. Drain calls Take until it returns false and
 * collects everything in order.
 */
#include "player/EventRing.h"

#include <gtest/gtest.h>

#include <vector>

namespace quadrel {
namespace {

std::vector<Notification> Drain(EventRing& ring) {
  std::vector<Notification> out;
  Notification n;
  while (ring.Take(n)) out.push_back(n);
  return out;
}

TEST(EventRing, ABurstOfOneKindLeavesOnlyTheNewest) {
  EventRing ring;
  ring.Post({Notification::Position, 0, 100});
  ring.Post({Notification::Position, 0, 200});
  ring.Post({Notification::State, 1, 0});
  ring.Post({Notification::State, 2, 0});
  const auto got = Drain(ring);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].position, 200);
  EXPECT_EQ(got[1].value, 2);
  EXPECT_FALSE(ring.NotEmpty().IsSet());
}

TEST(EventRing, AFullRingLosesItsOldest) {
  EventRing ring;
  // Kinds alternate, so no post merges with its neighbour and every post takes a slot. After ten
  // posts, nine come back.
  for (int i = 0; i < 9; ++i) ring.Post({i % 2 ? Notification::State : Notification::Position, i, i});
  EXPECT_TRUE(ring.NotEmpty().IsSet());
  ring.Post({Notification::State, 9, 9});  // a state after a position takes a new slot
  const auto got = Drain(ring);
  ASSERT_EQ(got.size(), 9u);
  EXPECT_EQ(got.front().value, 1);  // notification 0 was lost
  EXPECT_EQ(got.back().value, 9);
}

}  // namespace
}  // namespace quadrel
