#pragma once
// A seek that starts decoding at or before the time asked for. Containers without an
// index (MPEG program streams among them) find their place by time stamps of any
// picture, and decoding then starts at the next key picture: up to a whole group of
// pictures late. This seeks, looks where the first key picture after the landing
// place lies, and seeks further back until it is not after the time asked for, so
// that decoding (which drops what lies before that time) begins on time.
#include <cstdint>
#include <functional>

extern "C" {
#include <libavformat/avformat.h>
}

namespace quadrel {

// seek: seeks the container to a time in microseconds (AV_TIME_BASE) and answers
// the library's result. streamIndex: the stream whose key picture matters (-1: the
// container's default stream). Answers the last seek's result (< 0: failed).
int SeekAtOrBefore(AVFormatContext& container, int streamIndex, int64_t target,
                   const std::function<int(int64_t)>& seek);

}  // namespace quadrel
