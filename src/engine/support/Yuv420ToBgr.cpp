#include "engine/support/Yuv420ToBgr.h"

#include <immintrin.h>

#include <array>
#include <cstddef>

namespace quadrel {
namespace {

// BT.601 limited range to full-range RGB in 16-bit numbers with 6 fractional bits.
// Luma: (Y << 8) * kY >> 16 plus kLumaBias (which takes off 16 levels of Y and adds the
// half for rounding). Chroma: the rounded product ((C - 128) << 8) * k + 2^14 >> 15.
constexpr int kY = 19077;    // 1.164383 * 64 * 256
constexpr int kBU = 16525;   // 2.017232 * 64 * 128
constexpr int kGU = -3209;   // -0.391762 * 64 * 128
constexpr int kGV = -6660;   // -0.812968 * 64 * 128
constexpr int kRV = 13075;   // 1.596027 * 64 * 128
constexpr int kLumaBias = 32 - (16 * kY + 128) / 256;

// One 16-bit lane of the vector instructions used below, so both ways agree to the bit.
inline int LumaTerm(int y) { return ((y << 8) * kY >> 16) + kLumaBias; }
inline int MulRound(int a, int k) { return (a * k + (1 << 14)) >> 15; }
inline uint8_t Channel(int luma, int chroma) {
  const int sum = luma + chroma;
  const int value = (sum > 32767 ? 32767 : sum) >> 6;  // a saturating add; the sum is never below -32768
  return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// Columns from x on of one row, one pixel at a time.
void RowPlain(const uint8_t* yRow, const uint8_t* uRow, const uint8_t* vRow, int x, int width, uint8_t* out) {
  for (; x < width; ++x) {
    const int u = (uRow[x / 2] - 128) * 256, v = (vRow[x / 2] - 128) * 256;
    const int luma = LumaTerm(yRow[x]);
    uint8_t* pixel = out + 3 * x;
    pixel[0] = Channel(luma, MulRound(u, kBU));
    pixel[1] = Channel(luma, MulRound(u, kGU) + MulRound(v, kGV));
    pixel[2] = Channel(luma, MulRound(v, kRV));
  }
}

#define QUADREL_AVX2 __attribute__((target("avx2")))

// Shuffle masks that interleave blue, green and red into BGR bytes. Each 128-bit lane of
// a channel holds 16 pixels as the even ones then the odd ones (what packing the even
// and odd halves gives); part j of a lane's 48 output bytes takes from channel c the bytes
// this mask names (0x80 clears a byte). Both lanes use the same mask.
struct InterleaveMasks {
  alignas(32) std::array<std::array<std::array<uint8_t, 32>, 3>, 3> mask{};  // [part][channel]
  constexpr InterleaveMasks() {
    for (int part = 0; part < 3; ++part)
      for (int channel = 0; channel < 3; ++channel)
        for (int i = 0; i < 32; ++i) {
          const int q = 16 * part + i % 16;
          const int pixel = q / 3;
          const int from = pixel % 2 == 0 ? pixel / 2 : 8 + pixel / 2;
          mask[part][channel][i] = static_cast<uint8_t>(q % 3 == channel ? from : 0x80);
        }
  }
};
constexpr InterleaveMasks kInterleave;

QUADREL_AVX2 inline __m256i Mask(int part, int channel) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(kInterleave.mask[part][channel].data()));
}

// (luma + chroma) >> 6 for the even and the odd pixels, packed to bytes.
QUADREL_AVX2 inline __m256i Channel32(__m256i lumaEven, __m256i lumaOdd, __m256i chroma) {
  const __m256i even = _mm256_srai_epi16(_mm256_adds_epi16(lumaEven, chroma), 6);
  const __m256i odd = _mm256_srai_epi16(_mm256_adds_epi16(lumaOdd, chroma), 6);
  return _mm256_packus_epi16(even, odd);
}

// Columns from x on, 32 at a time, the rest one by one.
QUADREL_AVX2 void RowAvx2(const uint8_t* yRow, const uint8_t* uRow, const uint8_t* vRow, int x, int width,
                          uint8_t* out) {
  const __m256i chromaBias = _mm256_set1_epi16(static_cast<int16_t>(0x8000));
  const __m256i lumaBias = _mm256_set1_epi16(kLumaBias);
  const __m256i highBytes = _mm256_set1_epi16(static_cast<int16_t>(0xFF00));
  for (; x + 32 <= width; x += 32) {
    // 16 chroma samples serve 32 pixels: lane 0 the first 16, lane 1 the next
    const __m256i u = _mm256_sub_epi16(
        _mm256_slli_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(uRow + x / 2))), 8),
        chromaBias);
    const __m256i v = _mm256_sub_epi16(
        _mm256_slli_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(vRow + x / 2))), 8),
        chromaBias);
    const __m256i blue = _mm256_mulhrs_epi16(u, _mm256_set1_epi16(kBU));
    const __m256i green = _mm256_add_epi16(_mm256_mulhrs_epi16(u, _mm256_set1_epi16(kGU)),
                                           _mm256_mulhrs_epi16(v, _mm256_set1_epi16(kGV)));
    const __m256i red = _mm256_mulhrs_epi16(v, _mm256_set1_epi16(kRV));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(yRow + x));
    const __m256i lumaEven =
        _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_slli_epi16(y, 8), _mm256_set1_epi16(kY)), lumaBias);
    const __m256i lumaOdd =
        _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_and_si256(y, highBytes), _mm256_set1_epi16(kY)), lumaBias);
    const __m256i channels[3] = {Channel32(lumaEven, lumaOdd, blue), Channel32(lumaEven, lumaOdd, green),
                                 Channel32(lumaEven, lumaOdd, red)};
    __m256i parts[3];
    for (int part = 0; part < 3; ++part)
      parts[part] = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(channels[0], Mask(part, 0)),
                                                    _mm256_shuffle_epi8(channels[1], Mask(part, 1))),
                                    _mm256_shuffle_epi8(channels[2], Mask(part, 2)));
    // lane 0 of the parts is the first 48 bytes, lane 1 the next 48
    uint8_t* p = out + 3 * x;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_permute2x128_si256(parts[0], parts[1], 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 32), _mm256_permute2x128_si256(parts[2], parts[0], 0x30));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 64), _mm256_permute2x128_si256(parts[1], parts[2], 0x31));
  }
  RowPlain(yRow, uRow, vRow, x, width, out);
}

#define QUADREL_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// Byte permutations that interleave 64 pixels: channel bytes in each 128-bit lane as
// above (even pixels, then odd); part j of the 192 output bytes takes blue and green
// through one two-table permutation (green as table 2), then red where its mask is set.
struct WideInterleave {
  alignas(64) std::array<std::array<uint8_t, 64>, 3> blueGreen{};
  alignas(64) std::array<std::array<uint8_t, 64>, 3> red{};
  std::array<uint64_t, 3> redMask{};
  constexpr WideInterleave() {
    for (int part = 0; part < 3; ++part)
      for (int i = 0; i < 64; ++i) {
        const int q = 64 * part + i;
        const int pixel = q / 3, lanePixel = pixel % 16;
        const int from = 16 * (pixel / 16) + (lanePixel % 2 == 0 ? lanePixel / 2 : 8 + lanePixel / 2);
        if (q % 3 == 2) {
          red[part][i] = static_cast<uint8_t>(from);
          redMask[part] |= uint64_t{1} << i;
        } else {
          blueGreen[part][i] = static_cast<uint8_t>(from + (q % 3 == 1 ? 64 : 0));
        }
      }
  }
};
constexpr WideInterleave kWideInterleave;

QUADREL_AVX512 inline __m512i Channel64(__m512i lumaEven, __m512i lumaOdd, __m512i chroma) {
  const __m512i even = _mm512_srai_epi16(_mm512_adds_epi16(lumaEven, chroma), 6);
  const __m512i odd = _mm512_srai_epi16(_mm512_adds_epi16(lumaOdd, chroma), 6);
  return _mm512_packus_epi16(even, odd);
}

// RowAvx2 twice as wide, with byte permutations for the interleaving.
QUADREL_AVX512 void RowAvx512(const uint8_t* yRow, const uint8_t* uRow, const uint8_t* vRow, int width,
                              uint8_t* out) {
  const __m512i chromaBias = _mm512_set1_epi16(static_cast<int16_t>(0x8000));
  const __m512i lumaBias = _mm512_set1_epi16(kLumaBias);
  const __m512i highBytes = _mm512_set1_epi16(static_cast<int16_t>(0xFF00));
  int x = 0;
  for (; x + 64 <= width; x += 64) {
    const __m512i u = _mm512_sub_epi16(
        _mm512_slli_epi16(_mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(uRow + x / 2))), 8),
        chromaBias);
    const __m512i v = _mm512_sub_epi16(
        _mm512_slli_epi16(_mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(vRow + x / 2))), 8),
        chromaBias);
    const __m512i blue = _mm512_mulhrs_epi16(u, _mm512_set1_epi16(kBU));
    const __m512i green = _mm512_add_epi16(_mm512_mulhrs_epi16(u, _mm512_set1_epi16(kGU)),
                                           _mm512_mulhrs_epi16(v, _mm512_set1_epi16(kGV)));
    const __m512i red = _mm512_mulhrs_epi16(v, _mm512_set1_epi16(kRV));
    const __m512i y = _mm512_loadu_si512(yRow + x);
    const __m512i lumaEven =
        _mm512_add_epi16(_mm512_mulhi_epu16(_mm512_slli_epi16(y, 8), _mm512_set1_epi16(kY)), lumaBias);
    const __m512i lumaOdd =
        _mm512_add_epi16(_mm512_mulhi_epu16(_mm512_and_si512(y, highBytes), _mm512_set1_epi16(kY)), lumaBias);
    const __m512i b = Channel64(lumaEven, lumaOdd, blue);
    const __m512i g = Channel64(lumaEven, lumaOdd, green);
    const __m512i r = Channel64(lumaEven, lumaOdd, red);
    for (int part = 0; part < 3; ++part) {
      const __m512i bg = _mm512_permutex2var_epi8(b, _mm512_load_si512(kWideInterleave.blueGreen[part].data()), g);
      const __m512i bgr = _mm512_mask_permutexvar_epi8(bg, kWideInterleave.redMask[part],
                                                      _mm512_load_si512(kWideInterleave.red[part].data()), r);
      _mm512_storeu_si512(out + 3 * x + 64 * part, bgr);
    }
  }
  RowAvx2(yRow, uRow, vRow, x, width, out);
}

bool WidestAvailable() {
  static const bool available = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
  return available;
}

enum class Width { kPlain, kAvx2, kAvx512 };

template <Width kWidth>
void Convert(const uint8_t* y, int yStride, const uint8_t* u, int uStride, const uint8_t* v, int vStride, int width,
             int height, uint8_t* bgr, int bgrStride) {
  for (int row = 0; row < height; ++row) {
    const uint8_t* yRow = y + static_cast<std::ptrdiff_t>(row) * yStride;
    const uint8_t* uRow = u + static_cast<std::ptrdiff_t>(row / 2) * uStride;
    const uint8_t* vRow = v + static_cast<std::ptrdiff_t>(row / 2) * vStride;
    uint8_t* out = bgr + static_cast<std::ptrdiff_t>(row) * bgrStride;
    if constexpr (kWidth == Width::kAvx512)
      RowAvx512(yRow, uRow, vRow, width, out);
    else if constexpr (kWidth == Width::kAvx2)
      RowAvx2(yRow, uRow, vRow, 0, width, out);
    else
      RowPlain(yRow, uRow, vRow, 0, width, out);
  }
}

}  // namespace

bool FastYuv420ToBgrAvailable() {
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
}

void Yuv420ToBgr(const uint8_t* y, int yStride, const uint8_t* u, int uStride, const uint8_t* v, int vStride,
                 int width, int height, uint8_t* bgr, int bgrStride) {
  if (WidestAvailable())
    Convert<Width::kAvx512>(y, yStride, u, uStride, v, vStride, width, height, bgr, bgrStride);
  else if (FastYuv420ToBgrAvailable())
    Convert<Width::kAvx2>(y, yStride, u, uStride, v, vStride, width, height, bgr, bgrStride);
  else
    Convert<Width::kPlain>(y, yStride, u, uStride, v, vStride, width, height, bgr, bgrStride);
}

void Yuv420ToBgrPlain(const uint8_t* y, int yStride, const uint8_t* u, int uStride, const uint8_t* v, int vStride,
                      int width, int height, uint8_t* bgr, int bgrStride) {
  Convert<Width::kPlain>(y, yStride, u, uStride, v, vStride, width, height, bgr, bgrStride);
}

}  // namespace quadrel
