#pragma once
// The per-pixel pass of AdjustColors when the saturation changes: each channel v
// of a pixel whose channels sum to n becomes levels[clamp(G[n] + W[v], 0, 255)],
// with W[i] = ((i + 1) * S) div 256 and G[n] = (n div 3) - W[n div 3].
#include <array>
#include <cstddef>
#include <cstdint>

#include "edit/ByteTable.h"

namespace quadrel {

class SaturationPass {
 public:
  // saturation 0..512; levels: the brightness and contrast table applied after it.
  SaturationPass(int32_t saturation, const ByteTable& levels);

  // Saturation 255 or 256: the pass leaves every channel as it is.
  bool Identity() const { return identity_; }

  // count pixels of 3 bytes each. Uses 64-pixel vector steps where the processor
  // has them (AVX-512 VBMI), else RunPortable; both give the same bytes.
  void Run(uint8_t* pixels, std::size_t count) const;
  void RunPortable(uint8_t* pixels, std::size_t count) const;

 private:
  // x = G[n] + W[v] lies in -257..767: the level table widened to that range
  // holds the clamp, so a channel takes three look-ups and an add.
  static constexpr int kLowest = -257;
  static constexpr int kWideSize = 767 - kLowest + 1;

  int32_t saturation_;
  ByteTable levels_;
  bool identity_ = true;
  std::array<uint16_t, 256> weight_{};     // W
  std::array<int16_t, 768> greyOffset_{};  // G, shifted by -kLowest
  std::array<uint8_t, kWideSize> wide_{};
};

}  // namespace quadrel
