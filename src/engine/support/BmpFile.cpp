/*
 * Saves and loads 24-bit BMP files through Bitmap24, whose 4-byte-aligned stride is exactly one
 * BMP row of 24-bit pixels. Saving writes a 54-byte header and the rows to a temporary file, which
 * is then renamed into place. Loading first validates the header through ReadBmpHeader, then reads
 * the rows into a fresh bitmap.
 */
#include "engine/support/BmpFile.h"

#include "engine/support/BmpHeader.h"

#include <cstdio>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

namespace quadrel {
namespace {

void Put16(std::vector<uint8_t>& b, std::size_t at, uint16_t v) {
  b[at] = v & 0xff;
  b[at + 1] = v >> 8;
}
void Put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xff;
}

}  // namespace

bool SaveBmp24(const Bitmap24& bitmap, const std::string& fileName) {
  if (bitmap.Empty()) return false;
  const uint32_t stride = static_cast<uint32_t>(bitmap.Stride());
  // For width 5 and height 2, the stride of 16 gives 32 pixel bytes and a file size of 54 + 32 =
  // 86.
  const uint32_t imageSize = stride * static_cast<uint32_t>(bitmap.Height());
  std::vector<uint8_t> header(54, 0);
  header[0] = 'B';
  header[1] = 'M';
  Put32(header, 2, 54 + imageSize);
  Put32(header, 10, 54);
  Put32(header, 14, 40);
  Put32(header, 18, static_cast<uint32_t>(bitmap.Width()));
  // A positive height marks the rows as stored bottom-up, which is why the rows are written from
  // the last to the first.
  Put32(header, 22, static_cast<uint32_t>(bitmap.Height()));
  Put16(header, 26, 1);
  Put16(header, 28, 24);
  Put32(header, 34, imageSize);
  Put32(header, 38, 3780);  // 96 pixels per inch
  Put32(header, 42, 3780);
  // Writing under the .part name keeps a failed write from replacing an existing file of the
  // target name.
  const std::string temp = fileName + ".part";
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    for (int y = bitmap.Height() - 1; y >= 0; --y)
      f.write(reinterpret_cast<const char*>(bitmap.Row(y)), stride);
    f.flush();
    if (!f) {
      f.close();
      std::remove(temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), fileName.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

bool LoadBmp24(const std::string& fileName, Bitmap24& bitmap) {
  std::string reason;
  const std::optional<BmpHeader> header = ReadBmpHeader(fileName, reason);
  if (!header || header->bitCount != 24 || header->compression != 0) return false;
  std::ifstream f(fileName, std::ios::binary);
  if (!f || !f.seekg(header->dataOffset)) return false;
  // The header was checked against the file's size: the rows are there to read.
  Bitmap24 read(header->width, header->height);
  for (int i = 0; i < header->height; ++i) {
    const int y = header->bottomUp ? header->height - 1 - i : i;
    if (!f.read(reinterpret_cast<char*>(read.Row(y)), read.Stride())) return false;
  }
  bitmap = std::move(read);
  return true;
}

}  // namespace quadrel
