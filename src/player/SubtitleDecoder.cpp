// The subtitle decoding thread: decoded subtitles wait in a queue of four for the display.
#include <chrono>
#include <thread>

#include "player/PipelineStages.h"
#include "player/SubtitleBlend.h"

namespace quadrel {

void ClearSubtitleQueue(PlaybackState& s) {
  std::lock_guard<std::mutex> guard(s.subtitleLock);
  while (s.subtitleSize > 0) {
    avsubtitle_free(&s.subtitles[s.subtitleRead].subtitle);
    s.subtitleRead = (s.subtitleRead + 1) % kSubtitleSlots;
    --s.subtitleSize;
  }
  s.subtitleChanged.notify_all();
}

void RunSubtitleThread(PlaybackState& s) {
  AVCodecContext* codec = s.subtitleCodec.get();
  for (;;) {
    while (s.paused && !s.subtitleQueue.Aborted() && !s.pausedAtSeek)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    QueuedPacket item;
    if (s.subtitleQueue.Get(item, true) < 0) return;
    if (item.flush) {
      avcodec_flush_buffers(codec);
      ClearSubtitleQueue(s);  // what was decoded while the seek went on
      continue;
    }
    if (!item.packet || item.IsEndMarker()) continue;
    {
      std::unique_lock<std::mutex> guard(s.subtitleLock);
      s.subtitleChanged.wait(guard, [&] { return s.subtitleSize < kSubtitleSlots || s.subtitleQueue.Aborted(); });
      if (s.subtitleQueue.Aborted()) return;
    }
    // The slot at the write index is free: only this thread touches it until it is queued.
    SubtitleSlot& slot = s.subtitles[s.subtitleWrite];
    int gotSubtitle = 0;
    const int used = avcodec_decode_subtitle2(codec, &slot.subtitle, &gotSubtitle, item.packet.get());
    if (used < 0 || !gotSubtitle) continue;
    slot.laidOut = false;
    const AVPacket& packet = *item.packet;
    slot.pts = packet.pts != AV_NOPTS_VALUE ? static_cast<double>(packet.pts) * av_q2d(s.subtitleStream->time_base) : 0;
    if (slot.subtitle.format == 0) {
      for (unsigned i = 0; i < slot.subtitle.num_rects; ++i) PaletteToYuva(*slot.subtitle.rects[i]);
    }
    std::lock_guard<std::mutex> guard(s.subtitleLock);
    s.subtitleWrite = (s.subtitleWrite + 1) % kSubtitleSlots;
    ++s.subtitleSize;
  }
}

}  // namespace quadrel
