// Opening and closing a pipeline, the pause toggle and seek requests (the player's side).
#include <chrono>
#include <thread>

#include "engine/support/MainThreadWait.h"
#include "player/Pipeline.h"
#include "player/PipelineStages.h"

extern "C" {
#include <libavutil/time.h>
}

namespace quadrel {

std::unique_ptr<PlaybackState> OpenPipeline(PipelineHost& host, LoopEvents& loopEvents, const std::string& fileName,
                                            const PipelineSettings& settings, bool startPaused) {
  auto state = std::make_unique<PlaybackState>(host);
  state->settings = settings;
  state->loopEvents = &loopEvents;
  state->fileName = fileName;
  if (startPaused) {
    state->paused = true;
    state->openPausedCount = 1;
  }
  PlaybackState& s = *state;
  try {
    s.readThread = std::thread([&s] { RunReadThread(s); });
  } catch (const std::system_error&) {
    host.ReportError("SDL_CreateThread() failed.", true);
    return nullptr;
  }
  while (s.openResult == 0) SleepPumping(std::chrono::milliseconds(10));
  if (s.openResult > 0) {
    if (s.videoIndex < 0 && !settings.disableDisplay) s.showAudio = 1;
    s.refreshThread = std::thread([&s] { RunRefreshThread(s); });
    return state;
  }
  while (s.openResult == -1) SleepPumping(std::chrono::milliseconds(10));
  s.abortRequest = true;
  s.readThread.join();
  return nullptr;
}

void ClosePipeline(PlaybackState& s) {
  s.abortRequest = true;
  if (s.readThread.joinable()) s.readThread.join();
  if (s.refreshThread.joinable()) s.refreshThread.join();
  for (PictureSlot& slot : s.pictures) slot.picture.reset();
  for (SubtitleSlot& slot : s.subtitles) avsubtitle_free(&slot.subtitle);
}

void TogglePause(PlaybackState& s) {
  Signal& seekDone = s.host.SeekDoneEvent();
  if (!seekDone.WaitFor(std::chrono::milliseconds(250))) seekDone.Set();
  const double now = NowSeconds();
  if (s.paused) {
    s.frameTimer = s.frameTimer + now + s.videoCurrentPtsDrift - s.videoCurrentPts;
    if (s.readPauseResult != AVERROR(ENOSYS)) s.videoCurrentPts = s.videoCurrentPtsDrift + now;
    s.videoCurrentPtsDrift = s.videoCurrentPts - now;
    s.paused = false;
  } else {
    if (s.videoIndex >= 0) {
      Signal& frameReady = s.host.FrameReadyEvent();
      if (!frameReady.WaitFor(std::chrono::milliseconds(250))) frameReady.Set();
    }
    s.paused = true;
  }
}

void RequestSeek(PlaybackState& s, int64_t target, int64_t hint, int flags, bool wait) {
  if (s.seekRequest) return;
  s.pausedAtSeek = s.paused.load();
  {
    std::lock_guard<std::mutex> guard(s.seekLock);
    s.seekTarget = target;
    s.seekHint = hint;
    s.seekFlags = flags;
  }
  s.host.SeekDoneEvent().Reset();
  s.seekRequest = true;
  if (!wait) return;
  while (!s.host.SeekDoneEvent().IsSet() && !s.abortRequest) SleepPumping(std::chrono::milliseconds(100));
  if (s.videoIndex >= 0)
    while (!s.host.FrameReadyEvent().IsSet() && !s.abortRequest) SleepPumping(std::chrono::milliseconds(100));
}

void ExecuteSeek(PlaybackState& s) {
  int64_t target, hint;
  int flags;
  {
    std::lock_guard<std::mutex> guard(s.seekLock);
    target = s.seekTarget;
    hint = s.seekHint;
    flags = s.seekFlags;
  }
  const int64_t lower = hint > 0 ? target - hint + 2 : INT64_MIN;
  const int64_t upper = hint < 0 ? target - hint - 2 : INT64_MAX;
  AVFormatContext* input = s.container;
  int result = avformat_seek_file(input, -1, lower, target, upper, flags);
  if (result < 0) result = av_seek_frame(input, -1, target, flags);
  if (result < 0) result = av_seek_frame(input, -1, target, flags ^ AVSEEK_FLAG_BACKWARD);
  if (result < 0) {
    s.host.ReportError(s.fileName + ": error while seeking", false);
    if (s.videoIndex >= 0) s.host.FrameReadyEvent().Set();
  } else {
    // Pictures still queued from before the seek are dropped by the display.
    s.afterSeek = true;
    const bool toTime = !(flags & AVSEEK_FLAG_BYTE) && hint <= 0;
    s.seekLandsAt = toTime ? static_cast<double>(target) / AV_TIME_BASE : -1.0;
    if (s.audioIndex >= 0) {
      s.audioQueue.Flush();
      s.audioQueue.PutFlushMarker();
    }
    if (s.subtitleIndex >= 0) {
      s.subtitleQueue.Flush();
      s.subtitleQueue.PutFlushMarker();
      ClearSubtitleQueue(s);  // also wakes the decoder if it waits for room
    }
    if (s.videoIndex >= 0) {
      HoldSound(s);
      s.videoQueue.Flush();
      s.videoQueue.PutFlushMarker();
      s.flushedAfterSeek = false;
      s.host.FrameReadyEvent().Reset();
    }
  }
  s.readErrorReported = false;
  s.inputDrained = false;
  s.endOfFile = false;
  if (input->pb) input->pb->eof_reached = 0;
  s.seekRequest = false;
  s.afterSeek = true;
  s.host.SeekDoneEvent().Set();
}

}  // namespace quadrel
