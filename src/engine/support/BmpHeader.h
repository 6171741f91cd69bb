#pragma once
// The header of a BMP file, read without trusting it: the picture it announces must
// fit in the file that holds it, so a crafted header of a few bytes cannot make a
// reader allocate a picture of gigabytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quadrel {

struct BmpHeader {
  int width = 0;
  int height = 0;           // always above 0
  bool bottomUp = true;     // rows stored from the bottom (a positive height in the file)
  int bitCount = 0;         // 1, 4, 8, 16, 24 or 32
  uint32_t compression = 0; // 0 none, 1 RLE8, 2 RLE4, 3 bit fields
  uint32_t dataOffset = 0;  // where the pixels start
};

// The most pixels a BMP may hold in either direction.
inline constexpr int kMostBmpSide = 65535;
// Bytes of a BMP's file header and of its largest info header together.
inline constexpr std::size_t kBmpHeaderBytes = 14 + 124;

// Reads the header from the file's first bytes (at most kBmpHeaderBytes, fewer for a
// short file) and checks it against the file's size. Without a value, reason says why
// the file is refused.
std::optional<BmpHeader> ReadBmpHeader(const uint8_t* bytes, std::size_t count, uint64_t fileSize,
                                       std::string& reason);
// The same for a file by name.
std::optional<BmpHeader> ReadBmpHeader(const std::string& fileName, std::string& reason);

}  // namespace quadrel
