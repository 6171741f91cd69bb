// Ways a window uses the player that once crashed, hung or played the wrong thing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <functional>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "PlayerHarness.h"
#include "common/TestMedia.h"
#include "player/ReadErrors.h"
#include "player/StreamChoice.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace quadrel {
namespace {

using namespace std::chrono_literals;
using test::PlayerHarness;

// Ends the test binary when a test hangs, so a deadlock fails instead of stalling the suite.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit, const char* what)
      : thread_([this, limit, what] {
          std::unique_lock<std::mutex> guard(lock_);
          if (!done_.wait_for(guard, limit, [this] { return finished_; })) {
            std::fprintf(stderr, "hangs: %s\n", what);
            std::_Exit(1);
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      finished_ = true;
    }
    done_.notify_all();
    thread_.join();
  }

 private:
  std::mutex lock_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};

bool MakeClip(const std::string& arguments) {
  const std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -y " + arguments;
  return std::system(command.c_str()) == 0;
}

struct SeekEndCase {
  const char* name;
  int64_t target;  // µs; beyond the duration is clamped to it
};

TEST(PlayerFaults, ASeekToTheEndOrPastItShowsTheLastPicture) {
  const SeekEndCase cases[] = {{"to the duration", 3000000}, {"past the end", 60000000}, {"into the last picture", 2990000}};
  for (const SeekEndCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerHarness h;
    ASSERT_TRUE(h.Open(test::MediaFile("clip_mpeg4_mp3.avi")));  // 75 pictures, the last at 2.96 s
    ASSERT_TRUE(test::PumpUntil([&] { return h.LastPosition() > 200000; }, 5s));
    h.player->Seek({}, true, c.target);
    ASSERT_TRUE(h.WaitFor(psEnd, 5s));
    int64_t pts = -1;
    EXPECT_EQ(h.player->CurrentFrame(pts).Width(), 320);
    EXPECT_GE(pts, 2900000) << "the picture of the old place stayed";
    EXPECT_GE(h.player->Position(), 2900000);
    h.player->Stop(true);
  }
}

TEST(PlayerFaults, ReadErrorsSkipADamagedStretchAndEndOnlyAtTheEnd) {
  struct Step {
    int result;
    bool atEnd, inError;
    int64_t position;
    ReadFailure expected;
  };
  const int damaged = AVERROR_INVALIDDATA;
  const Step steps[] = {
      {AVERROR(EAGAIN), false, false, 100, ReadFailure::Wait},
      {damaged, false, false, 100, ReadFailure::Retry},  // the demultiplexer moves past the damage
      {damaged, false, false, 900, ReadFailure::Retry},
      {AVERROR_EOF, false, false, 900, ReadFailure::End},
      {damaged, true, false, 900, ReadFailure::End},     // the reader is at the end of the file
      {AVERROR(EIO), false, true, 900, ReadFailure::End},  // the reader itself failed
  };
  ReadErrorTracker tracker;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.position);
    EXPECT_EQ(tracker.Classify(step.result, step.atEnd, step.inError, step.position), step.expected);
  }
  // An error that keeps coming without the reader moving on ends the input instead of retrying forever.
  ReadErrorTracker stuck;
  int retries = 0;
  while (stuck.Classify(damaged, false, false, 5000) == ReadFailure::Retry && retries < 100) ++retries;
  EXPECT_EQ(retries, kReadRetriesInPlace);
  stuck.Reset();  // a packet was read
  EXPECT_EQ(stuck.Classify(damaged, false, false, 5000), ReadFailure::Retry);
}

TEST(PlayerFaults, StopWaitsWhileAHookWaitsOnTheMainThread) {
  Watchdog watchdog(60s, "Stop(true) while the hook waits on the main thread");
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    PlayerHarness h;
    std::atomic<bool> stopping{false}, entered{false};
    h.player->SetHook(true);
    h.player->SetOnHook([&](TCustomPlayer*, Bitmap24&, int64_t) {
      if (!stopping) return;
      entered = true;
      // Longer than one pass of Stop's wait: the event loop has cleared the file meanwhile.
      std::this_thread::sleep_for(150ms);
      RunInMainThread([] {});
    });
    ASSERT_TRUE(h.Open(test::MediaFile("clip_h264_aac.mp4")));
    ASSERT_TRUE(test::PumpUntil([&] { return h.surface->PresentCount() > 2; }, 5s));
    stopping = true;
    ASSERT_TRUE(test::PumpUntil([&] { return entered.load(); }, 5s));
    h.player->Stop(true);
    EXPECT_EQ(h.player->State(), psStop);
  }
}

TEST(PlayerFaults, AnOpenFromAHandlerDuringAnOpenWins) {
  Watchdog watchdog(60s, "Open during Open");
  // From a call the main thread serves while the first Open waits for its file.
  {
    PlayerHarness h;
    std::optional<bool> inner;
    std::thread other([&] { RunInMainThread([&] { inner = h.Open(test::MediaFile("clip_mpeg4_mp3.avi")); }); });
    std::this_thread::sleep_for(50ms);  // the call is queued before the first Open starts waiting
    const bool outer = h.Open(test::MediaFile("clip_h264_aac.mp4"));
    other.join();
    ASSERT_TRUE(inner.has_value());
    EXPECT_TRUE(*inner);
    EXPECT_FALSE(outer);
    EXPECT_EQ(h.open.width, 320);
    ASSERT_TRUE(test::PumpUntil([&] { return h.surface->PresentCount() > 3; }, 5s));
    EXPECT_EQ(h.surface->LastPicture().Width(), 320);
    h.player->Stop(true);
  }
  // From the file-open handler of the first.
  {
    PlayerHarness h;
    bool reopened = false, inner = false;
    h.player->SetOnFileOpen([&](TCustomPlayer* player, int64_t, int w, int, int&, int&) {
      h.open.width = w;
      if (reopened) return;
      reopened = true;
      inner = player->Open(test::MediaFile("clip_mpeg4_mp3.avi"), h.surface.get(), false);
    });
    EXPECT_FALSE(h.Open(test::MediaFile("clip_h264_aac.mp4")));
    EXPECT_TRUE(inner);
    EXPECT_EQ(h.open.width, 320);
    ASSERT_TRUE(h.WaitFor(psEnd));
    h.player->Stop(true);
  }
}

// A surface whose owner says when it is gone, and counts the calls that come after.
class OwnedSurface final : public PlayerSurface {
 public:
  void ClientSize(int& width, int& height) const override { Touch(), inner_.ClientSize(width, height); }
  bool Open(int width, int height) override { return Touch(), inner_.Open(width, height); }
  void Present(const Bitmap24& picture) override { Touch(), inner_.Present(picture); }
  void TakeEvents(std::vector<LoopEventItem>& out) override { Touch(), inner_.TakeEvents(out); }
  void Close() override { Touch(), inner_.Close(); }
  std::atomic<bool> gone{false};
  mutable std::atomic<int> callsAfterGone{0};
  int64_t Presents() const { return inner_.PresentCount(); }

 private:
  void Touch() const {
    if (gone) ++callsAfterGone;
  }
  HeadlessSurface inner_;
};

TEST(PlayerFaults, AfterStopWithoutWaitTheSurfaceIsNeverTouched) {
  // What a dialog does when it closes: Stop(false), then its widget is destroyed.
  TZIVuzuzu player;
  if (!player.LibrariesLoaded()) player.LoadLibraries("");
  for (const char* file : {"clip_h264_aac.mp4", "audio_stereo.mp3"}) {
    SCOPED_TRACE(file);
    OwnedSurface surface;
    ASSERT_TRUE(player.Open(test::MediaFile(file), &surface));
    ASSERT_TRUE(test::PumpUntil([&] { return surface.Presents() > 3; }, 5s));
    player.Stop(false);
    surface.gone = true;
    test::PumpFor(400ms);
    player.Stop(true);
    EXPECT_EQ(surface.callsAfterGone.load(), 0);
  }
}

TEST(PlayerFaults, TheStreamWithTheMostFramesPlaysTiesToTheEarlier) {
  test::ScratchDir dir;
  struct Case {
    const char* name;
    const char* first;   // size:seconds:bit rate of the first video stream
    const char* second;
    int expectedWidth;
  };
  const Case cases[] = {
      {"more_frames_second", "320x240:1:2M", "160x120:2:100k", 160},
      {"tie_takes_first", "160x120:1:100k", "320x240:1:2M", 160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto input = [](const std::string& spec) {
      const std::string size = spec.substr(0, spec.find(':'));
      const std::string rest = spec.substr(spec.find(':') + 1);
      return "-f lavfi -i testsrc2=size=" + size + ":rate=25:duration=" + rest.substr(0, rest.find(':')) + " ";
    };
    auto rate = [](const std::string& spec) { return spec.substr(spec.rfind(':') + 1); };
    const std::string file = dir.File(std::string(c.name) + ".mp4");
    ASSERT_TRUE(MakeClip(input(c.first) + input(c.second) + "-map 0 -map 1 -c:v mpeg4 -b:v:0 " + rate(c.first) +
                         " -b:v:1 " + rate(c.second) + " '" + file + "'"));
    AVFormatContext* raw = nullptr;
    ASSERT_EQ(avformat_open_input(&raw, file.c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(raw, nullptr), 0);
    const int chosen = ChooseStream(*raw, AVMEDIA_TYPE_VIDEO);
    ASSERT_GE(chosen, 0);
    EXPECT_EQ(raw->streams[chosen]->codecpar->width, c.expectedWidth);
    EXPECT_EQ(ChooseStream(*raw, AVMEDIA_TYPE_AUDIO), -1);
    avformat_close_input(&raw);

    PlayerHarness h;
    h.player->SetDisableAudio(true);
    ASSERT_TRUE(h.Open(file)) << h.player->LastErrorText();
    EXPECT_EQ(h.open.width, c.expectedWidth);
    h.player->Stop(true);
  }
}

enum class Handler { FileOpen, Position, State, Hook };
enum class Action { StopWaiting, StopNotWaiting, OpenAnother };

TEST(PlayerFaults, StopAndOpenFromEveryHandler) {
  Watchdog watchdog(240s, "Stop or Open from a handler");
  const char* names[] = {"FileOpen", "Position", "State", "Hook"};
  const char* actions[] = {"Stop(true)", "Stop(false)", "Open"};
  for (const Handler handler : {Handler::FileOpen, Handler::Position, Handler::State, Handler::Hook}) {
    for (const Action action : {Action::StopWaiting, Action::StopNotWaiting, Action::OpenAnother}) {
      for (const bool mainThread : {true, false}) {
        if (handler == Handler::Hook && !mainThread) continue;  // the hook has one thread only
        SCOPED_TRACE(std::string(names[static_cast<int>(handler)]) + " " + actions[static_cast<int>(action)] +
                     (mainThread ? " on the main thread" : " on the event thread"));
        PlayerHarness h;
        h.player->SetTriggerEventInMainThread(mainThread);
        std::atomic<bool> done{false}, acted{false};
        std::atomic<int> width{0};
        std::atomic<bool> stopped{false}, opened{false};
        auto act = [&](TCustomPlayer* player) {
          if (done.exchange(true)) return;
          if (action == Action::StopWaiting) player->Stop(true);
          if (action == Action::StopNotWaiting) player->Stop(false);
          if (action == Action::OpenAnother)
            opened = player->Open(test::MediaFile("clip_bgr24_161x121.avi"), h.surface.get(), false);
          acted = true;
        };
        h.player->SetOnFileOpen([&](TCustomPlayer* player, int64_t, int w, int, int&, int&) {
          width = w;
          if (handler == Handler::FileOpen) act(player);
        });
        h.player->SetOnPosition([&](TCustomPlayer* player, int64_t) {
          if (handler == Handler::Position) act(player);
        });
        h.player->SetOnState([&](TCustomPlayer* player, TPlayState state) {
          if (state == psStop) stopped = true;
          if (handler == Handler::State && state == psPlay) act(player);
        });
        h.player->SetHook(handler == Handler::Hook);
        h.player->SetOnHook([&](TCustomPlayer* player, Bitmap24&, int64_t) { act(player); });
        h.Open(test::MediaFile("clip_mpeg4_mp3.avi"));
        ASSERT_TRUE(test::PumpUntil([&] { return acted.load(); }, 5s));
        if (action == Action::OpenAnother && handler != Handler::Hook) {
          EXPECT_TRUE(opened.load());
          EXPECT_TRUE(test::PumpUntil([&] { return width == 161; }, 5s));
        } else if (action != Action::OpenAnother) {
          EXPECT_TRUE(test::PumpUntil([&] { return h.player->Paused(); }, 5s));
        } else {
          EXPECT_FALSE(opened.load());  // refused: the hook runs on a thread of the playback
        }
        h.player->Stop(true);
        EXPECT_TRUE(h.player->Paused());
      }
    }
  }
}

// The first picture's hook runs while the Open that started it is finishing: a Stop from
// it, at whatever moment of that Open's last steps it lands, ends the playback (or the
// Open) and is never lost.
TEST(PlayerFaults, AStopFromTheHookWhileTheOpenEndsIsNeverLost) {
  Watchdog watchdog(240s, "Stop from the hook while the open ends");
  int lost = 0;
  for (int i = 0; i < 60; ++i) {
    PlayerHarness h;
    std::atomic<bool> stopped{false};
    h.player->SetHook(true);
    const auto delay = std::chrono::microseconds(i * 25);
    h.player->SetOnHook([&](TCustomPlayer* player, Bitmap24&, int64_t) {
      if (stopped.exchange(true)) return;
      // Wakes the Open waiting for the pipeline, then stops a moment after.
      RunInMainThread([] {});
      const auto until = std::chrono::steady_clock::now() + delay;
      while (std::chrono::steady_clock::now() < until) {
      }
      player->Stop(false);
    });
    h.Open(test::MediaFile("clip_mpeg4_mp3.avi"));
    ASSERT_TRUE(test::PumpUntil([&] { return stopped.load(); }, 5s));
    if (!test::PumpUntil([&] { return h.player->Paused(); }, 2s)) ++lost;
    h.player->Stop(true);
  }
  EXPECT_EQ(lost, 0);
}

// Reads what the process writes to stderr while the action runs.
std::string CaptureStderr(const std::function<void()>& action) {
  std::fflush(stderr);
  char name[] = "/tmp/quadrel-stderr-XXXXXX";
  const int file = mkstemp(name);
  const int saved = dup(2);
  dup2(file, 2);
  action();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  close(file);
  std::ifstream in(name);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(name);
  return text;
}

TEST(PlayerFaults, DriverChoicesAndTheDefaultThatPutsBackTheEnvironment) {
  const char* startAudio = std::getenv("SDL_AUDIODRIVER");
  const std::string original = startAudio ? startAudio : "(unset)";
  auto audioVariable = [] {
    const char* v = std::getenv("SDL_AUDIODRIVER");
    return std::string(v ? v : "(unset)");
  };
  TZIVuzuzu player;
  if (!player.LibrariesLoaded()) player.LoadLibraries("");
  player.SetMute(true);
  HeadlessSurface surface(64, 48);
  struct Step {
    TAudioDriver audio;
    TVideoDriver video;
    std::string audioVariable;
    const char* videoVariable;
  };
  const char* startVideo = std::getenv("SDL_VIDEODRIVER");
  const Step steps[] = {
      {adWaveOut, vdGDI, "alsa", "x11"},
      {adDefault, vdDefault, original, startVideo},
      {adDirectSound, vdDirectDraw, "pulseaudio", "wayland"},
      {adDefault, vdDefault, original, startVideo},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.audioVariable);
    player.SetAudioDriver(step.audio);
    player.SetVideoDriver(step.video);
    // A named sound back-end on a machine without that device: the player falls back to
    // its silent device, and the sound library's own complaints stay off the terminal.
    const std::string noise = CaptureStderr([&] {
      ASSERT_TRUE(player.Open(test::MediaFile("audio_mono.wav"), &surface));
      test::PumpFor(100ms);
      player.Stop(true);
    });
    EXPECT_EQ(noise.find("ALSA lib"), std::string::npos) << noise;
    EXPECT_EQ(audioVariable(), step.audioVariable);
    const char* video = std::getenv("SDL_VIDEODRIVER");
    if (step.videoVariable)
      EXPECT_STREQ(video, step.videoVariable);
    else
      EXPECT_EQ(video, nullptr);
  }
}

}  // namespace
}  // namespace quadrel
