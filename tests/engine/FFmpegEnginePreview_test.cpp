// The conversion preview window as the engine drives it: pictures while Preview is
// set, none after it is cleared or after the user closed the window.
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "TaskRunner.h"
#include "common/TestMedia.h"
#include "engine/FFmpegEngine.h"
#include "engine/Previewer.h"
#include "engine/TaskOptions.h"
#include "engine/support/Bitmap24.h"
#include "engine/support/FFmpegLoader.h"
#include "engine/support/MainThread.h"

namespace quadrel {
namespace {

using namespace std::chrono_literals;

// The counts are atomic because the test thread reads them while the conversion is running.
struct PreviewCounts {
  std::atomic<int> made{0};
  std::atomic<int> alive{0};
  std::atomic<int> shown{0};
  int closeAt = 0;  // the user closes the window at this picture; 0 = never
};

class CountingPreviewer final : public TPreviewer {
 public:
  explicit CountingPreviewer(PreviewCounts& counts) : counts_(counts) {
    ++counts_.made;
    ++counts_.alive;
  }
  ~CountingPreviewer() override { --counts_.alive; }
  // Once shown reaches closeAt, the window reports itself closed, both by returning false and
  // through Closed().
  bool ShowPicture(const Bitmap24& picture, int32_t, int64_t) override {
    EXPECT_EQ(picture.Width(), 320);
    const int shown = ++counts_.shown;
    closed_ = counts_.closeAt > 0 && shown >= counts_.closeAt;
    return !closed_;
  }
  bool Closed() const override { return closed_; }

 private:
  PreviewCounts& counts_;
  bool closed_ = false;
};

class FFmpegEnginePreview : public testing::Test {
 protected:
  void SetUp() override {
    // The previous factory is kept so TearDown can put it back for later tests.
    previous_ = InstallPreviewerFactory([this] { return std::make_unique<CountingPreviewer>(counts_); });
  }
  void TearDown() override { InstallPreviewerFactory(previous_); }

  // Converts the 3 s clip at about 10 ms per frame with the preview window on;
  // during(engine) runs once the second picture was shown.
  void Convert(const std::function<void(TFFmpegEngine&)>& during) {
    TFFmpegEngine engine;
    ASSERT_TRUE(engine.LoadLibraries(DefaultLibraryFolder())) << engine.LastErrorText();
    test::ScratchDir dir;
    engine.SetPreview(true);
    // The hook sleeps 10 ms per frame so that several pictures fall within the conversion.
    engine.OnCustomHook = [](TCustomFFmpegEngine&, PHookInfo) { std::this_thread::sleep_for(10ms); };
    test::TerminateRecorder recorder;
    recorder.Attach(engine);
    ASSERT_EQ(test::AddConversion(engine, test::MediaFile("clip_mpeg4_mp3.avi"), dir.File("p.avi"),
                                  test::QuickAviOptions(true)),
              0);
    engine.StartTask(1);
    // Waits for the second picture, or for the end, so that during runs while the conversion is
    // still going.
    ASSERT_TRUE(test::PumpUntil([&] { return counts_.shown.load() >= 2 || recorder.FinalSeen(); }));
    if (during) during(engine);
    ASSERT_TRUE(recorder.WaitFinal());
    // The first recorded event is the task's own, and the conversion must have finished.
    ASSERT_TRUE(recorder.Events().front().Finished);
  }

  PreviewCounts counts_;
  PreviewerFactory previous_;
};

TEST_F(FFmpegEnginePreview, ShowsPicturesAboutEveryTenthOfASecond) {
  Convert(nullptr);
  EXPECT_EQ(counts_.made.load(), 1);
  EXPECT_GE(counts_.shown.load(), 4);
  EXPECT_LE(counts_.shown.load(), 75 / 2);
  EXPECT_EQ(counts_.alive.load(), 0) << "the window goes with its task";
}

TEST_F(FFmpegEnginePreview, ClearingPreviewClosesTheWindow) {
  int shownWhenCleared = 0;
  Convert([&](TFFmpegEngine& engine) {
    engine.SetPreview(false);
    shownWhenCleared = counts_.shown.load();
    EXPECT_FALSE(engine.Preview());
  });
  // At most one picture was already on its way when Preview was cleared.
  EXPECT_LE(counts_.shown.load(), shownWhenCleared + 1) << "at most the picture in flight";
  EXPECT_EQ(counts_.made.load(), 1);
  EXPECT_EQ(counts_.alive.load(), 0);
}

TEST_F(FFmpegEnginePreview, AWindowTheUserClosedShowsNothingMore) {
  counts_.closeAt = 2;
  Convert(nullptr);
  // With closeAt 2, the second picture closes the window and no further picture is shown.
  EXPECT_EQ(counts_.shown.load(), 2);
  EXPECT_EQ(counts_.made.load(), 1);
  EXPECT_EQ(counts_.alive.load(), 0);
}

// Making a preview window waits for the main thread; meanwhile the preview flags of
// this task and of every other task stay free to read and change.
TEST(PreviewFlags, StayFreeWhileAWindowIsMade) {
  std::promise<void> making;
  std::atomic<bool> madeOnce{false};
  // The factory signals when the first window is being made, then blocks in RunInMainThread until
  // the main thread serves it. The test thread does not pump until the flag check is done, so the
  // worker stays stuck in window making.
  const PreviewerFactory previous = InstallPreviewerFactory([&]() -> std::unique_ptr<TPreviewer> {
    if (!madeOnce.exchange(true)) making.set_value();
    RunInMainThread([] {});
    return std::make_unique<TNullPreviewer>();
  });
  test::ScratchDir dir;
  const std::string source = test::MediaFile("clip_mpeg4_mp3.avi");
  auto busy = test::PrepareTask(source, dir.File("busy.avi"), test::QuickAviOptions());
  auto other = test::PrepareTask(source, dir.File("other.avi"), test::QuickAviOptions());
  ASSERT_TRUE(busy && other);
  busy->SetPreviewFlags(kPreviewWindowFlag);
  std::thread worker([&] { busy->Run(); });
  making.get_future().wait();  // the main thread does not serve the worker yet
  // The flags are changed and read from another thread. If they needed the main thread they would
  // block, and the 5 s wait would time out.
  auto flags = std::async(std::launch::async, [&] {
    other->SetPreviewFlags(kPreviewBitmapFlag);
    busy->SetPreviewFlags(kPreviewWindowFlag | kPreviewBitmapFlag);
    return other->PreviewFlags() + busy->PreviewFlags();
  });
  const bool free = flags.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  // Only now is the main thread pumped, letting the window be made and the busy task finish.
  EXPECT_TRUE(test::PumpUntil([&] { return busy->Terminated(); }));
  worker.join();
  InstallPreviewerFactory(previous);
  EXPECT_TRUE(free) << "the flags waited for the main thread";
  EXPECT_EQ(flags.get(), kPreviewBitmapFlag + (kPreviewWindowFlag | kPreviewBitmapFlag));
  EXPECT_TRUE(busy->Finished()) << busy->FailureMessage();
}

// pts is in microseconds, so 3723456789 reads as 1 h 2 min 3.456 s. The 999 µs case shows that
// sub-millisecond time is dropped, and INT64_MIN reads as N/A.
TEST(PreviewCaption, TimeOfThePicture) {
  struct Case {
    int64_t pts;
    const char* caption;
  };
  for (const Case c : {Case{INT64_MIN, "N/A"}, Case{0, "00:00:00.000"}, Case{999, "00:00:00.000"},
                       Case{3723456789, "01:02:03.456"}, Case{36000000000, "10:00:00.000"}}) {
    EXPECT_EQ(PreviewCaption(c.pts), c.caption) << c.pts;
  }
}

}  // namespace
}  // namespace quadrel
