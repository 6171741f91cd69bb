/*
 * Plays one file at a time. Open stops any earlier playback, starts SDL, picks or wraps a surface,
 * starts a pipeline and waits for it to open the file, then starts an event thread for
 * notifications and a play thread for the event loop. The pipeline calls back through the
 * PipelineHost overrides (UpdatePosition, PostState, DeliverHook), which record the position and
 * post notifications into a ring made new for each open; the event thread drains that ring to the
 * owner's handlers. Stop abandons a file still opening, pushes Quit to the loop and, when it may
 * wait, waits for the loop to close the file and then joins the threads. Shared state is split
 * across locks: streamLock_ for stream_ and opening_, handlerLock_ for the handlers, infoLock_ for
 * position, error text and statistics, and loopLock_ while the loop handles one event.
 * Thread-local flags tell a method that it runs inside a handler or the hook, where it must not
 * wait for the playback.
 */
#include "player/CustomPlayer.h"

#include <cmath>
#include <cstdlib>
#include <exception>

#include "engine/support/FFmpegLoader.h"
#include "engine/support/MainThread.h"
#include "engine/support/MainThreadWait.h"
#include "player/Pipeline.h"
#include "player/PlayerLog.h"
#include "player/PlayerSurface.h"
#include "player/SdlSession.h"
#include "player/SdlWindowSurface.h"
#include "player/SurfaceGate.h"

namespace quadrel {
namespace {

// How deep the calling thread is inside the player's event handlers.
thread_local int tlsHandlerDepth = 0;
// Whether the calling thread is inside the player's OnHook handler (a playback thread).
thread_local bool tlsInHook = false;

// Polls try_lock every 5 ms until it succeeds or the deadline passes, so the caller can give up
// instead of blocking; 100 ms allows about 20 tries. On true the lock is held.
bool TryLockFor(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds time) {
  const auto deadline = std::chrono::steady_clock::now() + time;
  while (!lock.try_lock()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace

TCustomPlayer::TCustomPlayer() = default;

TCustomPlayer::~TCustomPlayer() { Shutdown(); }

void TCustomPlayer::Shutdown() {
  {
    // The position, state and hook handlers are cleared before stopping, so later notifications of
    // the ending playback find no handler; with no state handler, PostState(psStop) only tells the
    // event thread to end.
    std::lock_guard<std::mutex> guard(handlerLock_);
    onPosition_ = nullptr;
    onState_ = nullptr;
    onHook_ = nullptr;
  }
  Stop(true);
}

bool TCustomPlayer::LibrariesLoaded() const { return TFFmpegLoader::Instance().Loaded(kPlayerLibraries); }

bool TCustomPlayer::LoadLibraries(const std::string& folder) {
  TFFmpegLoader& loader = TFFmpegLoader::Instance();
  // The folder is set before loading; on failure the loader's error text becomes the player's last
  // error.
  loader.SetFolder(folder);
  if (loader.Load(kPlayerLibraries)) return true;
  SetLastErrorText(loader.LastErrorText());
  return false;
}

void TCustomPlayer::SetOnFileOpen(TFileOpenEvent handler) {
  std::lock_guard<std::mutex> guard(handlerLock_);
  onFileOpen_ = std::move(handler);
}
void TCustomPlayer::SetOnHook(THookEvent handler) {
  std::lock_guard<std::mutex> guard(handlerLock_);
  onHook_ = std::move(handler);
}
void TCustomPlayer::SetOnPosition(TPositionEvent handler) {
  std::lock_guard<std::mutex> guard(handlerLock_);
  onPosition_ = std::move(handler);
}
void TCustomPlayer::SetOnState(TPlayStateEvent handler) {
  std::lock_guard<std::mutex> guard(handlerLock_);
  onState_ = std::move(handler);
}

std::shared_ptr<PlaybackState> TCustomPlayer::Stream() const {
  std::lock_guard<std::mutex> guard(streamLock_);
  return stream_;
}

bool TCustomPlayer::Open(const std::string& fileName, PlayerSurface* screen, bool startPaused) {
  if (!LibrariesLoaded()) {
    ReportError("libav or libsdl not loaded.", true);
    return false;
  }
  // The hook runs on a thread of the playback that an Open would have to end and wait for.
  if (tlsInHook) {
    SetLastErrorText("Open cannot be called from the OnHook handler.");
    return false;
  }
  // Handlers run while this waits (on the main thread); one of them may open another
  // file. The later Open wins: this one then returns false and touches nothing.
  const uint64_t generation = ++openGeneration_;
  const auto superseded = [&] { return generation != openGeneration_; };
  Stop(true);
  if (superseded()) return false;
  // The driver choice is applied before the SDL session below is started.
  ApplyDriverChoice(audioDriver_, videoDriver_);

  PipelineSettings settings;
  settings.disableAudio = disableAudio_;
  settings.disableDisplay = disableDisplay_;
  // Without display there is nowhere to show video, so decoding it is turned off as well.
  settings.disableVideo = disableVideo_ || disableDisplay_;
  settings.frameWidth = frameWidth_;
  settings.frameHeight = frameHeight_;

  auto sdl = std::make_unique<SdlSession>();
  std::string sdlError;
  // SDL audio is started only when audio is enabled; the message shows the screen pointer as a
  // number.
  if (!sdl->Start(!settings.disableAudio, sdlError)) {
    ReportError("Could not initialize SDL with ScreenHandle(" +
                    std::to_string(reinterpret_cast<std::uintptr_t>(screen)) + "): " + sdlError,
                true);
    return false;
  }
  // Surface choice: no screen with display on gives a window of the player's own; an owner's
  // screen is wrapped in a SurfaceGate, which Stop detaches; no screen with display off leaves
  // surface_ null.
  ownSurface_.reset();
  gate_.reset();
  if (!screen && !settings.disableDisplay) {
    ownSurface_ = std::make_unique<SdlWindowSurface>();
    screen = ownSurface_.get();
  } else if (screen) {
    gate_ = std::make_unique<SurfaceGate>(*screen);
    screen = gate_.get();
  }
  surface_ = screen;
  seekDone_.Set();
  frameReady_.Set();
  ring_ = std::make_shared<EventRing>();
  // Clearing the loop events keeps a Quit pushed for the previous playback from ending this one.
  loopEvents_.Clear();
  {
    std::lock_guard<std::mutex> guard(infoLock_);
    position_ = -1;
    // INT64_MIN means nothing was reported yet, so the first UpdatePosition always posts.
    lastReportedPosition_ = INT64_MIN;
    lastStats_ = TPlaybackStatistics{};
  }

  std::shared_ptr<PlaybackState> state = StartPipeline(*this, loopEvents_, fileName, settings, startPaused);
  if (state) {
    {
      std::lock_guard<std::mutex> guard(streamLock_);
      // Publishing the state in opening_ lets a Stop from a handler, while AwaitPipeline waits,
      // set its abortRequest.
      opening_ = state;
    }
    const bool opened = AwaitPipeline(*state);
    if (superseded() || !opened) {
      std::lock_guard<std::mutex> guard(streamLock_);
      // Cleared only if it is still this state: a later Open may already have stored its own.
      if (opening_ == state) opening_.reset();
    }
    if (superseded()) return false;  // the pipeline has ended: a Stop meanwhile abandoned it
    if (!opened) state.reset();
  }
  if (!state) {
    surface_ = nullptr;
    gate_.reset();
    ownSurface_.reset();
    return false;
  }
  fileName_ = fileName;
  // The SDL session is kept only once the file is open, so it lives as long as the file.
  sdl_ = std::move(sdl);
  probe_.AttachContext(state->container);
  {
    // A Stop finds the file either still opening (and abandons it) or open (and ends it).
    std::lock_guard<std::mutex> guard(streamLock_);
    if (opening_ == state) opening_.reset();
    stream_ = state;
  }
  // A Stop (from the hook, say) abandoned the file after its pipeline had opened it.
  if (state->abortRequest) {
    state.reset();
    CloseFile();
    surface_ = nullptr;
    gate_.reset();
    ownSurface_.reset();
    return false;
  }

  TFileOpenEvent onFileOpen;
  {
    std::lock_guard<std::mutex> guard(handlerLock_);
    onFileOpen = onFileOpen_;
  }
  if (onFileOpen) {
    // Image sequences report a duration of 0; without a video stream the frame size is -1 x -1.
    const int64_t duration = state->isImageSequence ? 0 : state->fileDuration;
    const int frameWidth = state->videoIndex >= 0 ? state->videoWidth : -1;
    const int frameHeight = state->videoIndex >= 0 ? state->videoHeight : -1;
    // The handler gets the screen size in locals written back afterwards, so it may set the size
    // the playback uses.
    int width = screenWidth_, height = screenHeight_;
    auto call = [&] { onFileOpen(this, duration, frameWidth, frameHeight, width, height); };
    if (triggerInMainThread_) RunInMainThread(call); else call();
    // The handler opened another file (which closed this one) or stopped this one.
    if (superseded() || !Stream()) return false;
    screenWidth_ = width;
    screenHeight_ = height;
  }
  // A size still zero is taken from the surface's client area: a handler leaving 0 x 480 gets both
  // values replaced.
  if (screen && (screenWidth_ == 0 || screenHeight_ == 0)) {
    int width = 0, height = 0;
    screen->ClientSize(width, height);
    screenWidth_ = width;
    screenHeight_ = height;
  }
  // The event thread holds its own pointer to this open's ring, so a later Open that replaces
  // ring_ does not take it away; done lets JoinEventThreads join it without blocking.
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<EventRing> ring = ring_;
  eventThreads_.push_back(EventThread{std::thread([this, ring, done] {
                                        RunEventThread(*ring);
                                        EndSdlOnThisThread();  // its handlers may open and close files
                                        *done = true;
                                      }),
                                      done});
  // Reset before the play thread starts, so WaitForEnd waits for this loop and not the previous
  // one.
  playThreadDone_.Reset();
  // Handlers off the main thread may call Stop as soon as psPlay is posted: the thread
  // starts its work once it is stored where Stop looks for it.
  auto stored = std::make_shared<Signal>(false);
  playThread_ = std::thread([this, stored] {
    // Waits in 1 s slices until stored is set, which happens only after playThread_ is assigned
    // and so joinable for Stop.
    while (!stored->WaitFor(std::chrono::seconds(1))) {
    }
    RunPlayThread();
  });
  stored->Set();
  return true;
}

void TCustomPlayer::Pause() {
  std::shared_ptr<PlaybackState> s = Stream();
  // Does nothing without a file or when already paused; Resume mirrors it for the running case,
  // and both end frame stepping.
  if (!s || s->paused) return;
  TogglePause(*s);
  s->stepping = false;
  PostState(psPause);
}

void TCustomPlayer::Resume() {
  std::shared_ptr<PlaybackState> s = Stream();
  if (!s || !s->paused) return;
  TogglePause(*s);
  s->stepping = false;
  PostState(psResume);
}

bool TCustomPlayer::Paused() const {
  std::shared_ptr<PlaybackState> s = Stream();
  // With no file open the player counts as paused.
  return !s || s->paused;
}

void TCustomPlayer::Seek(const TSeekFlags& flags, bool wait, int64_t target) {
  std::shared_ptr<PlaybackState> s = Stream();
  if (!s) return;
  const int libraryFlags = SeekFlagsToLibrary(flags);
  // Byte seeks pass the target unchanged. Time targets are clamped to a known duration and moved
  // by the start time: duration 10 000 000, start 500 000 and target 12 000 000 give 10 500 000.
  if (flags.count(sfByte)) {
    RequestSeek(*s, target, 0, libraryFlags, wait);
    return;
  }
  int64_t position = target;
  if (s->fileDuration >= 0 && position > s->fileDuration) position = s->fileDuration;
  position += s->fileStartTime;
  // A target at or before the start goes straight to the plain seek.
  RequestSeek(*s, position, target <= 0 ? 1 : 0, libraryFlags, wait);
}

void TCustomPlayer::Stop(bool wait) {
  {
    // A file still being opened is abandoned; its Open returns false.
    std::lock_guard<std::mutex> guard(streamLock_);
    // Abandoning a file that is still opening makes its Open return false.
    if (opening_) opening_->abortRequest = true;
  }
  if (std::shared_ptr<PlaybackState> s = Stream()) {
    if (s->paused) {
      TogglePause(*s);
      s->stepping = false;
    }
    loopEvents_.Push(LoopEvent::Quit);
  }
  // The gate is detached even without wait, so the owner may destroy its surface as soon as Stop
  // returns.
  if (gate_) gate_->Detach();
  // The hook runs on a thread of the playback: it cannot wait for that playback to end.
  if (wait && !tlsInHook) {
    WaitForEnd();
    JoinThreads();
  }
}

// Waits for the loop in 100 ms slices while serving the main thread. Each slice it tries the loop
// lock for up to 100 ms and pushes Quit again; tries 1 to 10 always push, 11 to 20 push only while
// the pipeline is not reading, and otherwise the file is closed here under the loop lock, after
// which the loop finds no stream and ends.
void TCustomPlayer::WaitForEnd() {
  if (!playThread_.joinable()) {
    // Stopped from the file-open handler: the event loop has not started, so close here.
    if (Stream()) CloseFile();
    return;
  }
  int attempts = 0;
  for (;;) {
    // The event loop may be closing the file, whose threads may wait on this thread:
    // keep serving it until the loop has ended.
    if (WaitPumping(playThreadDone_, std::chrono::milliseconds(100))) return;
    std::unique_lock<std::mutex> loop(loopLock_, std::defer_lock);
    if (!TryLockFor(loop, std::chrono::milliseconds(100))) continue;
    std::shared_ptr<PlaybackState> s = Stream();
    if (!s) continue;  // closed: the loop leaves at its next event
    ++attempts;
    if (attempts <= 10 || (attempts <= 20 && !s->reading)) {
      loopEvents_.Push(LoopEvent::Quit);
      continue;
    }
    s.reset();
    CloseFile();
  }
}

// Surfaces are released only after the play and event threads have ended, since the loop reads
// surface_.
void TCustomPlayer::JoinThreads() {
  if (playThread_.joinable()) {
    WaitPumping(playThreadDone_);
    playThread_.join();
  }
  JoinEventThreads(true);
  ownSurface_.reset();
  gate_.reset();
  surface_ = nullptr;
}

void TCustomPlayer::JoinEventThreads(bool wait) {
  // Inside a handler the event thread is waiting for this very call to return.
  wait = wait && tlsHandlerDepth == 0;
  // With wait off, only threads already done are joined; the rest stay listed for a later call.
  for (auto it = eventThreads_.begin(); it != eventThreads_.end();) {
    // The event thread may be handing a notification to the main thread: keep serving it.
    while (wait && !*it->done) SleepPumping(std::chrono::milliseconds(10));
    if (*it->done) {
      it->thread.join();
      it = eventThreads_.erase(it);
    } else {
      ++it;
    }
  }
}

void TCustomPlayer::CloseFile() {
  std::shared_ptr<PlaybackState> s;
  {
    std::lock_guard<std::mutex> guard(streamLock_);
    // Taking stream_ out under the lock makes a second close find nothing and return at once.
    s = std::move(stream_);
  }
  if (!s) return;
  probe_.AttachContext(nullptr);
  ClosePipeline(*s);
  if (surface_) surface_->Close();
  {
    // Statistics are copied before the stream is freed so Statistics still answers afterwards;
    // statsLock is taken before infoLock_, as in Statistics.
    std::lock_guard<std::mutex> stats(s->statsLock);
    std::lock_guard<std::mutex> guard(infoLock_);
    lastStats_ = s->stats;
    position_ = -1;
    lastReportedPosition_ = INT64_MIN;
  }
  seekDone_.Set();
  sdl_.reset();
}

void TCustomPlayer::RunPlayThread() {
  // psPlay comes first and psStop always follows the loop, even after an exception;
  // playThreadDone_ is set last, so WaitForEnd returns only once all of this is done.
  PostState(psPlay);
  try {
    RunEventLoop();
  } catch (const std::exception& e) {
    PlayerLogFatal(std::string("PlayThread Exception: ") + e.what());
    std::lock_guard<std::mutex> loop(loopLock_);
    CloseFile();
  }
  PostState(psStop);
  EndSdlOnThisThread();
  playThreadDone_.Set();
}

// Each pass moves the surface's events into the queue and waits up to 20 ms, so even without
// events the stream is checked every 20 ms and a close from elsewhere ends the loop.
void TCustomPlayer::RunEventLoop() {
  std::vector<LoopEventItem> surfaceEvents;
  for (;;) {
    if (surface_) {
      surfaceEvents.clear();
      surface_->TakeEvents(surfaceEvents);
      for (const LoopEventItem& e : surfaceEvents) loopEvents_.Push(e);
    }
    LoopEventItem event{LoopEvent::Refresh};
    const bool got = loopEvents_.WaitFor(event, std::chrono::milliseconds(20));
    // The loop lock is taken before the stream is read, so handling an event and the forced close
    // in WaitForEnd exclude each other.
    std::lock_guard<std::mutex> loop(loopLock_);
    std::shared_ptr<PlaybackState> s = Stream();
    if (!s) return;
    if (!got) continue;
    if (!HandleLoopEvent(*s, event)) {
      s.reset();
      CloseFile();
      return;
    }
  }
}

void TCustomPlayer::Deliver(const std::function<void()>& call) {
  // Counts handler depth on the thread that runs the call (the main thread when asked); the
  // destructor lowers it again even when the handler throws.
  const std::function<void()> counted = [&call] {
    ++tlsHandlerDepth;
    struct Leave {
      ~Leave() { --tlsHandlerDepth; }
    } leave;
    call();
  };
  try {
    if (triggerInMainThread_) RunInMainThread(counted); else counted();
  } catch (const std::exception& e) {
    PlayerLogError(std::string("Error in a player event handler: ") + e.what());
  }
}

void TCustomPlayer::RunEventThread(EventRing& ring) {
  for (;;) {
    Notification n;
    if (!ring.Take(n)) {
      // An empty ring waits up to 100 ms for a post before trying again.
      ring.NotEmpty().WaitFor(std::chrono::milliseconds(100));
      continue;
    }
    if (n.kind == Notification::Position) {
      TPositionEvent handler;
      {
        // The handler is copied under the lock and called outside it, so a handler may set
        // handlers itself.
        std::lock_guard<std::mutex> guard(handlerLock_);
        handler = onPosition_;
      }
      if (handler) Deliver([&] { handler(this, n.position); });
    } else if (n.kind == Notification::State) {
      TPlayStateEvent handler;
      {
        std::lock_guard<std::mutex> guard(handlerLock_);
        handler = onState_;
      }
      const auto state = static_cast<TPlayState>(n.value);
      if (handler) Deliver([&] { handler(this, state); });
      if (state == psStop) break;
    } else {
      // Any other kind is StopEventThread, posted for psStop when no state handler is set.
      break;
    }
  }
}

void TCustomPlayer::PostState(TPlayState state) {
  // The state is recorded at once and reported only when a handler is set; psStop still reaches
  // the event thread so that it ends.
  state_ = state;
  bool hasHandler;
  {
    std::lock_guard<std::mutex> guard(handlerLock_);
    hasHandler = static_cast<bool>(onState_);
  }
  if (hasHandler)
    ring_->Post(Notification{Notification::State, state, 0});
  else if (state == psStop)
    ring_->Post(Notification{Notification::StopEventThread, state, 0});
}

void TCustomPlayer::UpdatePosition(PlaybackState& s) {
  if (s.isImageSequence) return;
  int64_t position;
  if (s.videoIndex >= 0) {
    position = std::llround(VideoClockNow(s) * 1000000.0) - s.fileStartTime;
  } else {
    position = std::llround(AudioClockNow(s) * 1000000.0) - s.fileStartTime;
    // An audio-only file past its audio stream but short of the file's end is reported at the end:
    // audio 9 000 000, file 10 000 000 and position 9 200 000 give 10 000 000.
    if (s.audioDuration > 0 && position >= s.audioDuration && s.fileDuration >= 0 && position < s.fileDuration)
      position = s.fileDuration;
  }
  bool post = false;
  int64_t report = position;
  {
    std::lock_guard<std::mutex> guard(infoLock_);
    position_ = position;
    // At or past the end the report is clamped to the duration; setting the last report to 0 makes
    // the difference exceed the threshold, so the end is posted once.
    if (s.fileDuration >= 0 && position >= s.fileDuration) {
      report = s.fileDuration;
      if (lastReportedPosition_ != s.fileDuration) lastReportedPosition_ = 0;
    }
    // Posts on the first report or a change over 10 000 µs: from 1 000 000 to 1 008 000 nothing is
    // posted.
    if (lastReportedPosition_ == INT64_MIN || std::llabs(lastReportedPosition_ - report) > 10000) {
      lastReportedPosition_ = report;
      std::lock_guard<std::mutex> handlers(handlerLock_);
      post = static_cast<bool>(onPosition_);
    }
  }
  if (post) ring_->Post(Notification{Notification::Position, 0, report});

  // The end is posted only after input is drained, every queue is empty and no picture waits;
  // endReported is set only with video, so audio-only playback may post psEnd on later calls too.
  if (s.isCaptureDevice || s.endReported || !s.inputDrained) return;
  if (s.audioQueue.Bytes() || s.videoQueue.Bytes() || s.subtitleQueue.Bytes()) return;
  if (s.videoIndex >= 0) {
    std::lock_guard<std::mutex> guard(s.pictureLock);
    if (s.pictureSize > 0) return;  // the last pictures are still to be shown
  }
  PostState(psEnd);
  if (s.videoIndex >= 0) s.endReported = true;
}

void TCustomPlayer::DeliverHook(PlaybackState& s, AVFrame& picture, double pts) {
  if (!hook_) return;
  THookEvent handler;
  {
    std::lock_guard<std::mutex> guard(handlerLock_);
    handler = onHook_;
  }
  if (!handler) return;
  // The decoder may still hold the picture as a reference: paint on a copy of our own.
  if (av_frame_make_writable(&picture) < 0) return;
  // The picture goes to hookBitmap_ for the handler and is converted back only when the handler
  // returns normally; after an exception the picture stays as decoded.
  if (!hookConverter_.ToBitmap(picture, hookBitmap_)) {
    PlayerLogError("Cannot initialize the toRGB conversion context");
    return;
  }
  try {
    std::lock_guard<std::mutex> canvas(hookBitmap_.CanvasLock());
    // Set while the handler runs, so Open fails and Stop does not wait when called from it.
    tlsInHook = true;
    struct Leave {
      ~Leave() { tlsInHook = false; }
    } leave;
    // The handler gets the time in microseconds from the file's start.
    handler(this, hookBitmap_, std::llround(pts * 1000000.0) - s.fileStartTime);
  } catch (const std::exception& e) {
    PlayerLogError(std::string("Error occurs OnHook: ") + e.what());
    return;
  } catch (...) {
    PlayerLogError("Error occurs OnHook: unknown exception");
    return;
  }
  if (!hookConverter_.FromBitmap(hookBitmap_, picture)) PlayerLogError("Cannot initialize the fromRGB conversion context");
}

Bitmap24& TCustomPlayer::CurrentFrame() {
  int64_t pts;
  return CurrentFrame(pts);
}

Bitmap24& TCustomPlayer::CurrentFrame(int64_t& pts) {
  pts = -1;
  std::shared_ptr<PlaybackState> s = Stream();
  if (!s || s->videoIndex < 0) {
    snapshot_.Resize(0, 0);
    return snapshot_;
  }
  // A black bitmap of the video size is used when nothing has been shown yet; pts then stays -1,
  // and a failed conversion leaves 0 x 0.
  snapshot_.Resize(s->videoWidth, s->videoHeight);
  snapshot_.Fill(0, 0, 0);
  std::lock_guard<std::mutex> guard(s->lastShownLock);
  if (s->lastShown && s->lastShown->width > 0) {
    if (!snapshotConverter_.ToBitmap(*s->lastShown, snapshot_)) snapshot_.Resize(0, 0);
    pts = std::llround(s->lastShownPts * 1000000.0) - s->fileStartTime;
  }
  return snapshot_;
}

void TCustomPlayer::SetAspectRatio(float value) {
  if (aspectRatio_ == value) return;
  aspectRatio_ = value;
  // Reconfigure is pushed only on a change and only with a file open.
  if (Stream()) loopEvents_.Push(LoopEvent::Reconfigure);
}

void TCustomPlayer::ScreenSize(int& width, int& height) const {
  width = screenWidth_;
  height = screenHeight_;
}

void TCustomPlayer::SetScreenSize(int width, int height) {
  screenWidth_ = width;
  screenHeight_ = height;
}

void TCustomPlayer::ReportError(const std::string& text, bool store) {
  PlayerLogError(text);
  if (store) SetLastErrorText(text);
}

void TCustomPlayer::ReportInfo(const std::string& text) { PlayerLogInfo(text); }

void TCustomPlayer::SetLastErrorText(const std::string& text) {
  std::lock_guard<std::mutex> guard(infoLock_);
  lastErrorText_ = text;
}

std::string TCustomPlayer::LastErrorText() const {
  std::lock_guard<std::mutex> guard(infoLock_);
  return lastErrorText_;
}

int64_t TCustomPlayer::Position() const {
  std::lock_guard<std::mutex> guard(infoLock_);
  // -1 before the first update and after a close.
  return position_;
}

TPlaybackStatistics TCustomPlayer::Statistics() const {
  // Live figures come from the open stream; otherwise those copied at the last close.
  if (std::shared_ptr<PlaybackState> s = Stream()) {
    std::lock_guard<std::mutex> guard(s->statsLock);
    return s->stats;
  }
  std::lock_guard<std::mutex> guard(infoLock_);
  return lastStats_;
}

}  // namespace quadrel
