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

#define QUADREL_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// The compiler's own 512-bit shift takes an undefined vector as its unused source and
// then warns about it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// Byte permutations that split 64 BGR pixels (192 bytes) into channels in pixel order:
// bytes of the first 128 through one two-table permutation, the rest where the mask is set.
struct WideSplit {
  alignas(64) std::array<std::array<uint8_t, 64>, 3> low{};
  alignas(64) std::array<std::array<uint8_t, 64>, 3> high{};
  std::array<uint64_t, 3> highMask{};
  constexpr WideSplit() {
    for (int channel = 0; channel < 3; ++channel)
      for (int pixel = 0; pixel < 64; ++pixel) {
        const int at = 3 * pixel + channel;
        if (at < 128) {
          low[channel][pixel] = static_cast<uint8_t>(at);
        } else {
          high[channel][pixel] = static_cast<uint8_t>(at - 128);
          highMask[channel] |= uint64_t{1} << pixel;
        }
      }
  }
};
constexpr WideSplit kWideSplit;

QUADREL_AVX512 inline void Deinterleave64(const uint8_t* p, __m512i& b, __m512i& g, __m512i& r) {
  const __m512i a0 = _mm512_loadu_si512(p), a1 = _mm512_loadu_si512(p + 64), a2 = _mm512_loadu_si512(p + 128);
  __m512i* channels[3] = {&b, &g, &r};
  for (int c = 0; c < 3; ++c)
    *channels[c] = _mm512_mask_permutexvar_epi8(
        _mm512_permutex2var_epi8(a0, _mm512_load_si512(kWideSplit.low[c].data()), a1), kWideSplit.highMask[c],
        _mm512_load_si512(kWideSplit.high[c].data()), a2);
}

QUADREL_AVX512 inline __m512i Weighted64(__m512i c0, __m512i c1, __m512i k01, __m512i c2, __m512i k2,
                                         __m512i partner, bool high, int shift) {
  const __m512i p01 = high ? _mm512_unpackhi_epi16(c0, c1) : _mm512_unpacklo_epi16(c0, c1);
  const __m512i p2 = high ? _mm512_unpackhi_epi16(c2, partner) : _mm512_unpacklo_epi16(c2, partner);
  const __m512i sum = _mm512_add_epi32(_mm512_madd_epi16(p01, k01), _mm512_madd_epi16(p2, k2));
  return shift == 15 ? _mm512_srai_epi32(sum, 15) : _mm512_srai_epi32(sum, 17);
}

QUADREL_AVX512 inline __m512i Luma64(__m512i b, __m512i g, __m512i r) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i krg = _mm512_set1_epi32(Pair(kRY, kGY));
  const __m512i kb = _mm512_set1_epi32(Pair(kBY, kOffsetUnit));
  const __m512i offset = _mm512_set1_epi16(kYOffset / kOffsetUnit);
  const __m512i rl = _mm512_unpacklo_epi8(r, zero), rh = _mm512_unpackhi_epi8(r, zero);
  const __m512i gl = _mm512_unpacklo_epi8(g, zero), gh = _mm512_unpackhi_epi8(g, zero);
  const __m512i bl = _mm512_unpacklo_epi8(b, zero), bh = _mm512_unpackhi_epi8(b, zero);
  const __m512i y0 = Weighted64(rl, gl, krg, bl, kb, offset, false, 15);
  const __m512i y1 = Weighted64(rl, gl, krg, bl, kb, offset, true, 15);
  const __m512i y2 = Weighted64(rh, gh, krg, bh, kb, offset, false, 15);
  const __m512i y3 = Weighted64(rh, gh, krg, bh, kb, offset, true, 15);
  return _mm512_packus_epi16(_mm512_packs_epi32(y0, y1), _mm512_packs_epi32(y2, y3));
}

// RowPairAvx2 twice as wide, the channels split by byte permutations.
QUADREL_AVX512 void RowPairAvx512(const uint8_t* row0, const uint8_t* row1, int width, uint8_t* y0, uint8_t* y1,
                                  uint8_t* u, uint8_t* v) {
  const __m512i ones = _mm512_set1_epi8(1);
  const __m512i kurg = _mm512_set1_epi32(Pair(kRU, kGU));
  const __m512i kub = _mm512_set1_epi32(Pair(kBU, kOffsetUnit));
  const __m512i kvrg = _mm512_set1_epi32(Pair(kRV, kGV));
  const __m512i kvb = _mm512_set1_epi32(Pair(kBV, kOffsetUnit));
  const __m512i offset = _mm512_set1_epi16(kCOffset / kOffsetUnit);
  // per lane eight u then eight v; this gathers the 32 u, then the 32 v
  const __m512i gather = _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7);
  int x = 0;
  for (; x + 64 <= width; x += 64) {
    __m512i b0, g0, r0, b1, g1, r1;
    Deinterleave64(row0 + 3 * x, b0, g0, r0);
    Deinterleave64(row1 + 3 * x, b1, g1, r1);
    _mm512_storeu_si512(y0 + x, Luma64(b0, g0, r0));
    _mm512_storeu_si512(y1 + x, Luma64(b1, g1, r1));
    const __m512i bs = _mm512_add_epi16(_mm512_maddubs_epi16(b0, ones), _mm512_maddubs_epi16(b1, ones));
    const __m512i gs = _mm512_add_epi16(_mm512_maddubs_epi16(g0, ones), _mm512_maddubs_epi16(g1, ones));
    const __m512i rs = _mm512_add_epi16(_mm512_maddubs_epi16(r0, ones), _mm512_maddubs_epi16(r1, ones));
    const __m512i u0 = Weighted64(rs, gs, kurg, bs, kub, offset, false, 17);
    const __m512i u1 = Weighted64(rs, gs, kurg, bs, kub, offset, true, 17);
    const __m512i v0 = Weighted64(rs, gs, kvrg, bs, kvb, offset, false, 17);
    const __m512i v1 = Weighted64(rs, gs, kvrg, bs, kvb, offset, true, 17);
    const __m512i uv = _mm512_permutexvar_epi64(
        gather, _mm512_packus_epi16(_mm512_packs_epi32(u0, u1), _mm512_packs_epi32(v0, v1)));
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
  static const bool available = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
  return available;
}
}  // namespace

void BgrToYuv420(const uint8_t* bgr, int bgrStride, int width, int height, uint8_t* y, int yStride, uint8_t* u,
                 int uStride, uint8_t* v, int vStride) {
  const bool fast = FastBgrToYuv420Available();
  const bool wide = WideBgrToYuv420Available();
  const bool widest = WidestBgrToYuv420Available();
  for (int row = 0; row < height; row += 2) {
    const uint8_t* row0 = bgr + static_cast<std::ptrdiff_t>(row) * bgrStride;
    const bool pair = row + 1 < height;
    const uint8_t* row1 = pair ? row0 + bgrStride : row0;
    uint8_t* y0 = y + static_cast<std::ptrdiff_t>(row) * yStride;
    uint8_t* uRow = u + static_cast<std::ptrdiff_t>(row / 2) * uStride;
    uint8_t* vRow = v + static_cast<std::ptrdiff_t>(row / 2) * vStride;
    if (widest && pair)
      RowPairAvx512(row0, row1, width, y0, y0 + yStride, uRow, vRow);
    else if (wide && pair)
      RowPairAvx2(row0, row1, 0, width, y0, y0 + yStride, uRow, vRow);
    else if (fast && pair)
      RowPairSsse3(row0, row1, 0, width, y0, y0 + yStride, uRow, vRow);
    else
      RowPairPlain(row0, row1, 0, width, y0, pair ? y0 + yStride : nullptr, uRow, vRow);
  }
}

}  // namespace quadrel
