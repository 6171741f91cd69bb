#pragma once
// A surface without a screen: keeps the last picture in memory and counts what was shown.
// Used by the tests and by quadrel-cli play --headless.
#include <cstdint>
#include <mutex>

#include "player/PlayerSurface.h"

namespace quadrel {

class HeadlessSurface final : public PlayerSurface {
 public:
  // The size reported to the player at open; 0 x 0 lets the player choose.
  explicit HeadlessSurface(int width = 0, int height = 0) : clientWidth_(width), clientHeight_(height) {}

  void ClientSize(int& width, int& height) const override;
  bool Open(int width, int height) override;
  void Present(const Bitmap24& picture) override;

  // Safe from any thread.
  Bitmap24 LastPicture() const;
  int64_t PresentCount() const;
  int OpenCount() const;
  int Width() const;
  int Height() const;

 private:
  mutable std::mutex lock_;
  int clientWidth_, clientHeight_;
  int width_ = 0, height_ = 0;   // guarded by lock_
  int opens_ = 0;                // guarded by lock_
  int64_t presents_ = 0;         // guarded by lock_
  Bitmap24 last_;                // guarded by lock_
  bool shown_ = false;           // a picture was presented since the open; guarded by lock_
};

}  // namespace quadrel
