#include "edit/ByteTable.h"

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QUADREL_HAVE_VBMI_PATH 1
#endif

namespace quadrel {
namespace {

#ifdef QUADREL_HAVE_VBMI_PATH
// Two 128-byte permutes give the entries for bytes below and above 128; the top
// bit of each byte picks one of them.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void MapBytesVbmi(uint8_t* data, std::size_t size,
                                                                         const ByteTable& table) {
  const uint8_t* t = table.data();
  const __m512i low0 = _mm512_loadu_si512(t), low1 = _mm512_loadu_si512(t + 64);
  const __m512i high0 = _mm512_loadu_si512(t + 128), high1 = _mm512_loadu_si512(t + 192);
  std::size_t i = 0;
  for (; i + 64 <= size; i += 64) {
    const __m512i x = _mm512_loadu_si512(data + i);
    const __m512i low = _mm512_permutex2var_epi8(low0, x, low1);
    const __m512i high = _mm512_permutex2var_epi8(high0, x, high1);
    _mm512_storeu_si512(data + i, _mm512_mask_blend_epi8(_mm512_movepi8_mask(x), low, high));
  }
  MapBytesPortable(data + i, size - i, table);
}
#endif

}  // namespace

bool HasVectorTableLookups() {
#ifdef QUADREL_HAVE_VBMI_PATH
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vbmi");
  return has;
#else
  return false;
#endif
}

void MapBytesPortable(uint8_t* data, std::size_t size, const ByteTable& table) {
  const uint8_t* t = table.data();
  std::size_t i = 0;
  // Eight loads before the stores: a byte store may alias any byte table as far
  // as the compiler knows, and would otherwise force the loads to wait for it.
  for (; i + 8 <= size; i += 8) {
    uint8_t v[8];
    for (int k = 0; k < 8; ++k) v[k] = t[data[i + k]];
    std::memcpy(data + i, v, 8);
  }
  for (; i < size; ++i) data[i] = t[data[i]];
}

void MapBytes(uint8_t* data, std::size_t size, const ByteTable& table) {
#ifdef QUADREL_HAVE_VBMI_PATH
  if (HasVectorTableLookups()) {
    MapBytesVbmi(data, size, table);
    return;
  }
#endif
  MapBytesPortable(data, size, table);
}

}  // namespace quadrel
