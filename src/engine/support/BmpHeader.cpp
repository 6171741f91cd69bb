/*
 * Parses a BMP header from the file's first bytes and bounds-checks it. It accepts the 12-byte
 * core info header or one of 40 to 124 bytes, checks that bit count and compression go together,
 * and turns a negative height into a top-down flag. It refuses any picture whose rows or coded
 * pixels could not fit between the data offset and the end of the file. reason is set before each
 * stage, so a refusal names the stage that failed, and it is cleared on success.
 */
#include "engine/support/BmpHeader.h"

#include <filesystem>
#include <fstream>

namespace quadrel {
namespace {

// These are little-endian reads, and the top byte is widened first so its shift stays unsigned.
uint32_t Get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// A run-length coded picture spends at least 2 bytes on 255 pixels; what a file
// claims beyond twice that is refused.
constexpr uint64_t kMostPixelsPerCodedByte = 256;

}  // namespace

std::optional<BmpHeader> ReadBmpHeader(const uint8_t* bytes, std::size_t count, uint64_t fileSize,
                                       std::string& reason) {
  reason = "Not a BMP file";
  // 26 bytes reach the core header's bit count; the longer header needs 34 bytes to reach the
  // compression field.
  if (count < 26 || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
  BmpHeader header;
  const uint32_t infoSize = Get32(bytes + 14);
  int64_t width = 0;
  int64_t height = 0;
  if (infoSize == 12) {  // the old core header: 16-bit sizes, no compression
    width = Get16(bytes + 18);
    height = Get16(bytes + 20);
    header.bitCount = Get16(bytes + 24);
  } else if (infoSize >= 40 && infoSize <= 124 && count >= 34) {
    // Sizes are read as signed 32-bit values, so a negative height survives for the top-down
    // check.
    width = static_cast<int32_t>(Get32(bytes + 18));
    height = static_cast<int32_t>(Get32(bytes + 22));
    header.bitCount = Get16(bytes + 28);
    header.compression = Get32(bytes + 30);
  } else {
    return std::nullopt;
  }
  header.dataOffset = Get32(bytes + 10);
  reason = "Unsupported BMP format";
  const int bits = header.bitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return std::nullopt;
  const uint32_t c = header.compression;
  const bool coded = c == 1 || c == 2;
  if (c > 3 || (c == 1 && bits != 8) || (c == 2 && bits != 4) || (c == 3 && bits != 16 && bits != 32))
    return std::nullopt;
  header.bottomUp = height > 0;
  if (height < 0) height = -height;
  reason = "Invalid BMP picture size";
  if (width <= 0 || height <= 0 || width > kMostBmpSide || height > kMostBmpSide) return std::nullopt;
  header.width = static_cast<int>(width);
  header.height = static_cast<int>(height);
  reason = "The BMP file is too short for the picture it announces";
  if (header.dataOffset < 14 + infoSize || header.dataOffset > fileSize) return std::nullopt;
  const uint64_t payload = fileSize - header.dataOffset;
  const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  if (coded) {
    if (pixels > payload * kMostPixelsPerCodedByte) return std::nullopt;
  } else {
    // Rows are padded to 4 bytes: width 5 at 24 bits gives (120 + 31) / 32 * 4 = 16 bytes per row.
    const uint64_t rowBytes = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
    if (rowBytes * static_cast<uint64_t>(height) > payload) return std::nullopt;
  }
  reason.clear();
  return header;
}

std::optional<BmpHeader> ReadBmpHeader(const std::string& fileName, std::string& reason) {
  std::error_code error;
  const uint64_t size = std::filesystem::file_size(std::filesystem::u8path(fileName), error);
  std::ifstream file(std::filesystem::u8path(fileName), std::ios::binary);
  if (error || !file) {
    reason = "Cannot open the file";
    return std::nullopt;
  }
  uint8_t bytes[kBmpHeaderBytes] = {};
  file.read(reinterpret_cast<char*>(bytes), sizeof bytes);
  // gcount gives the bytes actually read, so a short file fails the count checks.
  return ReadBmpHeader(bytes, static_cast<std::size_t>(file.gcount()), size, reason);
}

}  // namespace quadrel
