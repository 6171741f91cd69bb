/*
 * Sorts a failed read into wait, retry or end. Only failures that leave the byte position where it
 * was are counted, and enough of them end the input.
 */
#include "player/ReadErrors.h"

extern "C" {
#include <libavutil/error.h>
}

namespace quadrel {

ReadFailure ReadErrorTracker::Classify(int result, bool readerAtEnd, bool readerInError, int64_t position) {
  if (result == AVERROR(EAGAIN)) return ReadFailure::Wait;
  if (result == AVERROR_EOF || readerAtEnd || readerInError) return ReadFailure::End;
  if (position == lastPosition_) {
    // E.g. failures at byte 5000: the first records the position, and the tenth repeat after it
    // ends the input.
    if (++retriesInPlace_ >= kReadRetriesInPlace) return ReadFailure::End;
  } else {
    lastPosition_ = position;
    retriesInPlace_ = 0;
  }
  return ReadFailure::Retry;
}

}  // namespace quadrel
