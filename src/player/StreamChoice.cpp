/*
 * Picks the stream of one media type that has the most frames the container reports.
 */
#include "player/StreamChoice.h"

#include <algorithm>
#include <cstdint>

namespace quadrel {

int ChooseStream(const AVFormatContext& container, AVMediaType kind) {
  int best = -1;
  int64_t bestFrames = -1;
  for (unsigned i = 0; i < container.nb_streams; ++i) {
    const AVStream* stream = container.streams[i];
    if (stream->codecpar->codec_type != kind) continue;
    // Unknown counts of 0 or less count as zero. The first stream of the kind always beats -1, and
    // the strict > keeps the earlier stream on a tie.
    const int64_t frames = std::max<int64_t>(0, stream->nb_frames);
    if (frames > bestFrames) {
      best = static_cast<int>(i);
      bestFrames = frames;
    }
  }
  return best;
}

}  // namespace quadrel
