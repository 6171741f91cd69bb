#pragma once
// The player component: plays one media file into a surface, sound through SDL,
// and tells its owner about the file, the position, state changes and (on request)
// every video frame as a bitmap it may paint on. Only one player in the process may
// have a file open at a time.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/support/Bitmap24.h"
#include "player/EventRing.h"
#include "player/LoopEvents.h"
#include "engine/support/Signal.h"
#include "engine/support/FrameBitmap.h"
#include "player/PipelineHost.h"
#include "player/PlayerTypes.h"
#include "probe/AVProbe.h"

namespace quadrel {

class PlayerSurface;
class SdlSession;
class SurfaceGate;

class TCustomPlayer : private PipelineHost {
 public:
  TCustomPlayer();
  ~TCustomPlayer() override;
  TCustomPlayer(const TCustomPlayer&) = delete;
  TCustomPlayer& operator=(const TCustomPlayer&) = delete;

  // Whether every library the player needs (the media libraries and SDL) is loaded.
  bool LibrariesLoaded() const;
  bool LoadLibraries(const std::string& folder);

  // Plays the file into the surface; without one (and with display on) into a
  // window of its own captioned "ZIVuzuzu". Stops what was playing first.
  bool Open(const std::string& fileName, PlayerSurface* screen, bool startPaused = false);
  void Pause();
  void Resume();
  // Ends playback; with wait, returns once every thread of the playback has ended.
  // Without wait the owner's surface is let go at once: the owner may destroy it
  // as soon as this returns. From the OnHook handler it never waits (the hook runs
  // on a thread of the playback), and Open from there fails.
  void Stop(bool wait);
  void Seek(const TSeekFlags& flags, bool wait, int64_t target);
  // A copy of the picture shown last; 0 x 0 without video. The bitmap belongs to the
  // player and is reused by the next call.
  Bitmap24& CurrentFrame();
  Bitmap24& CurrentFrame(int64_t& pts);
  bool Paused() const;

  std::string LastErrorText() const;
  TAVProbe& Probe() { return probe_; }
  TPlayState State() const { return state_; }
  int64_t Position() const;
  // Figures of the current (or last) playback: shown, dropped, lateness, A/V difference.
  TPlaybackStatistics Statistics() const;

  // Properties.
  float AspectRatio() const { return aspectRatio_; }
  void SetAspectRatio(float value);
  TAudioDriver AudioDriver() const { return audioDriver_; }
  void SetAudioDriver(TAudioDriver value) { audioDriver_ = value; }
  TVideoDriver VideoDriver() const { return videoDriver_; }
  void SetVideoDriver(TVideoDriver value) { videoDriver_ = value; }
  TAudioVolume AudioVolume() const { return audioVolume_; }
  void SetAudioVolume(TAudioVolume value) { audioVolume_ = value < 0 ? 0 : value > 128 ? 128 : value; }
  bool DisableAudio() const { return disableAudio_; }
  void SetDisableAudio(bool value) { disableAudio_ = value; }
  bool DisableVideo() const { return disableVideo_; }
  void SetDisableVideo(bool value) { disableVideo_ = value; }
  bool DisableDisplay() const { return disableDisplay_; }
  void SetDisableDisplay(bool value) { disableDisplay_ = value; }
  bool Mute() const { return mute_; }
  void SetMute(bool value) { mute_ = value; }
  int FrameWidth() const { return frameWidth_; }
  void SetFrameWidth(int value) { frameWidth_ = value; }
  int FrameHeight() const { return frameHeight_; }
  void SetFrameHeight(int value) { frameHeight_ = value; }
  bool Hook() const { return hook_; }
  void SetHook(bool value) { hook_ = value; }
  int ScreenWidth() const { return screenWidth_; }
  void SetScreenWidth(int value) { screenWidth_ = value; }
  int ScreenHeight() const { return screenHeight_; }
  void SetScreenHeight(int value) { screenHeight_ = value; }
  bool TriggerEventInMainThread() const { return triggerInMainThread_; }
  void SetTriggerEventInMainThread(bool value) { triggerInMainThread_ = value; }
  std::string Version() const { return "2.3"; }

  // Events. OnHook runs on the video decoding thread; the others on the main thread
  // when TriggerEventInMainThread, else on the player's event thread.
  void SetOnFileOpen(TFileOpenEvent handler);
  void SetOnHook(THookEvent handler);
  void SetOnPosition(TPositionEvent handler);
  void SetOnState(TPlayStateEvent handler);

 protected:
  // Clears the handlers and stops with waiting; what destruction does first.
  void Shutdown();

 private:
  // PipelineHost
  float AspectSetting() const override { return aspectRatio_; }
  void ScreenSize(int& width, int& height) const override;
  void SetScreenSize(int width, int height) override;
  PlayerSurface* Surface() override { return surface_; }
  int Volume() const override { return audioVolume_; }
  bool Muted() const override { return mute_; }
  Signal& SeekDoneEvent() override { return seekDone_; }
  Signal& FrameReadyEvent() override { return frameReady_; }
  void UpdatePosition(PlaybackState& state) override;
  void DeliverHook(PlaybackState& state, AVFrame& picture, double pts) override;
  void ReportError(const std::string& text, bool store) override;
  void ReportInfo(const std::string& text) override;
  void SetLastErrorText(const std::string& text) override;
  void PostState(TPlayState state) override;

  std::shared_ptr<PlaybackState> Stream() const;
  void RunPlayThread();
  void RunEventLoop();
  void RunEventThread(EventRing& ring);
  // Joins the event threads that have ended; with wait, waits for every one
  // (serving the main thread meanwhile). Never waits from inside an event handler.
  void JoinEventThreads(bool wait);
  // Closes the pipeline and frees it (event loop thread, or Stop's forced close).
  void CloseFile();
  void WaitForEnd();
  void JoinThreads();
  void Deliver(const std::function<void()>& call);

  // Properties: set by the owner, read by the playback threads.
  std::atomic<float> aspectRatio_{0};
  std::atomic<TAudioDriver> audioDriver_{adDefault};
  std::atomic<TVideoDriver> videoDriver_{vdDefault};
  std::atomic<int> audioVolume_{128};
  std::atomic<bool> disableAudio_{false}, disableVideo_{false}, disableDisplay_{false};
  std::atomic<bool> mute_{false};
  std::atomic<int> frameWidth_{0}, frameHeight_{0};
  std::atomic<bool> hook_{false};
  std::atomic<int> screenWidth_{0}, screenHeight_{0};
  std::atomic<bool> triggerInMainThread_{true};

  mutable std::mutex handlerLock_;  // guards the four handlers
  TFileOpenEvent onFileOpen_;
  THookEvent onHook_;
  TPositionEvent onPosition_;
  TPlayStateEvent onState_;

  mutable std::mutex streamLock_;        // guards stream_ and opening_
  std::shared_ptr<PlaybackState> stream_;
  std::mutex loopLock_;                  // held by the event loop while it handles one event
  LoopEvents loopEvents_;
  std::unique_ptr<SdlSession> sdl_;      // owner's thread at open; closer afterwards (loopLock_)
  std::unique_ptr<PlayerSurface> ownSurface_;
  std::unique_ptr<SurfaceGate> gate_;    // before the owner's surface; owner's thread
  PlayerSurface* surface_ = nullptr;     // set at open before the threads start
  // Owner's thread only: counts the calls of Open, so an Open that a handler
  // superseded while it waited knows to leave everything to the later one...
  uint64_t openGeneration_ = 0;
  // ...and the file still being opened (set by the owner's thread; guarded by streamLock_),
  // which a Stop meanwhile, from any thread, abandons.
  std::shared_ptr<PlaybackState> opening_;
  std::string fileName_;

  mutable std::mutex infoLock_;          // guards lastErrorText_, position_, lastReportedPosition_, stats_
  std::string lastErrorText_;
  int64_t position_ = -1;
  int64_t lastReportedPosition_ = INT64_MIN;
  TPlaybackStatistics lastStats_;
  std::atomic<TPlayState> state_{psStop};

  // The notifications of the current playback: a new ring per open, so an event
  // thread still finishing the previous playback drains only its own.
  std::shared_ptr<EventRing> ring_ = std::make_shared<EventRing>();
  Signal seekDone_{true};
  Signal frameReady_{true};
  Signal playThreadDone_{true};
  std::thread playThread_;    // owner's thread starts and joins
  struct EventThread {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<EventThread> eventThreads_;   // owner's thread starts and joins

  TAVProbe probe_;
  FrameBitmapConverter snapshotConverter_;   // owner's thread
  Bitmap24 snapshot_;
  FrameBitmapConverter hookConverter_;  // video decoding thread
  Bitmap24 hookBitmap_;
};

// The component as owners use it.
class TZIVuzuzu final : public TCustomPlayer {
 public:
  using TCustomPlayer::TCustomPlayer;
  // Ends playback before the object changes type, so no playback thread sees it half destroyed.
  ~TZIVuzuzu() override { Shutdown(); }
};

}  // namespace quadrel
