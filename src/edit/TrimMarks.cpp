#include "edit/TrimMarks.h"

#include <algorithm>

namespace quadrel {

int64_t TimeToBar(int64_t us, int64_t duration, int barMaximum) {
  if (duration <= 0) return 0;
  // The product of a long time and a wide bar still fits: hours of microseconds
  // times a few thousand pixels stay far below 2^63.
  return static_cast<int64_t>(barMaximum) * us / duration;
}

int64_t BarToTime(int position, int barMaximum, int64_t duration) {
  if (barMaximum <= 0 || duration <= 0) return 0;
  return static_cast<int64_t>(static_cast<double>(position) / barMaximum * static_cast<double>(duration));
}

void TrimMarks::FileOpened(int64_t duration) {
  duration_ = duration;
  start_ = 0;
  end_ = 0;
  known_ = true;
}

void TrimMarks::LoadFrom(const TlvFilesRecord& job) {
  if (job.TrimStart >= 0) start_ = job.TrimStart;
  end_ = job.TrimDuration > 0 ? job.TrimStart + job.TrimDuration : duration_;
}

// After the end of a source the player's position runs on past its duration: a
// start there would keep nothing, an end there means the source's end.
bool TrimMarks::SetStart(int64_t position) {
  if (position <= 0 || (duration_ > 0 && position >= duration_)) return false;
  start_ = position;
  return true;
}

bool TrimMarks::SetEnd(int64_t position) {
  if (position <= 0) return false;
  end_ = duration_ > 0 ? std::min(position, duration_) : position;
  return true;
}

void TrimMarks::PlaceStart(int64_t us) { start_ = std::clamp<int64_t>(us, 0, std::max<int64_t>(duration_, 0)); }

void TrimMarks::PlaceEnd(int64_t us) { end_ = std::clamp<int64_t>(us, 0, std::max<int64_t>(duration_, 0)); }

void TrimMarks::Reset() {
  start_ = 0;
  end_ = duration_;
}

void TrimMarks::Forget() {
  start_ = end_ = duration_ = 0;
  known_ = false;
}

TrimResult TrimMarks::Result() const {
  TrimResult r;
  if (!known_) return r;
  const bool stretch = start_ >= 0 && end_ > 0 && start_ < end_ && end_ <= duration_;
  const int64_t length = stretch ? end_ - start_ : duration_;
  if (length <= 0) return r;
  r.TrimStart = start_ > 0 ? start_ : 0;
  // A stretch shorter than a millisecond, or one that misses less than a
  // millisecond of the source, reaches to the end.
  r.TrimDuration = (length < 1000 || duration_ - length < 1000) ? 0 : length;
  // The cell shows what the conversion will keep: a stretch stored as reaching to
  // the end keeps the source from its start on, not the whole source.
  const int64_t kept = r.TrimDuration > 0 ? r.TrimDuration : duration_ - r.TrimStart;
  r.TrimmedLength = std::to_string(kept / 1000000);
  return r;
}

}  // namespace quadrel
