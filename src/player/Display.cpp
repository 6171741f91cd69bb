// The display side: the refresh thread that paces the event loop, the refresh step
// that shows, holds or drops queued pictures, and drawing on the surface.
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "player/Pipeline.h"
#include "player/PipelineStages.h"
#include "player/PlayerSurface.h"
#include "player/SubtitleBlend.h"
#include "player/Waveform.h"

extern "C" {
#include <libavutil/time.h>
}

namespace quadrel {
namespace {

constexpr int kAudioRefreshMs = 20;
constexpr int kVideoRefreshMs = 5;
// A machine too slow for the file still shows every so many pictures instead of none.
constexpr int kMaxDropsInARow = 5;

bool OpenSurface(PlaybackState& s, bool force) {
  PlayerSurface* surface = s.host.Surface();
  if (!surface) return false;
  int width = 0, height = 0;
  s.host.ScreenSize(width, height);
  if (width <= 0 || height <= 0) {
    width = s.sinkWidth & ~1;
    height = s.sinkHeight & ~1;
  }
  if (width <= 0 || height <= 0) {
    width = 640;
    height = 480;
  }
  if (!force && s.surfaceOpen && s.width == width && s.height == height) return true;
  if (!surface->Open(width, height)) {
    s.host.ReportError("SDL: could not set video mode.", false);
    s.surfaceOpen = false;
    return false;
  }
  s.surfaceOpen = true;
  s.width = width;
  s.height = height;
  s.canvas.Resize(width, height);
  return true;
}

// Opens the surface for the filter graph's picture size and readies the scaler, so
// the first picture is shown as quickly as the others.
void PrepareSurface(PlaybackState& s) {
  if (!s.settings.disableDisplay && OpenSurface(s, false)) {
    const int width = s.sinkWidth, height = s.sinkHeight;
    const PictureRect rect =
        FitPicture(s.host.AspectSetting(), s.sinkSarNum, s.sinkSarDen, width, height, s.width, s.height);
    s.displayConverter.Prepare(width, height, AV_PIX_FMT_YUV420P, rect);
  }
  {
    std::lock_guard<std::mutex> guard(s.statsLock);
    if (s.stats.surfaceReadyMs < 0) s.stats.surfaceReadyMs = (NowSeconds() - s.openedAt) * 1000.0;
  }
  s.surfaceReady = true;
}

// Frees subtitles whose time is over (event loop thread).
void ExpireSubtitles(PlaybackState& s) {
  std::lock_guard<std::mutex> guard(s.subtitleLock);
  if (s.subtitleStreamChanged) {
    while (s.subtitleSize > 0) {
      avsubtitle_free(&s.subtitles[s.subtitleRead].subtitle);
      s.subtitleRead = (s.subtitleRead + 1) % kSubtitleSlots;
      --s.subtitleSize;
    }
    s.subtitleStreamChanged = false;
    s.subtitleChanged.notify_all();
    if (s.textSubtitles) s.textSubtitles->Clear();
    return;
  }
  const double now = s.videoCurrentPts;
  while (s.subtitleSize > 0) {
    const SubtitleSlot& first = s.subtitles[s.subtitleRead];
    const bool over = now > first.pts + first.subtitle.end_display_time / 1000.0;
    bool replaced = false;
    if (s.subtitleSize > 1) {
      const SubtitleSlot& second = s.subtitles[(s.subtitleRead + 1) % kSubtitleSlots];
      replaced = now > second.pts + second.subtitle.start_display_time / 1000.0;
    }
    if (!over && !replaced) break;
    avsubtitle_free(&s.subtitles[s.subtitleRead].subtitle);
    s.subtitleRead = (s.subtitleRead + 1) % kSubtitleSlots;
    --s.subtitleSize;
    s.subtitleChanged.notify_all();
  }
}

// The picture with the text on screen at its time drawn over it, or the picture itself.
const AVFrame* WithText(PlaybackState& s, const AVFrame& picture, double pts) {
  {
    std::lock_guard<std::mutex> guard(s.subtitleLock);
    if (s.subtitleSize > 0) {
      SubtitleSlot& first = s.subtitles[s.subtitleRead];
      if (!first.laidOut && first.pts + first.subtitle.start_display_time / 1000.0 <= pts) {
        s.textSubtitles->Add(first.subtitle, first.pts);
        first.laidOut = true;
      }
    }
  }
  if (!s.blendScratch) s.blendScratch.reset(av_frame_alloc());
  if (!s.blendScratch || !s.textSubtitles->Draw(picture, pts, *s.blendScratch)) return &picture;
  return s.blendScratch.get();
}

// The picture with the subtitle due now blended in, or the picture itself.
const AVFrame* WithSubtitle(PlaybackState& s, const AVFrame& picture, double pts) {
  if (s.subtitleIndex < 0) return &picture;
  if (s.textSubtitles) return WithText(s, picture, pts);
  std::lock_guard<std::mutex> guard(s.subtitleLock);
  if (s.subtitleSize == 0) return &picture;
  const SubtitleSlot& first = s.subtitles[s.subtitleRead];
  if (first.pts + first.subtitle.start_display_time / 1000.0 > pts || first.subtitle.format != 0) return &picture;
  if (!s.blendScratch) s.blendScratch.reset(av_frame_alloc());
  AVFrame* scratch = s.blendScratch.get();
  av_frame_unref(scratch);
  scratch->format = picture.format;
  scratch->width = picture.width;
  scratch->height = picture.height;
  if (av_frame_get_buffer(scratch, 0) < 0 || av_frame_copy(scratch, &picture) < 0) return &picture;
  for (unsigned i = 0; i < first.subtitle.num_rects; ++i) BlendSubtitleRect(*scratch, *first.subtitle.rects[i]);
  return scratch;
}

void DisplayPicture(PlaybackState& s, const AVFrame& picture, double pts) {
  const PictureRect rect = FitPicture(s.host.AspectSetting(), picture.sample_aspect_ratio.num,
                                      picture.sample_aspect_ratio.den, picture.width, picture.height, s.width, s.height);
  if (rect.width != s.width || rect.height != s.height) std::memset(s.canvas.Bits(), 0, s.canvas.ByteSize());
  s.displayConverter.ScaleInto(*WithSubtitle(s, picture, pts), s.canvas, rect);
  s.host.Surface()->Present(s.canvas);
}

void DisplayWaveform(PlaybackState& s) {
  const int channels = s.audioChannels > 0 ? s.audioChannels : 1;
  if (!s.paused) {
    int delay = (s.audioBufferSize - s.audioBufferIndex) / (2 * channels);
    const int64_t callbackTime = s.lastCallbackTime;
    if (callbackTime) delay -= static_cast<int>(s.audioRate * (av_gettime_relative() - callbackTime) / 1000000);
    delay += 2 * s.width;
    if (delay < s.width) delay = s.width;
    s.lastWaveStart = WaveformStart(s.sampleRing, channels, delay);
  }
  DrawWaveform(s.canvas, s.sampleRing, s.lastWaveStart, channels);
  s.host.Surface()->Present(s.canvas);
  std::lock_guard<std::mutex> guard(s.statsLock);
  ++s.stats.shown;
}

// Shows the picture at the read index (or the waveform).
void Display(PlaybackState& s) {
  if (s.settings.disableDisplay) return;
  if (!s.surfaceOpen && !OpenSurface(s, false)) return;
  if (s.audioIndex >= 0 && s.showAudio == 1) {
    DisplayWaveform(s);
    return;
  }
  if (s.videoIndex < 0) return;
  const AVFrame* picture = nullptr;
  double pts = 0;
  {
    std::lock_guard<std::mutex> guard(s.pictureLock);
    if (s.pictureSize > 0) {
      picture = s.pictures[s.pictureRead].picture.get();
      pts = s.pictures[s.pictureRead].pts;
    }
  }
  if (picture) {
    {
      std::lock_guard<std::mutex> guard(s.lastShownLock);
      if (!s.lastShown) s.lastShown.reset(av_frame_alloc());
      av_frame_unref(s.lastShown.get());
      av_frame_ref(s.lastShown.get(), picture);
      s.lastShownPts = pts;
    }
    DisplayPicture(s, *picture, pts);
  }
}

void AdvanceRead(PlaybackState& s) {
  std::lock_guard<std::mutex> guard(s.pictureLock);
  s.pictureRead = (s.pictureRead + 1) % kPictureSlots;
  --s.pictureSize;
  s.pictureChanged.notify_all();
}

// The first picture after the open or a flush is on screen, or passed over: the video
// clock runs from now, the held sound goes, and the pictures after it are timed from here.
void StartClocks(PlaybackState& s, int serial, double pts) {
  if (serial <= s.startShownSerial) return;
  const double now = NowSeconds();
  s.videoCurrentPtsDrift = pts - now;
  if (s.soundHeldSince && s.flushedAfterSeek) ReleaseSound(s, pts);
  s.startShownAt = now;
  s.startShownSerial = serial;  // last: the video thread reads the rest once it sees this
}

void RefreshStep(PlaybackState& s, bool consume) {
  if (s.videoIndex < 0) {
    if (s.audioIndex >= 0) {
      Display(s);
      s.host.UpdatePosition(s);
    }
    return;
  }
  bool droppedAny = false;
  for (;;) {
    const bool afterSeek = s.afterSeek;
    double pts = 0, target = 0, nextTarget = 0;
    int64_t pos = -1;
    int size = 0;
    bool stale = false;
    int startSerial = 0;
    {
      std::lock_guard<std::mutex> guard(s.pictureLock);
      size = s.pictureSize;
      if (size > 0) {
        const PictureSlot& slot = s.pictures[s.pictureRead];
        pts = slot.pts;
        target = slot.target;
        pos = slot.pos;
        stale = slot.stale;
        startSerial = slot.startSerial;
        nextTarget = size > 1 ? s.pictures[(s.pictureRead + 1) % kPictureSlots].target
                              : target + s.videoClock - pts;
      }
    }
    if (size == 0) {
      if (!consume) Redisplay(s);
      break;
    }
    if (stale) {  // decoded before a seek's flush: the clock does not go back to its place
      if (startSerial > s.startShownSerial) s.startShownSerial = startSerial;
      AdvanceRead(s);
      droppedAny = true;
      continue;
    }
    const double now = NowSeconds();
    if (now < target) return;  // not due yet: nothing shown, no position
    s.videoCurrentPts = pts;
    s.videoCurrentPtsDrift = pts - now;
    s.videoCurrentPos = pos;
    s.anyPictureShown = true;
    // The picture the clocks start from is never late: the next ones wait for it.
    const bool late = now > nextTarget && !s.isCaptureDevice && !startSerial;
    if (late || afterSeek) {
      s.skipFrames = s.skipFrames * (1.0f + kFrameSkipFactor);
      const bool mustShow = !afterSeek && s.dropsInARow >= kMaxDropsInARow;
      if (!mustShow && (size > 1 || now > nextTarget + kLateDropMargin || afterSeek)) {
        if (!afterSeek) ++s.dropsInARow;
        if (startSerial) StartClocks(s, startSerial, pts);
        AdvanceRead(s);
        droppedAny = true;
        if (!afterSeek) {
          std::lock_guard<std::mutex> guard(s.statsLock);
          ++s.stats.dropped;
        }
        continue;
      }
    }
    s.dropsInARow = 0;
    if (s.subtitleIndex >= 0) ExpireSubtitles(s);
    Display(s);
    if (startSerial) StartClocks(s, startSerial, pts);
    {
      std::lock_guard<std::mutex> guard(s.statsLock);
      if (s.stats.firstShownMs < 0) {
        const double drawn = NowSeconds();
        s.stats.firstShownMs = (drawn - s.openedAt) * 1000.0;
        s.stats.firstDrawMs = (drawn - now) * 1000.0;
      }
      ++s.stats.shown;
      s.stats.lateMaxMs = std::max(s.stats.lateMaxMs, (now - target) * 1000.0);
      // The sound starts with the start picture: there is no difference to measure yet.
      if (s.audioIndex >= 0 && !startSerial) {
        const double diff = std::fabs(pts - AudioClockNow(s)) * 1000.0;
        s.stats.avDiffMaxMs = std::max(s.stats.avDiffMaxMs, diff);
        s.stats.avDiffSumMs += diff;
        ++s.stats.avSamples;
      }
    }
    if (consume) AdvanceRead(s);
    break;
  }
  // Nothing is reported before the first picture is shown, nor until the first one
  // after a seek: the clock would tell the start, or the old place.
  if (!droppedAny && !s.afterSeek && s.anyPictureShown) s.host.UpdatePosition(s);
}

}  // namespace

void RunRefreshThread(PlaybackState& s) {
  while (!s.abortRequest) {
    if (!s.refreshPending.exchange(true)) s.loopEvents->Push(LoopEvent::Refresh);
    const bool waveform = s.audioIndex >= 0 && s.showAudio == 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(waveform ? kAudioRefreshMs : kVideoRefreshMs));
  }
}

void Redisplay(PlaybackState& s) {
  if (s.settings.disableDisplay) return;
  const bool waveform = s.audioIndex >= 0 && s.showAudio == 1;
  if (!waveform && (s.surfaceOpen || OpenSurface(s, false))) {
    std::lock_guard<std::mutex> guard(s.lastShownLock);
    if (s.lastShown && s.lastShown->width > 0) {
      DisplayPicture(s, *s.lastShown, s.lastShownPts);
      return;
    }
  }
  Display(s);
}

// Whether the next picture (or waveform) paints the whole surface again within a
// picture's time: a surface exposed meanwhile waits for it instead of being drawn
// twice, which would make that picture late (a window exposes itself as it is mapped).
bool RepaintComing(const PlaybackState& s) {
  if (s.paused) return false;
  if (s.audioIndex >= 0 && s.showAudio == 1) return true;
  return s.videoIndex >= 0 && s.anyPictureShown && !s.inputDrained;
}

bool HandleLoopEvent(PlaybackState& s, const LoopEventItem& event) {
  switch (event.type) {
    case LoopEvent::SurfaceQuit:
    case LoopEvent::Quit:
      return false;
    case LoopEvent::Resized:
      s.host.SetScreenSize(event.width, event.height);
      OpenSurface(s, false);
      if (s.paused) RefreshStep(s, false);
      break;
    case LoopEvent::Exposed:
      if (s.paused)
        RefreshStep(s, false);
      else if (!RepaintComing(s))
        Redisplay(s);
      break;
    case LoopEvent::Allocate:
      PrepareSurface(s);
      break;
    case LoopEvent::Refresh:
      RefreshStep(s, true);
      s.refreshPending = false;
      break;
    case LoopEvent::Reconfigure:
      if (!s.settings.disableDisplay) OpenSurface(s, true);
      Redisplay(s);
      break;
  }
  return true;
}

}  // namespace quadrel
