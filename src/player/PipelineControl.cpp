// Opening and closing a pipeline, the pause toggle and seek requests (the player's side).
#include <chrono>
#include <thread>

#include "engine/support/MainThreadWait.h"
#include "engine/support/SeekAtOrBefore.h"
#include "player/Pipeline.h"
#include "player/PipelineStages.h"

extern "C" {
#include <libavutil/time.h>
}

namespace quadrel {

std::shared_ptr<PlaybackState> StartPipeline(PipelineHost& host, LoopEvents& loopEvents, const std::string& fileName,
                                             const PipelineSettings& settings, bool startPaused) {
  auto state = std::make_shared<PlaybackState>(host);
  state->settings = settings;
  state->loopEvents = &loopEvents;
  state->fileName = fileName;
  if (startPaused) {
    state->paused = true;
    state->openPausedCount = 1;
  }
  PlaybackState& s = *state;
  try {
    s.readThread = std::thread([&s] {
      RunReadThread(s);
      s.readEnded.Set();
    });
  } catch (const std::system_error&) {
    host.ReportError("SDL_CreateThread() failed.", true);
    return nullptr;
  }
  return state;
}

bool AwaitPipeline(PlaybackState& s) {
  while (s.openResult == 0) SleepPumping(std::chrono::milliseconds(10));
  if (s.openResult > 0 && !s.abortRequest) {
    if (s.videoIndex < 0 && !s.settings.disableDisplay) s.showAudio = 1;
    s.refreshThread = std::thread([&s] { RunRefreshThread(s); });
    return true;
  }
  ClosePipeline(s);
  return false;
}

void ClosePipeline(PlaybackState& s) {
  s.abortRequest = true;
  if (s.readThread.joinable()) {
    // The reading thread joins the decoders, whose hooks and log lines may wait on the main thread.
    WaitPumping(s.readEnded);
    s.readThread.join();
  }
  if (s.refreshThread.joinable()) s.refreshThread.join();
  for (PictureSlot& slot : s.pictures) slot.picture.reset();
  for (SubtitleSlot& slot : s.subtitles) avsubtitle_free(&slot.subtitle);
}

void TogglePause(PlaybackState& s) {
  Signal& seekDone = s.host.SeekDoneEvent();
  if (!seekDone.WaitFor(std::chrono::milliseconds(250))) seekDone.Set();
  const double now = NowSeconds();
  if (s.paused) {
    // What is timed from the last picture shown moves on by the time since: the next
    // pictures, and those still to be timed from the first picture after a seek (a seek
    // made while paused decodes only that one before Resume).
    if (s.anyPictureShown) {
      const double since = now + s.videoCurrentPtsDrift - s.videoCurrentPts;
      s.frameTimer = s.frameTimer + since;
      s.startShownAt = s.startShownAt + since;
    }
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
  // A seek asked while another waits replaces it: the latest place wins.
  s.pausedAtSeek = s.paused.load();
  {
    std::lock_guard<std::mutex> guard(s.seekLock);
    s.seekTarget = target;
    s.seekHint = hint;
    s.seekFlags = flags;
    s.seekSerial = s.seekSerial + 1;
  }
  s.host.SeekDoneEvent().Reset();
  if (s.videoIndex >= 0) {
    // From now on the old place is neither shown, heard nor reported.
    s.flushedAfterSeek = false;
    s.afterSeek = true;
    HoldSound(s);
    std::lock_guard<std::mutex> guard(s.pictureLock);
    for (PictureSlot& slot : s.pictures) slot.stale = true;  // only slots in the queue are looked at
  }
  s.seekRequest = true;
  if (!wait) return;
  while (!s.host.SeekDoneEvent().IsSet() && !s.abortRequest) SleepPumping(std::chrono::milliseconds(100));
  if (s.videoIndex >= 0)
    while (!s.host.FrameReadyEvent().IsSet() && !s.abortRequest) SleepPumping(std::chrono::milliseconds(100));
}

void ExecuteSeek(PlaybackState& s) {
  int64_t target, hint;
  int flags, serial;
  {
    std::lock_guard<std::mutex> guard(s.seekLock);
    target = s.seekTarget;
    hint = s.seekHint;
    flags = s.seekFlags;
    serial = s.seekSerial;
  }
  AVFormatContext* input = s.container;
  const auto seekTo = [&](int64_t at) {
    const int64_t lower = hint > 0 ? at - hint + 2 : INT64_MIN;
    const int64_t upper = hint < 0 ? at - hint - 2 : INT64_MAX;
    int result = avformat_seek_file(input, -1, lower, at, upper, flags);
    if (result < 0) result = av_seek_frame(input, -1, at, flags);
    if (result < 0) result = av_seek_frame(input, -1, at, flags ^ AVSEEK_FLAG_BACKWARD);
    return result;
  };
  const bool toTime = !(flags & AVSEEK_FLAG_BYTE) && hint <= 0;
  // Decoding starts at the key picture the seek reaches: never one after the time asked for.
  const int result = toTime && s.videoIndex >= 0 ? SeekAtOrBefore(*input, s.videoIndex, target, seekTo) : seekTo(target);
  if (result < 0) {
    s.host.ReportError(s.fileName + ": error while seeking", false);
    s.flushedAfterSeek = true;  // nothing was flushed: the next picture is shown again
    s.afterSeek = true;
    if (s.videoIndex >= 0) s.host.FrameReadyEvent().Set();
  } else {
    // Pictures still queued from before the seek are dropped by the display.
    s.afterSeek = true;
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
      s.videoFlushSerial = serial;
      // Before the marker: the video thread may take it, and show the new place, at once.
      s.flushedAfterSeek = false;
      s.host.FrameReadyEvent().Reset();
      s.videoQueue.PutFlushMarker();
    }
  }
  s.readErrorReported = false;
  s.inputDrained = false;
  s.endOfFile = false;
  if (input->pb) input->pb->eof_reached = 0;
  {
    // A seek asked meanwhile runs next: this one is not the one waited for.
    std::lock_guard<std::mutex> guard(s.seekLock);
    if (s.seekSerial != serial) return;
    s.seekRequest = false;
  }
  s.host.SeekDoneEvent().Set();
}

}  // namespace quadrel
