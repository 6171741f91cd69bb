// The video decoding thread: packets to pictures through the filter graph (which
// hands out planar YUV 4:2:0), each picture timed against the master clock and
// queued for the display.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "player/Pipeline.h"
#include "player/PipelineStages.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace quadrel {
namespace {

constexpr int kScaleFlags = SWS_BICUBIC;
// The longest the pictures after the first wait for it to be on screen once the display
// is ready (and while it gets ready: a window may take seconds on a busy machine)...
constexpr double kStartWait = 1.0;
constexpr double kDisplayReadyWait = 5.0;
// ...and for its sound to be heard.
constexpr double kSoundStartWait = 0.25;
// The longest a picture waits for the display to get ready for its size.
constexpr double kSurfaceWait = 0.5;

struct VideoFilter {
  FilterGraphPtr graph;
  AVFilterContext* source = nullptr;
  AVFilterContext* sink = nullptr;
  int width = 0, height = 0, format = -1;
  AVRational sar{0, 1};
};

bool BuildFilter(PlaybackState& s, VideoFilter& filter, const AVFrame& frame) {
  filter = VideoFilter{};
  filter.graph.reset(avfilter_graph_alloc());
  if (!filter.graph) return false;
  filter.graph->scale_sws_opts = av_strdup(("flags=" + std::to_string(kScaleFlags)).c_str());
  const AVRational tb = s.videoStream->time_base;
  const AVRational sar = frame.sample_aspect_ratio;
  const std::string args = "video_size=" + std::to_string(frame.width) + "x" + std::to_string(frame.height) +
                           ":pix_fmt=" + std::to_string(frame.format) + ":time_base=" + std::to_string(tb.num) +
                           "/" + std::to_string(tb.den) + ":pixel_aspect=" + std::to_string(sar.num > 0 ? sar.num : 0) +
                           "/" + std::to_string(sar.den > 0 ? sar.den : 1);
  if (avfilter_graph_create_filter(&filter.source, avfilter_get_by_name("buffer"), "src", args.c_str(), nullptr,
                                   filter.graph.get()) < 0)
    return false;
  if (avfilter_graph_create_filter(&filter.sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                   filter.graph.get()) < 0)
    return false;
  const AVPixelFormat formats[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_NONE};
  if (av_opt_set_int_list(filter.sink, "pix_fmts", formats, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN) < 0) return false;
  if (avfilter_link(filter.source, 0, filter.sink, 0) < 0) return false;
  if (avfilter_graph_config(filter.graph.get(), nullptr) < 0) return false;
  filter.width = frame.width;
  filter.height = frame.height;
  filter.format = frame.format;
  filter.sar = frame.sample_aspect_ratio;
  s.sinkWidth = av_buffersink_get_w(filter.sink);
  s.sinkHeight = av_buffersink_get_h(filter.sink);
  const AVRational sinkSar = av_buffersink_get_sample_aspect_ratio(filter.sink);
  s.sinkSarNum = sinkSar.num;
  s.sinkSarDen = sinkSar.den;
  if (s.loopEvents) {
    s.surfaceReady = false;
    s.loopEvents->Push(LoopEvent::Allocate);
  }
  return true;
}

// The first picture after a flush: due at once, and the one the clocks start from.
double StartTime(PlaybackState& s, double pts) {
  s.frameLastPts = pts;
  s.frameLastDelay = 0;
  s.startPts = pts;
  s.startSerial = s.startSerial + 1;
  s.frameTimer = NowSeconds();
  return s.frameTimer;
}

// Waits until the first picture after the flush is on screen and its sound is heard,
// then starts the video clock from there: the next pictures are timed from that moment.
void AwaitStart(PlaybackState& s) {
  const auto leaving = [&] { return s.pictureQueueAborted || s.videoQueue.Aborted() || !s.flushedAfterSeek; };
  const int serial = s.startSerial;
  s.startAwaited = serial;
  const double since = NowSeconds();
  double readySince = 0;
  const auto waiting = [&] {
    const double now = NowSeconds();
    if (!s.surfaceReady) return now < since + kDisplayReadyWait;
    if (readySince == 0) readySince = now;
    return now < readySince + kStartWait;
  };
  while (s.startShownSerial < serial && !leaving() && waiting())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (leaving()) {  // a later seek has made these pictures stale, or playback is closing
    s.frameTimer = NowSeconds();
    return;
  }
  if (s.startShownSerial < serial) {  // the display did not get to it: start now
    s.startShownAt = NowSeconds();
    if (s.soundHeldSince) ReleaseSound(s, s.startPts);
  }
  double start = s.startShownAt;
  if (s.audioIndex >= 0 && !s.paused) {
    const double soundGiveUp = NowSeconds() + kSoundStartWait;
    while (!s.soundFlowing && !leaving() && NowSeconds() < soundGiveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The start picture stays on screen until its sound is heard.
    if (s.soundFlowing) start = NowSeconds() + std::clamp(s.startPts - AudioClockNow(s), 0.0, kSoundStartWait);
  }
  s.frameTimer = start;
  if (!s.paused) s.videoCurrentPtsDrift = s.startPts - start;
}

// The delay before this picture, corrected against the master clock; FrameTimer moves on by it.
double TargetTime(PlaybackState& s, double pts) {
  double delay = pts - s.frameLastPts;
  if (delay <= 0 || delay >= kNoSyncThreshold)
    delay = s.frameLastDelay;
  else
    s.frameLastDelay = delay;
  s.frameLastPts = pts;
  if (s.audioIndex >= 0) {
    const double diff = VideoClockNow(s) - MasterClockNow(s);
    const double threshold = std::max(kSyncThreshold, delay);
    if (std::fabs(diff) < kNoSyncThreshold) {
      if (diff <= -threshold)
        delay = 0;
      else if (diff >= threshold)
        delay = 2 * delay;
    }
  }
  const double target = s.frameTimer + delay;
  s.frameTimer = target;
  return target;
}

// Puts a filtered picture into the picture queue; false when the queue was aborted.
bool QueuePicture(PlaybackState& s, AVFrame& picture, double pts, int64_t pos) {
  std::unique_lock<std::mutex> guard(s.pictureLock);
  if (s.pictureSize >= kPictureSlots && !s.refreshPending)
    s.skipFrames = std::max(0.95f, s.skipFrames * (1.0f - kFrameSkipFactor));
  s.pictureChanged.wait(guard, [&] { return s.pictureSize < kPictureSlots || s.pictureQueueAborted; });
  if (s.pictureQueueAborted) return false;
  PictureSlot& slot = s.pictures[s.pictureWrite];
  guard.unlock();

  // The slot is free: only this thread touches its picture until it is queued.
  if (!slot.picture) slot.picture.reset(av_frame_alloc());
  av_frame_unref(slot.picture.get());
  av_frame_move_ref(slot.picture.get(), &picture);
  s.host.DeliverHook(s, *slot.picture, pts);
  slot.pts = pts;
  slot.pos = pos;
  // A picture is timed once the display is ready for it: readying takes a while.
  const double giveUp = NowSeconds() + kSurfaceWait;
  while (!s.surfaceReady && !s.pictureQueueAborted && NowSeconds() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const bool starts = s.frameLastPts == static_cast<double>(AV_NOPTS_VALUE);
  if (!starts && s.startAwaited != s.startSerial) AwaitStart(s);
  const double target = starts ? StartTime(s, pts) : TargetTime(s, pts);

  guard.lock();
  slot.target = target;
  slot.stale = !s.flushedAfterSeek;
  slot.startSerial = starts ? s.startSerial.load() : 0;
  s.pictureWrite = (s.pictureWrite + 1) % kPictureSlots;
  ++s.pictureSize;
  s.pictureChanged.notify_all();
  return true;
}

// The length of one picture by the stream's frame rate (seconds).
double FrameDuration(const PlaybackState& s) {
  const AVRational rate = av_guess_frame_rate(s.container, s.videoStream, nullptr);
  return rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 0.04;
}

// Whether a picture decoded after a seek lies (mostly) before the place the seek
// asked for: it was decoded only to get there.
bool BeforeSeekTarget(PlaybackState& s, const AVFrame& picture, double pts) {
  if (s.pictureDropBefore < 0) return false;
  if (picture.pts != AV_NOPTS_VALUE && pts + FrameDuration(s) / 2 <= s.pictureDropBefore) return true;
  s.pictureDropBefore = -1;
  return false;
}

bool OutputPicture(PlaybackState& s, AVFrame& picture, double pts, int64_t pos) {
  s.videoClock = pts + FrameDuration(s) * (1 + picture.repeat_pict * 0.5);
  return QueuePicture(s, picture, pts, pos);
}

void ForgetBeforeTarget(PlaybackState& s) {
  if (s.pictureBeforeTarget) av_frame_unref(s.pictureBeforeTarget.get());
}

void FlushAfterSeek(PlaybackState& s) {
  avcodec_flush_buffers(s.videoCodec.get());
  std::unique_lock<std::mutex> guard(s.pictureLock);
  for (PictureSlot& slot : s.pictures) slot.target = 0;
  s.pictureChanged.wait(guard, [&] { return s.pictureSize == 0 || s.pictureQueueAborted; });
  guard.unlock();
  s.videoCurrentPos = -1;
  s.frameLastPts = static_cast<double>(AV_NOPTS_VALUE);  // the first delay after a flush is 0
  s.frameLastDelay = 0;
  s.frameTimer = NowSeconds();
  s.skipFrames = 1.0f;
  s.skipFramesIndex = 0;
  s.pictureDropBefore = s.seekLandsAt;
  ForgetBeforeTarget(s);
  s.flushedAfterSeek = s.videoFlushSerial == s.seekSerial;
}

// Queues a filtered picture for the display; false when playback is closing.
bool QueueFiltered(PlaybackState& s, AVFrame& filtered, double pts, int64_t pos) {
  if (s.afterSeek && s.flushedAfterSeek) {
    s.afterSeek = false;
    s.pausedAtSeek = false;
  }
  if (!OutputPicture(s, filtered, pts, pos)) return false;
  av_frame_unref(&filtered);
  s.host.FrameReadyEvent().Set();
  s.endReported = false;
  if (s.openPausedCount > 0) {
    if (s.openPausedCount >= 2) {
      s.openPausedCount = 0;
      s.host.PostState(psPause);
    } else {
      s.openPausedCount = s.openPausedCount + 1;
    }
  }
  if (s.stepping) TogglePause(s);
  return true;
}

// Keeps a picture that lies before the seek's place, in case no later one comes.
void KeepBeforeTarget(PlaybackState& s, AVFrame& filtered, double pts, int64_t pos) {
  if (!s.pictureBeforeTarget) s.pictureBeforeTarget.reset(av_frame_alloc());
  if (!s.pictureBeforeTarget) return;
  av_frame_unref(s.pictureBeforeTarget.get());
  av_frame_move_ref(s.pictureBeforeTarget.get(), &filtered);
  s.pictureBeforeTargetPts = pts;
  s.pictureBeforeTargetPos = pos;
}

// The input ended before the seek's place: the last picture before it is the one to show.
bool QueueKeptPicture(PlaybackState& s) {
  if (!s.pictureBeforeTarget || !s.pictureBeforeTarget->buf[0]) return true;
  s.pictureDropBefore = -1;
  FramePtr kept(av_frame_alloc());
  if (!kept) return true;
  av_frame_move_ref(kept.get(), s.pictureBeforeTarget.get());
  return QueueFiltered(s, *kept, s.pictureBeforeTargetPts, s.pictureBeforeTargetPos);
}

// Runs a decoded picture through the filter graph and queues what comes out;
// false when playback is closing.
bool FilterAndQueue(PlaybackState& s, VideoFilter& filter, AVFrame& decoded, AVFrame& filtered) {
  if (!filter.graph || decoded.width != filter.width || decoded.height != filter.height ||
      decoded.format != filter.format || av_cmp_q(decoded.sample_aspect_ratio, filter.sar) != 0) {
    if (!BuildFilter(s, filter, decoded)) {
      s.host.ReportError("Cannot set up the video filter graph", false);
      return false;
    }
  }
  const int64_t pos = decoded.pkt_pos;
  if (av_buffersrc_add_frame(filter.source, &decoded) < 0) return false;
  while (av_buffersink_get_frame(filter.sink, &filtered) >= 0) {
    // A picture without a time follows the one before; a time of 0 is the start, not a missing time.
    const double pts = filtered.pts == AV_NOPTS_VALUE ? s.videoClock.load()
                                                     : static_cast<double>(filtered.pts) * av_q2d(s.videoStream->time_base);
    if (BeforeSeekTarget(s, filtered, pts)) {
      KeepBeforeTarget(s, filtered, pts, pos);
      continue;
    }
    ForgetBeforeTarget(s);
    if (!QueueFiltered(s, filtered, pts, pos)) return false;
  }
  return true;
}

// Decides whether a decoded picture is kept (late playback skips some).
bool KeepPicture(PlaybackState& s) {
  s.skipFramesIndex += 1;
  const float skip = s.skipFrames;
  if (s.skipFramesIndex >= skip) {
    s.skipFramesIndex -= std::max(1.0f, skip);
    return true;
  }
  std::lock_guard<std::mutex> guard(s.statsLock);
  ++s.stats.dropped;
  return false;
}

}  // namespace

void RunVideoThread(PlaybackState& s) {
  FramePtr decoded(av_frame_alloc());
  FramePtr filtered(av_frame_alloc());
  if (!decoded || !filtered) return;
  VideoFilter filter;
  bool drained = false;
  AVCodecContext* codec = s.videoCodec.get();
  for (;;) {
    while (s.paused && !s.videoQueue.Aborted() && !s.pausedAtSeek && s.openPausedCount == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    QueuedPacket item;
    if (s.videoQueue.Get(item, true) < 0) return;
    if (item.flush) {
      FlushAfterSeek(s);
      drained = false;
      continue;
    }
    const bool end = item.IsEndMarker();
    if (end && drained) {
      if (!s.endReported) s.host.UpdatePosition(s);
      continue;
    }
    const int sent = avcodec_send_packet(codec, end ? nullptr : item.packet.get());
    if (end) drained = true;
    if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_EOF) continue;  // a damaged packet is dropped
    bool gotPicture = false;
    for (;;) {
      const int received = avcodec_receive_frame(codec, decoded.get());
      if (received < 0) break;
      gotPicture = true;
      decoded->pts = decoded->best_effort_timestamp;
      if (KeepPicture(s) && !FilterAndQueue(s, filter, *decoded, *filtered)) return;
      av_frame_unref(decoded.get());
    }
    if (end && !QueueKeptPicture(s)) return;
    if (end && !gotPicture) {
      ReleaseSound(s);  // no picture is coming: the sound plays on alone
      if (!s.endReported) s.host.UpdatePosition(s);
    }
  }
}

double VideoClockNow(const PlaybackState& s) {
  if (s.paused) return s.videoCurrentPts;
  if (!s.anyPictureShown) return static_cast<double>(s.fileStartTime) / 1000000.0;
  return s.videoCurrentPtsDrift + NowSeconds();
}

double MasterClockNow(const PlaybackState& s) {
  return s.audioIndex >= 0 ? AudioClockNow(s) : VideoClockNow(s);
}

}  // namespace quadrel
