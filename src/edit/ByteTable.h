#pragma once
// The inner loop of the level-table colour routines: every byte of a buffer
// replaced by its entry in a 256-byte table.
#include <array>
#include <cstddef>
#include <cstdint>

namespace quadrel {

using ByteTable = std::array<uint8_t, 256>;

// Uses 64-byte vector table look-ups where the processor has them (AVX-512 VBMI),
// else MapBytesPortable.
void MapBytes(uint8_t* data, std::size_t size, const ByteTable& table);

// True when the processor has the 64-byte vector table look-ups (AVX-512 VBMI).
bool HasVectorTableLookups();

// Plain C++ on any processor.
void MapBytesPortable(uint8_t* data, std::size_t size, const ByteTable& table);

}  // namespace quadrel
