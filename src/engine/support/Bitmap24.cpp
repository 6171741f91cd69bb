/*
 * Owns a 24-bit pixel buffer whose rows are padded to a multiple of 4 bytes. Resize sets the size
 * and stride and only ever grows the buffer. The copy and move members transfer size, stride and
 * pixels, while each object keeps its own canvas mutex.
 */
#include "engine/support/Bitmap24.h"

#include <algorithm>
#include <stdexcept>

namespace quadrel {

Bitmap24::Bitmap24(int width, int height) { Resize(width, height); }

Bitmap24::Bitmap24(const Bitmap24& other)
    : width_(other.width_), height_(other.height_), stride_(other.stride_), pixels_(other.pixels_) {}

Bitmap24& Bitmap24::operator=(const Bitmap24& other) {
  if (this != &other) {
    width_ = other.width_;
    height_ = other.height_;
    stride_ = other.stride_;
    pixels_ = other.pixels_;
  }
  return *this;
}

Bitmap24::Bitmap24(Bitmap24&& other) noexcept
    : width_(other.width_), height_(other.height_), stride_(other.stride_), pixels_(std::move(other.pixels_)) {
  // The source is left with zero sizes, so it reads as Empty.
  other.width_ = other.height_ = other.stride_ = 0;
}

Bitmap24& Bitmap24::operator=(Bitmap24&& other) noexcept {
  if (this != &other) {
    width_ = other.width_;
    height_ = other.height_;
    stride_ = other.stride_;
    pixels_ = std::move(other.pixels_);
    other.width_ = other.height_ = other.stride_ = 0;
  }
  return *this;
}

// Sizes above 65535 are refused. For width 5 the stride is 15 rounded up to 16, so height 2 needs
// 32 bytes, and a larger existing buffer is kept as it is.
void Bitmap24::Resize(int width, int height) {
  if (width < 0 || height < 0 || width > 65535 || height > 65535)
    throw std::invalid_argument("Bitmap size out of range");
  width_ = width;
  height_ = height;
  stride_ = StrideFor(width);
  const std::size_t need = ByteSize();
  if (pixels_.size() < need) pixels_.resize(need);
}

void Bitmap24::Fill(uint8_t blue, uint8_t green, uint8_t red) {
  for (int y = 0; y < height_; ++y) {
    uint8_t* p = Row(y);
    for (int x = 0; x < width_; ++x, p += 3) {
      p[0] = blue;
      p[1] = green;
      p[2] = red;
    }
  }
}

}  // namespace quadrel
