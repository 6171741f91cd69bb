#pragma once
// The one 24-bit bitmap shared by engine, player, edit and ui: blue, green, red
// bytes per pixel, top row first, rows padded to 4 bytes. The canvas lock is held
// by whoever draws into or reads the pixels from another thread.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace quadrel {

class Bitmap24 {
 public:
  Bitmap24() = default;
  Bitmap24(int width, int height);
  Bitmap24(const Bitmap24& other);
  Bitmap24& operator=(const Bitmap24& other);
  Bitmap24(Bitmap24&& other) noexcept;
  Bitmap24& operator=(Bitmap24&& other) noexcept;

  // Sets the size; keeps the buffer when it is large enough (no allocation per frame).
  // New pixels are not cleared.
  void Resize(int width, int height);
  void Fill(uint8_t blue, uint8_t green, uint8_t red);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Stride() const { return stride_; }
  bool Empty() const { return width_ <= 0 || height_ <= 0; }
  std::size_t ByteSize() const { return static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height_); }

  uint8_t* Bits() { return pixels_.data(); }
  const uint8_t* Bits() const { return pixels_.data(); }
  uint8_t* Row(int y) { return pixels_.data() + static_cast<std::ptrdiff_t>(y) * stride_; }
  const uint8_t* Row(int y) const { return pixels_.data() + static_cast<std::ptrdiff_t>(y) * stride_; }

  // Stands for the canvas lock of a toolkit bitmap.
  std::mutex& CanvasLock() const { return canvasLock_; }

  static int StrideFor(int width) { return ((width * 3) + 3) & ~3; }

 private:
  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
  std::vector<uint8_t> pixels_;
  mutable std::mutex canvasLock_;
};

}  // namespace quadrel
