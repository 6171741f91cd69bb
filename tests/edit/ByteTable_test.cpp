#include "edit/ByteTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace quadrel {
namespace {

// The vector path works on 64-byte blocks and hands the rest to the plain loop;
// lengths around the block size show a seam between the two.
TEST(MapBytes, EveryPathMapsEveryByteThroughTheTable) {
  ByteTable table;
  uint32_t seed = 7;
  for (auto& entry : table) entry = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
  for (const std::size_t size : {0, 1, 7, 8, 63, 64, 65, 127, 128, 129, 1000, 6221}) {
    std::vector<uint8_t> input(size + 1);
    for (std::size_t i = 0; i < input.size(); ++i) input[i] = static_cast<uint8_t>(i * 131 + (i >> 8));
    std::vector<uint8_t> expected = input;
    for (std::size_t i = 0; i < size; ++i) expected[i] = table[expected[i]];

    std::vector<uint8_t> fast = input, portable = input;
    MapBytes(fast.data(), size, table);
    MapBytesPortable(portable.data(), size, table);
    EXPECT_EQ(fast, expected) << "size " << size;  // the byte past the end is untouched too
    EXPECT_EQ(portable, expected) << "size " << size;
  }
}

}  // namespace
}  // namespace quadrel
