#include "edit/SaturationPass.h"

#include <gtest/gtest.h>

#include <vector>

namespace quadrel {
namespace {

// Every combination of blue, green and red once (16.7 million pixels), so the
// vector path's arithmetic (the thirds, the weights, the clamp) meets every sum
// and every channel value; the count is not a multiple of the 64-pixel step.
TEST(SaturationPass, VectorAndPortablePassesAgreeOnEveryPixel) {
  std::vector<uint8_t> all(3 * (1 << 24) + 3 * 5);
  for (std::size_t i = 0; i < all.size() / 3; ++i) {
    all[3 * i] = static_cast<uint8_t>(i);
    all[3 * i + 1] = static_cast<uint8_t>(i >> 8);
    all[3 * i + 2] = static_cast<uint8_t>(i >> 16);
  }
  ByteTable levels;
  for (int i = 0; i < 256; ++i) levels[i] = static_cast<uint8_t>(i * 97 + 31);
  for (const int saturation : {0, 129, 300, 512}) {
    const SaturationPass pass(saturation, levels);
    ASSERT_FALSE(pass.Identity());
    std::vector<uint8_t> fast = all, portable = all;
    pass.Run(fast.data(), fast.size() / 3);
    pass.RunPortable(portable.data(), portable.size() / 3);
    ASSERT_TRUE(fast == portable) << "saturation " << saturation;
  }
}

TEST(SaturationPass, NeutralSaturationIsTheIdentity) {
  ByteTable levels{};
  EXPECT_TRUE(SaturationPass(255, levels).Identity());
  EXPECT_TRUE(SaturationPass(256, levels).Identity());
  EXPECT_FALSE(SaturationPass(254, levels).Identity());
  EXPECT_FALSE(SaturationPass(257, levels).Identity());
}

}  // namespace
}  // namespace quadrel
