#include "engine/support/BgrToYuv420.h"

#include <immintrin.h>

#include <array>

namespace quadrel {
namespace {

// BT.601 limited range in 15-bit fixed point (the scaler's own coefficients).
constexpr int kRY = 8414, kGY = 16519, kBY = 3208;
constexpr int kRU = -4865, kGU = -9528, kBU = 14392;
constexpr int kRV = 14392, kGV = -12061, kBV = -2332;
constexpr int kYOffset = (16 << 15) + (1 << 14);
constexpr int kCOffset = (128 << 17) + (1 << 16);  // chroma works on sums of four pixels
// The vector code adds an offset as one more product, partner * kOffsetUnit, in the same
// multiply-add as the blue term.
constexpr int kOffsetUnit = 1 << 14;
static_assert(kYOffset % kOffsetUnit == 0 && kCOffset % kOffsetUnit == 0 && kCOffset / kOffsetUnit < 32768);

inline uint8_t LumaOf(int b, int g, int r) { return static_cast<uint8_t>((kRY * r + kGY * g + kBY * b + kYOffset) >> 15); }

// Chroma of a block given the sums of its four samples (a partial block is scaled up).
inline void ChromaOf(int b, int g, int r, uint8_t& u, uint8_t& v) {
  u = static_cast<uint8_t>((kRU * r + kGU * g + kBU * b + kCOffset) >> 17);
  v = static_cast<uint8_t>((kRV * r + kGV * g + kBV * b + kCOffset) >> 17);
}

// One pair of rows from column x on, without vector instructions.
void RowPairPlain(const uint8_t* row0, const uint8_t* row1, int x, int width, uint8_t* y0, uint8_t* y1, uint8_t* u,
                  uint8_t* v) {
  for (; x < width; x += 2) {
    const int x1 = x + 1 < width ? x + 1 : x;
    const uint8_t* p[4] = {row0 + 3 * x, row0 + 3 * x1, row1 + 3 * x, row1 + 3 * x1};
    y0[x] = LumaOf(p[0][0], p[0][1], p[0][2]);
    if (x1 != x) y0[x1] = LumaOf(p[1][0], p[1][1], p[1][2]);
    if (y1) {
      y1[x] = LumaOf(p[2][0], p[2][1], p[2][2]);
      if (x1 != x) y1[x1] = LumaOf(p[3][0], p[3][1], p[3][2]);
    }
    ChromaOf(p[0][0] + p[1][0] + p[2][0] + p[3][0], p[0][1] + p[1][1] + p[2][1] + p[3][1],
             p[0][2] + p[1][2] + p[2][2] + p[3][2], u[x / 2], v[x / 2]);
  }
}

#define QUADREL_SSSE3 __attribute__((target("ssse3")))

// Two 16-bit coefficients in one 32-bit lane: low for the first channel, high for the second.
constexpr int Pair(int low, int high) {
  return static_cast<int>((static_cast<uint32_t>(high) << 16) | (static_cast<uint32_t>(low) & 0xFFFFu));
}

// Which byte of each 16-byte third of 16 BGR pixels goes to which place of a channel:
// byte k of channel c sits at 3k + c; -1 clears a place.
constexpr int8_t kSplit[3][3][16] = {
    {{0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
     {-1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14, -1, -1, -1, -1, -1},
     {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 4, 7, 10, 13}},
    {{1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
     {-1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1},
     {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14}},
    {{2, 5, 8, 11, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
     {-1, -1, -1, -1, -1, 1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1},
     {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15}},
};

// One channel of 16 pixels from the three thirds of their BGR bytes.
QUADREL_SSSE3 inline __m128i Pick16(__m128i a0, __m128i a1, __m128i a2, const int8_t (&m)[3][16]) {
  const auto mask = [](const int8_t* k) { return reinterpret_cast<const __m128i*>(k); };
  return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a0, _mm_loadu_si128(mask(m[0]))),
                                   _mm_shuffle_epi8(a1, _mm_loadu_si128(mask(m[1])))),
                      _mm_shuffle_epi8(a2, _mm_loadu_si128(mask(m[2]))));
}

// Splits 16 BGR pixels (48 bytes) into 16 blue, green and red bytes.
QUADREL_SSSE3 inline void Deinterleave(const uint8_t* p, __m128i& b, __m128i& g, __m128i& r) {
  const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  const __m128i a2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
  b = Pick16(a0, a1, a2, kSplit[0]);
  g = Pick16(a0, a1, a2, kSplit[1]);
  r = Pick16(a0, a1, a2, kSplit[2]);
}

// (c0 * k0 + c1 * k1 + c2 * k2 + partner * kOffsetUnit) >> shift for eight 16-bit lanes of
// c0, c1 and c2, as 32-bit lanes; k2 carries kOffsetUnit in its high half.
QUADREL_SSSE3 inline __m128i Weighted(__m128i c0, __m128i c1, __m128i k01, __m128i c2, __m128i k2, __m128i partner,
                                      bool high, int shift) {
  const __m128i p01 = high ? _mm_unpackhi_epi16(c0, c1) : _mm_unpacklo_epi16(c0, c1);
  const __m128i p2 = high ? _mm_unpackhi_epi16(c2, partner) : _mm_unpacklo_epi16(c2, partner);
  const __m128i sum = _mm_add_epi32(_mm_madd_epi16(p01, k01), _mm_madd_epi16(p2, k2));
  return shift == 15 ? _mm_srai_epi32(sum, 15) : _mm_srai_epi32(sum, 17);
}

// Sixteen luma bytes of one row's 16 pixels.
QUADREL_SSSE3 inline __m128i Luma16(__m128i b, __m128i g, __m128i r) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i krg = _mm_set1_epi32(Pair(kRY, kGY));
  const __m128i kb = _mm_set1_epi32(Pair(kBY, kOffsetUnit));
  const __m128i offset = _mm_set1_epi16(kYOffset / kOffsetUnit);
  const __m128i rl = _mm_unpacklo_epi8(r, zero), rh = _mm_unpackhi_epi8(r, zero);
  const __m128i gl = _mm_unpacklo_epi8(g, zero), gh = _mm_unpackhi_epi8(g, zero);
  const __m128i bl = _mm_unpacklo_epi8(b, zero), bh = _mm_unpackhi_epi8(b, zero);
  const __m128i y0 = Weighted(rl, gl, krg, bl, kb, offset, false, 15);
  const __m128i y1 = Weighted(rl, gl, krg, bl, kb, offset, true, 15);
  const __m128i y2 = Weighted(rh, gh, krg, bh, kb, offset, false, 15);
  const __m128i y3 = Weighted(rh, gh, krg, bh, kb, offset, true, 15);
  return _mm_packus_epi16(_mm_packs_epi32(y0, y1), _mm_packs_epi32(y2, y3));
}

// One pair of rows from column x on.
QUADREL_SSSE3 void RowPairSsse3(const uint8_t* row0, const uint8_t* row1, int x, int width, uint8_t* y0, uint8_t* y1,
                                uint8_t* u, uint8_t* v) {
  const __m128i ones = _mm_set1_epi8(1);
  const __m128i kurg = _mm_set1_epi32(Pair(kRU, kGU));
  const __m128i kub = _mm_set1_epi32(Pair(kBU, kOffsetUnit));
  const __m128i kvrg = _mm_set1_epi32(Pair(kRV, kGV));
  const __m128i kvb = _mm_set1_epi32(Pair(kBV, kOffsetUnit));
  const __m128i offset = _mm_set1_epi16(kCOffset / kOffsetUnit);
  for (; x + 16 <= width; x += 16) {
    __m128i b0, g0, r0, b1, g1, r1;
    Deinterleave(row0 + 3 * x, b0, g0, r0);
    Deinterleave(row1 + 3 * x, b1, g1, r1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(y0 + x), Luma16(b0, g0, r0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(y1 + x), Luma16(b1, g1, r1));
    // sums of each 2x2 block: pairs within a row, then the two rows
    const __m128i bs = _mm_add_epi16(_mm_maddubs_epi16(b0, ones), _mm_maddubs_epi16(b1, ones));
    const __m128i gs = _mm_add_epi16(_mm_maddubs_epi16(g0, ones), _mm_maddubs_epi16(g1, ones));
    const __m128i rs = _mm_add_epi16(_mm_maddubs_epi16(r0, ones), _mm_maddubs_epi16(r1, ones));
    const __m128i u0 = Weighted(rs, gs, kurg, bs, kub, offset, false, 17);
    const __m128i u1 = Weighted(rs, gs, kurg, bs, kub, offset, true, 17);
    const __m128i v0 = Weighted(rs, gs, kvrg, bs, kvb, offset, false, 17);
    const __m128i v1 = Weighted(rs, gs, kvrg, bs, kvb, offset, true, 17);
    const __m128i uv = _mm_packus_epi16(_mm_packs_epi32(u0, u1), _mm_packs_epi32(v0, v1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(u + x / 2), uv);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(v + x / 2), _mm_srli_si128(uv, 8));
  }
  RowPairPlain(row0, row1, x, width, y0, y1, u, v);
}

#define QUADREL_AVX2 __attribute__((target("avx2")))

// Splits 32 BGR pixels (96 bytes) into 32 blue, green and red bytes: lane 0 holds the
// first 16 pixels, lane 1 the next 16, each split as above.
QUADREL_AVX2 inline __m256i Both(const uint8_t* p, int offset) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + offset))),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48 + offset)), 1);
}

QUADREL_AVX2 inline __m256i Pick32(__m256i a0, __m256i a1, __m256i a2, const int8_t (&m)[3][16]) {
  const auto mask = [](const int8_t* k) { return reinterpret_cast<const __m128i*>(k); };
  return _mm256_or_si256(
      _mm256_or_si256(_mm256_shuffle_epi8(a0, _mm256_broadcastsi128_si256(_mm_loadu_si128(mask(m[0])))),
                      _mm256_shuffle_epi8(a1, _mm256_broadcastsi128_si256(_mm_loadu_si128(mask(m[1]))))),
      _mm256_shuffle_epi8(a2, _mm256_broadcastsi128_si256(_mm_loadu_si128(mask(m[2])))));
}

QUADREL_AVX2 inline void Deinterleave32(const uint8_t* p, __m256i& b, __m256i& g, __m256i& r) {
  const __m256i a0 = Both(p, 0), a1 = Both(p, 16), a2 = Both(p, 32);
  b = Pick32(a0, a1, a2, kSplit[0]);
  g = Pick32(a0, a1, a2, kSplit[1]);
  r = Pick32(a0, a1, a2, kSplit[2]);
}

QUADREL_AVX2 inline __m256i Weighted32(__m256i c0, __m256i c1, __m256i k01, __m256i c2, __m256i k2, __m256i partner,
                                       bool high, int shift) {
  const __m256i p01 = high ? _mm256_unpackhi_epi16(c0, c1) : _mm256_unpacklo_epi16(c0, c1);
  const __m256i p2 = high ? _mm256_unpackhi_epi16(c2, partner) : _mm256_unpacklo_epi16(c2, partner);
  const __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(p01, k01), _mm256_madd_epi16(p2, k2));
  return shift == 15 ? _mm256_srai_epi32(sum, 15) : _mm256_srai_epi32(sum, 17);
}

QUADREL_AVX2 inline __m256i Luma32(__m256i b, __m256i g, __m256i r) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i krg = _mm256_set1_epi32(Pair(kRY, kGY));
  const __m256i kb = _mm256_set1_epi32(Pair(kBY, kOffsetUnit));
  const __m256i offset = _mm256_set1_epi16(kYOffset / kOffsetUnit);
  const __m256i rl = _mm256_unpacklo_epi8(r, zero), rh = _mm256_unpackhi_epi8(r, zero);
  const __m256i gl = _mm256_unpacklo_epi8(g, zero), gh = _mm256_unpackhi_epi8(g, zero);
  const __m256i bl = _mm256_unpacklo_epi8(b, zero), bh = _mm256_unpackhi_epi8(b, zero);
  const __m256i y0 = Weighted32(rl, gl, krg, bl, kb, offset, false, 15);
  const __m256i y1 = Weighted32(rl, gl, krg, bl, kb, offset, true, 15);
  const __m256i y2 = Weighted32(rh, gh, krg, bh, kb, offset, false, 15);
  const __m256i y3 = Weighted32(rh, gh, krg, bh, kb, offset, true, 15);
  return _mm256_packus_epi16(_mm256_packs_epi32(y0, y1), _mm256_packs_epi32(y2, y3));
}

// The SSSE3 row pair twice as wide; every step works within a 128-bit lane, so the
// results are those of the narrower code.
QUADREL_AVX2 void RowPairAvx2(const uint8_t* row0, const uint8_t* row1, int x, int width, uint8_t* y0,
                              uint8_t* y1, uint8_t* u, uint8_t* v) {
  const __m256i ones = _mm256_set1_epi8(1);
  const __m256i kurg = _mm256_set1_epi32(Pair(kRU, kGU));
  const __m256i kub = _mm256_set1_epi32(Pair(kBU, kOffsetUnit));
  const __m256i kvrg = _mm256_set1_epi32(Pair(kRV, kGV));
  const __m256i kvb = _mm256_set1_epi32(Pair(kBV, kOffsetUnit));
  const __m256i offset = _mm256_set1_epi16(kCOffset / kOffsetUnit);
  for (; x + 32 <= width; x += 32) {
    __m256i b0, g0, r0, b1, g1, r1;
    Deinterleave32(row0 + 3 * x, b0, g0, r0);
    Deinterleave32(row1 + 3 * x, b1, g1, r1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(y0 + x), Luma32(b0, g0, r0));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(y1 + x), Luma32(b1, g1, r1));
    const __m256i bs = _mm256_add_epi16(_mm256_maddubs_epi16(b0, ones), _mm256_maddubs_epi16(b1, ones));
    const __m256i gs = _mm256_add_epi16(_mm256_maddubs_epi16(g0, ones), _mm256_maddubs_epi16(g1, ones));
    const __m256i rs = _mm256_add_epi16(_mm256_maddubs_epi16(r0, ones), _mm256_maddubs_epi16(r1, ones));
    const __m256i u0 = Weighted32(rs, gs, kurg, bs, kub, offset, false, 17);
    const __m256i u1 = Weighted32(rs, gs, kurg, bs, kub, offset, true, 17);
    const __m256i v0 = Weighted32(rs, gs, kvrg, bs, kvb, offset, false, 17);
    const __m256i v1 = Weighted32(rs, gs, kvrg, bs, kvb, offset, true, 17);
    // per lane: eight u then eight v; the permute gathers the sixteen u, then the sixteen v
    const __m256i uv = _mm256_permute4x64_epi64(
        _mm256_packus_epi16(_mm256_packs_epi32(u0, u1), _mm256_packs_epi32(v0, v1)), 0xD8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(u + x / 2), _mm256_castsi256_si128(uv));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(v + x / 2), _mm256_extracti128_si256(uv, 1));
  }
  RowPairSsse3(row0, row1, x, width, y0, y1, u, v);
}

#define QUADREL_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vnni")))

// The compiler's own 512-bit intrinsics take an undefined vector as their unused source
// and then warn about it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// The 512-bit code takes the channels straight from the BGR bytes into 16-bit halves of
// 32-bit lanes, split into even and odd pixels, so that one multiply-accumulate weighs two
// channels of a pixel (luma) or of a 2x2 block's sums (chroma, even + odd of both rows).
// Half h of 64 pixels (32 of them, 96 bytes) is permuted out of the two registers
// loaded from byte 64h on: its pixel q starts at byte 32h + 3q of those 128.
struct WideSplit {
  // [half][even, odd]: red in the low and green in the high 16 bits of lane i (pixel 2i or 2i + 1)
  alignas(64) std::array<std::array<std::array<uint8_t, 64>, 2>, 2> redGreen{};
  // [half][even, odd]: blue in the low 16 bits of lane i
  alignas(64) std::array<std::array<std::array<uint8_t, 64>, 2>, 2> blue{};
  // from the packed luma bytes (128-bit lane k: lanes 4k..4k+3 of half 0's even pixels, of
  // its odd ones, then the same of half 1) to pixel order
  alignas(64) std::array<uint8_t, 64> lumaOrder{};
  // from the packed chroma bytes (128-bit lane k: u of blocks 4k..4k+3 of half 0, of half 1,
  // then the same of v) to the 32 u then the 32 v
  alignas(64) std::array<uint8_t, 64> chromaOrder{};
  constexpr WideSplit() {
    for (int half = 0; half < 2; ++half)
      for (int odd = 0; odd < 2; ++odd)
        for (int i = 0; i < 16; ++i) {
          const int at = 32 * half + 3 * (2 * i + odd);
          blue[half][odd][4 * i] = static_cast<uint8_t>(at);
          redGreen[half][odd][4 * i] = static_cast<uint8_t>(at + 2);
          redGreen[half][odd][4 * i + 2] = static_cast<uint8_t>(at + 1);
        }
    for (int p = 0; p < 64; ++p) {
      const int half = p / 32, i = p % 32 / 2, odd = p % 2;
      lumaOrder[p] = static_cast<uint8_t>(16 * (i / 4) + 4 * (2 * half + odd) + i % 4);
    }
    for (int j = 0; j < 64; ++j) {
      const int plane = j / 32, c = j % 32, half = c / 16, i = c % 16;
      chromaOrder[j] = static_cast<uint8_t>(16 * (i / 4) + 4 * (2 * plane + half) + i % 4);
    }
  }
};
constexpr WideSplit kWideSplit;
constexpr uint64_t kLowHalves = 0x5555555555555555;   // bytes 0 and 2 of every 32-bit lane
constexpr uint64_t kLowBytes = 0x1111111111111111;    // byte 0 of every 32-bit lane

QUADREL_AVX512 inline __m512i Table(const std::array<uint8_t, 64>& t) { return _mm512_load_si512(t.data()); }

// The channels of one row's 64 pixels: [half][even, odd].
struct WideChannels {
  __m512i redGreen[2][2];
  __m512i blue[2][2];
};

QUADREL_AVX512 inline WideChannels Split64(const uint8_t* p) {
  const __m512i a[3] = {_mm512_loadu_si512(p), _mm512_loadu_si512(p + 64), _mm512_loadu_si512(p + 128)};
  WideChannels c;
  for (int half = 0; half < 2; ++half)
    for (int odd = 0; odd < 2; ++odd) {
      c.redGreen[half][odd] = _mm512_maskz_permutex2var_epi8(
          kLowHalves, a[half], Table(kWideSplit.redGreen[half][odd]), a[half + 1]);
      c.blue[half][odd] =
          _mm512_maskz_permutex2var_epi8(kLowBytes, a[half], Table(kWideSplit.blue[half][odd]), a[half + 1]);
    }
  return c;
}

// The 64 luma bytes of one row, in pixel order.
QUADREL_AVX512 inline __m512i Luma64(const WideChannels& c) {
  const __m512i krg = _mm512_set1_epi32(Pair(kRY, kGY));
  const __m512i kb = _mm512_set1_epi32(Pair(kBY, 0));
  const __m512i offset = _mm512_set1_epi32(kYOffset);
  __m512i y[2][2];
  for (int half = 0; half < 2; ++half)
    for (int odd = 0; odd < 2; ++odd)
      y[half][odd] = _mm512_srai_epi32(
          _mm512_dpwssd_epi32(_mm512_dpwssd_epi32(offset, c.redGreen[half][odd], krg), c.blue[half][odd], kb), 15);
  const __m512i packed = _mm512_packus_epi16(_mm512_packs_epi32(y[0][0], y[0][1]), _mm512_packs_epi32(y[1][0], y[1][1]));
  return _mm512_permutexvar_epi8(Table(kWideSplit.lumaOrder), packed);
}

// The SSSE3 row pair 64 pixels at a time (same integers, so the same bytes).
QUADREL_AVX512 void RowPairAvx512(const uint8_t* row0, const uint8_t* row1, int width, uint8_t* y0, uint8_t* y1,
                                  uint8_t* u, uint8_t* v) {
  const __m512i kurg = _mm512_set1_epi32(Pair(kRU, kGU));
  const __m512i kub = _mm512_set1_epi32(Pair(kBU, 0));
  const __m512i kvrg = _mm512_set1_epi32(Pair(kRV, kGV));
  const __m512i kvb = _mm512_set1_epi32(Pair(kBV, 0));
  const __m512i offset = _mm512_set1_epi32(kCOffset);
  int x = 0;
  for (; x + 64 <= width; x += 64) {
    const WideChannels c0 = Split64(row0 + 3 * x);
    const WideChannels c1 = Split64(row1 + 3 * x);
    _mm512_storeu_si512(y0 + x, Luma64(c0));
    _mm512_storeu_si512(y1 + x, Luma64(c1));
    __m512i us[2], vs[2];
    for (int half = 0; half < 2; ++half) {
      // sums of each 2x2 block: at most 4 * 255 in each 16-bit half
      const __m512i rg = _mm512_add_epi16(_mm512_add_epi16(c0.redGreen[half][0], c0.redGreen[half][1]),
                                          _mm512_add_epi16(c1.redGreen[half][0], c1.redGreen[half][1]));
      const __m512i b = _mm512_add_epi16(_mm512_add_epi16(c0.blue[half][0], c0.blue[half][1]),
                                         _mm512_add_epi16(c1.blue[half][0], c1.blue[half][1]));
      us[half] = _mm512_srai_epi32(_mm512_dpwssd_epi32(_mm512_dpwssd_epi32(offset, rg, kurg), b, kub), 17);
      vs[half] = _mm512_srai_epi32(_mm512_dpwssd_epi32(_mm512_dpwssd_epi32(offset, rg, kvrg), b, kvb), 17);
    }
    const __m512i uv = _mm512_permutexvar_epi8(
        Table(kWideSplit.chromaOrder),
        _mm512_packus_epi16(_mm512_packs_epi32(us[0], us[1]), _mm512_packs_epi32(vs[0], vs[1])));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(u + x / 2), _mm512_castsi512_si256(uv));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(v + x / 2), _mm512_extracti64x4_epi64(uv, 1));
  }
  RowPairAvx2(row0, row1, x, width, y0, y1, u, v);
}

#pragma GCC diagnostic pop

}  // namespace

bool FastBgrToYuv420Available() {
  static const bool available = __builtin_cpu_supports("ssse3");
  return available;
}

namespace {
bool WideBgrToYuv420Available() {
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
}
bool WidestBgrToYuv420Available() {
  static const bool available = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi") &&
                                __builtin_cpu_supports("avx512vnni");
  return available;
}
}  // namespace

namespace {

enum class Width { kPlain, kSsse3, kAvx2, kAvx512 };

Width WidestHere() {
  if (WidestBgrToYuv420Available()) return Width::kAvx512;
  if (WideBgrToYuv420Available()) return Width::kAvx2;
  if (FastBgrToYuv420Available()) return Width::kSsse3;
  return Width::kPlain;
}

void Convert(Width width, const uint8_t* bgr, int bgrStride, int columns, int height, uint8_t* y, int yStride,
             uint8_t* u, int uStride, uint8_t* v, int vStride) {
  for (int row = 0; row < height; row += 2) {
    const uint8_t* row0 = bgr + static_cast<std::ptrdiff_t>(row) * bgrStride;
    const bool pair = row + 1 < height;
    const uint8_t* row1 = pair ? row0 + bgrStride : row0;
    uint8_t* y0 = y + static_cast<std::ptrdiff_t>(row) * yStride;
    uint8_t* uRow = u + static_cast<std::ptrdiff_t>(row / 2) * uStride;
    uint8_t* vRow = v + static_cast<std::ptrdiff_t>(row / 2) * vStride;
    if (!pair || width == Width::kPlain)
      RowPairPlain(row0, row1, 0, columns, y0, pair ? y0 + yStride : nullptr, uRow, vRow);
    else if (width == Width::kAvx512)
      RowPairAvx512(row0, row1, columns, y0, y0 + yStride, uRow, vRow);
    else if (width == Width::kAvx2)
      RowPairAvx2(row0, row1, 0, columns, y0, y0 + yStride, uRow, vRow);
    else
      RowPairSsse3(row0, row1, 0, columns, y0, y0 + yStride, uRow, vRow);
  }
}

}  // namespace

void BgrToYuv420(const uint8_t* bgr, int bgrStride, int width, int height, uint8_t* y, int yStride, uint8_t* u,
                 int uStride, uint8_t* v, int vStride) {
  static const Width widest = WidestHere();
  Convert(widest, bgr, bgrStride, width, height, y, yStride, u, uStride, v, vStride);
}

void BgrToYuv420Plain(const uint8_t* bgr, int bgrStride, int width, int height, uint8_t* y, int yStride, uint8_t* u,
                      int uStride, uint8_t* v, int vStride) {
  Convert(Width::kPlain, bgr, bgrStride, width, height, y, yStride, u, uStride, v, vStride);
}

}  // namespace quadrel
