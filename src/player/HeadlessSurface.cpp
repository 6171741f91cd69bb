/*
 * Stands in for a screen: Open records the size and counts opens, Present copies each picture into
 * last_ and counts it, and the getters read these under the same lock from other threads.
 */
#include "player/HeadlessSurface.h"

#include <cstring>

namespace quadrel {

void HeadlessSurface::ClientSize(int& width, int& height) const {
  width = clientWidth_;
  height = clientHeight_;
}

bool HeadlessSurface::Open(int width, int height) {
  std::lock_guard<std::mutex> guard(lock_);
  width_ = width;
  height_ = height;
  ++opens_;
  // The memory of a picture this size is taken (and touched) now rather than at the first picture.
  if (width > 0 && height > 0) {
    last_.Resize(width, height);
    std::memset(last_.Bits(), 0, last_.ByteSize());
  }
  shown_ = false;
  // A zero or negative size is still stored and counted, but reported as a failure.
  return width > 0 && height > 0;
}

void HeadlessSurface::Present(const Bitmap24& picture) {
  std::lock_guard<std::mutex> guard(lock_);
  last_.Resize(picture.Width(), picture.Height());
  if (!picture.Empty()) std::memcpy(last_.Bits(), picture.Bits(), picture.ByteSize());
  shown_ = true;
  ++presents_;
}

Bitmap24 HeadlessSurface::LastPicture() const {
  std::lock_guard<std::mutex> guard(lock_);
  // Until a picture is presented after the latest Open, an empty bitmap is returned rather than
  // the zeroed one.
  return shown_ ? last_ : Bitmap24();
}

int64_t HeadlessSurface::PresentCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return presents_;
}

int HeadlessSurface::OpenCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return opens_;
}

int HeadlessSurface::Width() const {
  std::lock_guard<std::mutex> guard(lock_);
  return width_;
}

int HeadlessSurface::Height() const {
  std::lock_guard<std::mutex> guard(lock_);
  return height_;
}

}  // namespace quadrel
