// The start of playback, after the open and after a seek, into a surface that is slow
// to show its first picture, as a window is while it is being made and mapped.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "PlayerHarness.h"
#include "common/TestMedia.h"

namespace quadrel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kSlowDrawing = 300ms;

// Takes kSlowDrawing over the first picture it is given, and over the first after Arm.
class SlowStartSurface final : public PlayerSurface {
 public:
  void ClientSize(int& width, int& height) const override { width = height = 0; }
  bool Open(int width, int height) override { return width > 0 && height > 0; }
  void Present(const Bitmap24&) override {
    bool slow;
    {
      std::lock_guard<std::mutex> guard(lock_);
      slow = armed_;
      armed_ = false;
    }
    if (slow) std::this_thread::sleep_for(kSlowDrawing);
    std::lock_guard<std::mutex> guard(lock_);
    if (slow) slowDone_ = Clock::now();
    if (slow || slowDone_) after_.push_back(Clock::now());
  }

  void Arm() {
    std::lock_guard<std::mutex> guard(lock_);
    armed_ = true;
    slowDone_.reset();
    after_.clear();
  }
  // When the slow drawing ended, and when each picture from it on was presented.
  bool Started(Clock::time_point& slowDone, std::vector<Clock::time_point>& presents) const {
    std::lock_guard<std::mutex> guard(lock_);
    if (!slowDone_) return false;
    slowDone = *slowDone_;
    presents = after_;
    return true;
  }

 private:
  mutable std::mutex lock_;
  bool armed_ = true;
  std::optional<Clock::time_point> slowDone_;
  std::vector<Clock::time_point> after_;
};

TEST(PlayerStart, ASlowFirstPictureMakesNoneLateAndTheClockStartsAfterIt) {
  struct Case {
    const char* what;
    int64_t seekTo;  // negative: the start of the open
  };
  for (const Case c : {Case{"open", -1}, Case{"seek", 1000000}}) {
    SCOPED_TRACE(c.what);
    SlowStartSurface surface;
    TZIVuzuzu player;
    if (!player.LibrariesLoaded()) player.LoadLibraries("");
    ASSERT_TRUE(player.Open(test::MediaFile("clip_h264_aac.mp4"), &surface)) << player.LastErrorText();
    TPlaybackStatistics before;
    if (c.seekTo >= 0) {
      ASSERT_TRUE(test::PumpUntil([&] { return player.Position() > 300000; }, 5s));
      surface.Arm();
      before = player.Statistics();
      player.Seek({}, false, c.seekTo);
    }
    Clock::time_point slowDone;
    std::vector<Clock::time_point> presents;
    ASSERT_TRUE(test::PumpUntil([&] { return surface.Started(slowDone, presents) && presents.size() >= 25; }, 10s));
    const TPlaybackStatistics stats = player.Statistics();
    player.Stop(true);
    // The pictures due while the first was being drawn wait for it instead of being
    // dropped as late, and the sound waits with them.
    EXPECT_EQ(stats.dropped - before.dropped, 0);
    EXPECT_LT(stats.avDiffMaxMs, 60.0);
    // The next picture is shown a picture's time (33 ms) after the first is on screen, not at once.
    ASSERT_GE(presents.size(), 2u);
    EXPECT_GE(presents[1] - slowDone, 25ms);
  }
}

}  // namespace
}  // namespace quadrel
