#pragma once
// Stands between the playback threads and the owner's surface. Once the owner lets
// go of it (Stop without waiting, before it destroys its widget), every call becomes
// a no-op, so a playback still ending never touches a surface that is gone.
#include <mutex>

#include "player/PlayerSurface.h"

namespace quadrel {

class SurfaceGate final : public PlayerSurface {
 public:
  explicit SurfaceGate(PlayerSurface& target) : target_(&target) {}

  // Returns once no call is inside the surface; none reaches it afterwards.
  void Detach() {
    std::lock_guard<std::mutex> guard(lock_);
    target_ = nullptr;
  }

  void ClientSize(int& width, int& height) const override {
    std::lock_guard<std::mutex> guard(lock_);
    width = height = 0;
    if (target_) target_->ClientSize(width, height);
  }
  // A detached surface answers as if it opened, so an ending playback logs nothing.
  bool Open(int width, int height) override {
    std::lock_guard<std::mutex> guard(lock_);
    return target_ ? target_->Open(width, height) : true;
  }
  void Present(const Bitmap24& picture) override {
    std::lock_guard<std::mutex> guard(lock_);
    if (target_) target_->Present(picture);
  }
  void TakeEvents(std::vector<LoopEventItem>& out) override {
    std::lock_guard<std::mutex> guard(lock_);
    if (target_) target_->TakeEvents(out);
  }
  void Close() override {
    std::lock_guard<std::mutex> guard(lock_);
    if (target_) target_->Close();
  }

 private:
  mutable std::mutex lock_;
  PlayerSurface* target_;  // guarded by lock_
};

}  // namespace quadrel
