#include "engine/support/SeekAtOrBefore.h"

#include <algorithm>
#include <memory>

namespace quadrel {
namespace {

constexpr int kMaxBackoffs = 6;
// How far to look for the first key picture after the landing place.
constexpr int kPacketsToLook = 4000;
constexpr int64_t kFirstBackoff = AV_TIME_BASE / 2;

struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// The time of the first key packet of the stream from here on (microseconds), or
// INT64_MIN when none is found nearby. Consumes packets: seek again afterwards.
int64_t FirstKeyTime(AVFormatContext& container, int streamIndex) {
  std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
  if (!packet) return INT64_MIN;
  for (int i = 0; i < kPacketsToLook; ++i) {
    if (av_read_frame(&container, packet.get()) < 0) return INT64_MIN;
    const bool key = packet->stream_index == streamIndex && (packet->flags & AV_PKT_FLAG_KEY);
    const int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    const AVRational base = container.streams[packet->stream_index]->time_base;
    av_packet_unref(packet.get());
    if (key && time != AV_NOPTS_VALUE) return av_rescale_q(time, base, AV_TIME_BASE_Q);
  }
  return INT64_MIN;
}

}  // namespace

int SeekAtOrBefore(AVFormatContext& container, int streamIndex, int64_t target,
                   const std::function<int(int64_t)>& seek) {
  if (streamIndex < 0) streamIndex = av_find_default_stream_index(&container);
  if (streamIndex < 0 || streamIndex >= static_cast<int>(container.nb_streams)) return seek(target);
  const int64_t start = container.start_time != AV_NOPTS_VALUE ? container.start_time : 0;
  int64_t at = target;
  int64_t backoff = kFirstBackoff;
  int result = seek(at);
  for (int round = 0; result >= 0 && round < kMaxBackoffs && at > start; ++round) {
    const int64_t key = FirstKeyTime(container, streamIndex);
    if (key == INT64_MIN || key <= target) return seek(at);  // the same place again, packets unread
    backoff = std::max(backoff, key - target);
    at = std::max(start, target - backoff);
    backoff *= 2;
    result = seek(at);
  }
  return result;
}

}  // namespace quadrel
