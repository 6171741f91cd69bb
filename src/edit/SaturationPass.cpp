/*
 * Applies the saturation formula and the level table to packed 3-byte pixels, in place. The
 * constructor precomputes W, the offset G and a level table widened over the whole range of x, so
 * the portable loop needs only look-ups and an add per channel. On x86-64 GCC-style builds a
 * second path handles 64 pixels per step with AVX-512 VBMI byte shuffles. It computes W from the
 * saturation as it goes and looks up the plain 256-byte table. Run gives that path the whole
 * multiples of 64 pixels and gives the rest to the portable loop.
 */
#include "edit/SaturationPass.h"

#include <algorithm>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QUADREL_HAVE_VBMI_PATH 1
#endif

namespace quadrel {

SaturationPass::SaturationPass(int32_t saturation, const ByteTable& levels)
    : saturation_(std::clamp(saturation, 0, 512)), levels_(levels) {
  // W[i] = i + c for one c (saturation 255: c = 0, 256: c = 1) makes G[n] = -c,
  // so x = v: the pass changes nothing.
  for (int i = 0; i < 256; ++i) {
    // Example at saturation 512: pixel (30, 60, 90) has n = 180 and n div 3 = 60, W[60] = 122, so
    // G = -62. The channels get x = -62 + 62, -62 + 122, -62 + 182 = 0, 60, 120, twice as far from
    // the grey 60.
    weight_[i] = static_cast<uint16_t>(((i + 1) * saturation_) / 256);
    // identity_ stays true only when W[i] - i is the same for all 256 entries.
    if (weight_[i] - i != weight_[0]) identity_ = false;
  }
  // Storing G + 257 lets RunPortable index wide_ with greyOffset_ + W[v] directly, an index that
  // starts at 0 for x = -257.
  for (int n = 0; n < 768; ++n) greyOffset_[n] = static_cast<int16_t>((n / 3) - weight_[n / 3] - kLowest);
  // wide_[x + 257] = levels[clamp(x, 0, 255)], so the clamp costs no branch.
  for (int x = 0; x < kWideSize; ++x) wide_[x] = levels_[std::clamp(x + kLowest, 0, 255)];
}

void SaturationPass::RunPortable(uint8_t* p, std::size_t count) const {
  for (std::size_t i = 0; i < count; ++i, p += 3) {
    const uint8_t b = p[0], g = p[1], r = p[2];
    const int grey = greyOffset_[b + g + r];
    p[0] = wide_[grey + weight_[b]];
    p[1] = wide_[grey + weight_[g]];
    p[2] = wide_[grey + weight_[r]];
  }
}

#ifdef QUADREL_HAVE_VBMI_PATH
namespace {

// The target attribute lets only these functions use AVX-512 instructions; Run calls them only
// after its processor check.
#define QUADREL_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// Byte shuffles that split 64 pixels (three registers) into one register per
// channel and join them again.
struct Shuffles {
  alignas(64) uint8_t splitLow[3][64];   // byte 3k + c when it lies in the first two registers
  alignas(64) uint8_t splitHigh[3][64];  // byte 3k + c - 128 when it lies in the third
  uint64_t splitFromHigh[3];
  alignas(64) uint8_t join[3][64];       // pixel k of channel c: k (c = 0) or 64 + k (c = 1) or k (c = 2)
  uint64_t joinFromThird[3];             // bytes whose channel is 2
};

// Built at compile time. The two-register permute indexes 128 bytes, so splitLow keeps 7 bits of
// the position, and splitHigh keeps 6 for the third register alone; bit k of splitFromHigh takes
// pixel k from the third register.
constexpr Shuffles MakeShuffles() {
  Shuffles s{};
  for (int c = 0; c < 3; ++c) {
    s.splitFromHigh[c] = 0;
    for (int k = 0; k < 64; ++k) {
      const int pos = 3 * k + c;
      s.splitLow[c][k] = static_cast<uint8_t>(pos & 127);
      s.splitHigh[c][k] = static_cast<uint8_t>((pos - 128) & 63);
      if (pos >= 128) s.splitFromHigh[c] |= uint64_t{1} << k;
    }
  }
  for (int j = 0; j < 3; ++j) {
    s.joinFromThird[j] = 0;
    for (int t = 0; t < 64; ++t) {
      const int pos = 64 * j + t, pixel = pos / 3, channel = pos % 3;
      // Output byte 64j + t is channel pos % 3 of pixel pos / 3, which is at most 63, so 64 +
      // pixel selects from the second register of the two-register permute.
      s.join[j][t] = static_cast<uint8_t>(channel == 1 ? 64 + pixel : pixel);
      if (channel == 2) s.joinFromThird[j] |= uint64_t{1} << t;
    }
  }
  return s;
}
constexpr Shuffles kShuffles = MakeShuffles();

QUADREL_VBMI inline __m512i MapThroughTable(__m512i x, const __m512i table[4]) {
  // The low 7 bits of each byte index levels[0..127] and levels[128..255]; the byte's top bit,
  // taken as the mask, chooses between them.
  const __m512i low = _mm512_permutex2var_epi8(table[0], x, table[1]);
  const __m512i high = _mm512_permutex2var_epi8(table[2], x, table[3]);
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(x), low, high);
}

// W(v) = ((v + 1) * S) div 256 on 16-bit lanes: ((v + 1) << 7) * (2 * S) >> 16.
QUADREL_VBMI inline __m512i Weight(__m512i v, __m512i twiceS) {
  // (v + 1) << 7 is at most 32768 and 2S at most 1024, so the unsigned product's high half is
  // exact: v = 255, S = 512 gives 512.
  return _mm512_mulhi_epu16(_mm512_slli_epi16(_mm512_add_epi16(v, _mm512_set1_epi16(1)), 7), twiceS);
}

// 32 pixels on 16-bit lanes: the three channels' x, clamped to 0..255.
QUADREL_VBMI inline void Saturate(__m512i& b, __m512i& g, __m512i& r, __m512i twiceS) {
  const __m512i n = _mm512_add_epi16(_mm512_add_epi16(b, g), r);
  const __m512i third = _mm512_mulhi_epu16(n, _mm512_set1_epi16(21846));  // n div 3 for n <= 765
  // grey is G[n] and can be negative; the signed min and max below do the clamp that the portable
  // path folds into wide_.
  const __m512i grey = _mm512_sub_epi16(third, Weight(third, twiceS));
  const __m512i zero = _mm512_setzero_si512(), top = _mm512_set1_epi16(255);
  b = _mm512_min_epi16(_mm512_max_epi16(_mm512_add_epi16(grey, Weight(b, twiceS)), zero), top);
  g = _mm512_min_epi16(_mm512_max_epi16(_mm512_add_epi16(grey, Weight(g, twiceS)), zero), top);
  r = _mm512_min_epi16(_mm512_max_epi16(_mm512_add_epi16(grey, Weight(r, twiceS)), zero), top);
}

QUADREL_VBMI inline __m512i Widen(__m256i half) { return _mm512_cvtepu8_epi16(half); }
QUADREL_VBMI inline __m512i Narrow(__m512i low, __m512i high) {
  // The lanes already hold 0..255, so truncating to bytes loses nothing.
  return _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvtepi16_epi8(low)), _mm512_cvtepi16_epi8(high), 1);
}

QUADREL_VBMI std::size_t RunVbmi(uint8_t* p, std::size_t count, int32_t saturation, const ByteTable& levels) {
  const __m512i table[4] = {_mm512_loadu_si512(levels.data()), _mm512_loadu_si512(levels.data() + 64),
                            _mm512_loadu_si512(levels.data() + 128), _mm512_loadu_si512(levels.data() + 192)};
  const __m512i twiceS = _mm512_set1_epi16(static_cast<int16_t>(2 * saturation));
  std::size_t done = 0;
  // Each step reads and writes 192 bytes; a tail under 64 pixels is left for RunPortable.
  for (; done + 64 <= count; done += 64, p += 192) {
    const __m512i in0 = _mm512_loadu_si512(p), in1 = _mm512_loadu_si512(p + 64), in2 = _mm512_loadu_si512(p + 128);
    __m512i channel[3];
    for (int c = 0; c < 3; ++c) {
      const __m512i low = _mm512_permutex2var_epi8(in0, _mm512_load_si512(kShuffles.splitLow[c]), in1);
      const __m512i high = _mm512_permutexvar_epi8(_mm512_load_si512(kShuffles.splitHigh[c]), in2);
      channel[c] = _mm512_mask_blend_epi8(kShuffles.splitFromHigh[c], low, high);
    }
    __m512i lo[3], hi[3];
    for (int c = 0; c < 3; ++c) {
      lo[c] = Widen(_mm512_castsi512_si256(channel[c]));
      hi[c] = Widen(_mm512_extracti64x4_epi64(channel[c], 1));
    }
    Saturate(lo[0], lo[1], lo[2], twiceS);
    Saturate(hi[0], hi[1], hi[2], twiceS);
    for (int c = 0; c < 3; ++c) channel[c] = MapThroughTable(Narrow(lo[c], hi[c]), table);
    for (int j = 0; j < 3; ++j) {
      const __m512i index = _mm512_load_si512(kShuffles.join[j]);
      const __m512i firstTwo = _mm512_permutex2var_epi8(channel[0], index, channel[1]);
      const __m512i third = _mm512_permutexvar_epi8(index, channel[2]);
      _mm512_storeu_si512(p + 64 * j, _mm512_mask_blend_epi8(kShuffles.joinFromThird[j], firstTwo, third));
    }
  }
  return done;
}

}  // namespace
#endif

void SaturationPass::Run(uint8_t* pixels, std::size_t count) const {
  std::size_t done = 0;
#ifdef QUADREL_HAVE_VBMI_PATH
  // Example: with 150 pixels the vector path does 128 and RunPortable the last 22, from byte 384;
  // without the vector path all 150 run portably.
  if (HasVectorTableLookups()) done = RunVbmi(pixels, count, saturation_, levels_);
#endif
  RunPortable(pixels + done * 3, count - done);
}

}  // namespace quadrel
