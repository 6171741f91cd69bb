#include "batch/BatchForecast.h"

#include <algorithm>
#include <functional>

namespace quadrel {
namespace {

double SecondsOf(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// What a picture costs besides its pixels (reading, converting and writing it),
// in megapixels, until a format's own jobs tell; and what a second of sound
// costs, in the same unit. Fitted to mixed batches of 240p to 720p clips with
// and without sound (MPEG-4 came near 0.1, H.264 near 0.2).
constexpr double kPictureCost = 0.1;
constexpr double kSoundSecondCost = 0.5;
// Seconds of work the format's speed counts for in a running job's own speed,
// so that its first few reports do not swing the forecast.
constexpr double kFormatSpeedWeight = 1.0;
// Where a job's bytes start to count (the header and the encoder's first burst
// come before), and how much media past it shows its bytes per media second, and
// whether it keeps to its bit rates.
constexpr int64_t kSteadyFromUs = 1000000;
constexpr double kOwnRateUs = 500000;
constexpr double kRateCheckUs = 1000000;
// Bit rates whose output lies this far off are not the encoder's: it ignores them.
constexpr double kRateTrust = 2.0;

// The least and most a format's own cost of a picture is taken to be, in megapixels.
constexpr double kLeastPictureCost = 0.01;
constexpr double kMostPictureCost = 0.5;
// What a job's steady span must hold before it tells the cost of a picture.
constexpr double kFitMediaUs = 1000000;
constexpr double kFitSeconds = 1.0;

}  // namespace

double ForecastJob::WorkPerSecond() const { return WorkPerSecond(kPictureCost); }

double ForecastJob::WorkPerSecond(double pictureCost) const {
  double work = Sound ? kSoundSecondCost : 0;
  if (Pixels > 0 && FrameRate > 0) work += FrameRate * (static_cast<double>(Pixels) / 1e6 + pictureCost);
  return work > 0 ? work : 1;
}

BatchForecast::BatchForecast(ForecastClock clock) : clock_(std::move(clock)) {}

void BatchForecast::Begin(std::vector<ForecastJob> jobs) {
  costs_.clear();
  jobs_.clear();
  for (ForecastJob& j : jobs) jobs_.push_back(Job{std::move(j)});
  paused_ = false;
  batchWork_ = {};
  batchSince_ = clock_();
  measuring_ = false;
  measuredFrom_ = {};
}

void BatchForecast::Start(Job& job) {
  if (job.Now != State::Waiting) return;
  job.Now = State::Running;
  job.Since = clock_();
  job.StartedAt = BatchWork();
}

void BatchForecast::JobStarted(int job) {
  if (job >= 0 && job < static_cast<int>(jobs_.size())) Start(jobs_[job]);
}

void BatchForecast::Progress(int job, int64_t mediaDoneUs, int64_t bytes) {
  if (job < 0 || job >= static_cast<int>(jobs_.size())) return;
  Job& j = jobs_[job];
  Start(j);
  if (j.Now != State::Running) return;
  costs_.clear();
  // The media written went back (the engine counted a stream that had written
  // nothing yet): what was measured of this job does not hold, measure afresh.
  if (j.Sampled && mediaDoneUs < j.DoneUs) j.Sampled = j.Steady = false;
  j.DoneUs = std::max<int64_t>(0, j.Info.MediaUs > 0 ? std::min(mediaDoneUs, j.Info.MediaUs) : mediaDoneUs);
  j.Bytes = std::max<int64_t>(0, bytes);
  j.ReportUs = j.DoneUs;
  j.LastWork = WorkOf(j);
  if (!measuring_) {
    measuring_ = true;
    measuredFrom_ = BatchWork();
  }
  if (!j.Reported) {
    j.Reported = true;
    j.OpenDoneUs = j.DoneUs;
    j.OpenWork = j.LastWork;
  }
  // Until its media moves on, a job is still starting (opening, filling an
  // encoder's look-ahead): its speed counts from its latest report before that.
  if (!j.Sampled || j.DoneUs == j.FirstDoneUs) {
    j.Sampled = true;
    j.FirstDoneUs = j.DoneUs;
    j.FirstBytes = j.Bytes;
    j.FirstWork = j.LastWork;
  }
  if (!j.Steady && j.DoneUs >= kSteadyFromUs) {
    j.Steady = true;
    j.SteadyDoneUs = j.DoneUs;
    j.SteadyBytes = j.Bytes;
  }
}

void BatchForecast::JobEnded(int job, int64_t bytes, bool finished) {
  if (job < 0 || job >= static_cast<int>(jobs_.size())) return;
  Job& j = jobs_[job];
  costs_.clear();
  if (j.Now == State::Running && !paused_) j.Work += clock_() - j.Since;
  j.Now = State::Ended;
  if (finished && j.Info.MediaUs > 0) j.DoneUs = j.Info.MediaUs;
  if (bytes >= 0) j.Bytes = bytes;
}

void BatchForecast::Pause() {
  if (paused_) return;
  const auto now = clock_();
  for (Job& j : jobs_)
    if (j.Now == State::Running) j.Work += now - j.Since;
  batchWork_ += now - batchSince_;
  paused_ = true;
}

void BatchForecast::Resume() {
  if (!paused_) return;
  const auto now = clock_();
  for (Job& j : jobs_)
    if (j.Now == State::Running) j.Since = now;
  batchSince_ = now;
  paused_ = false;
}

BatchForecast::Duration BatchForecast::BatchWork() const {
  return paused_ ? batchWork_ : batchWork_ + (clock_() - batchSince_);
}

BatchForecast::Duration BatchForecast::WorkOf(const Job& job) const {
  if (job.Now == State::Running && !paused_) return job.Work + (clock_() - job.Since);
  return job.Work;
}

double BatchForecast::PictureCost(int formatCode) const {
  for (const auto& [format, cost] : costs_)
    if (format == formatCode) return cost;
  // Each job's seconds of steady work against its pictures' megapixels (and its
  // sound) and its number of pictures: t = a * pixels + b * pictures. Jobs of
  // different picture sizes tell b / a, the cost of a picture besides its pixels.
  double xx = 0, xf = 0, ff = 0, xy = 0, fy = 0;
  int n = 0;
  for (const Job& j : jobs_) {
    if (j.Info.FormatCode != formatCode || !j.Sampled || j.Info.Pixels <= 0 || j.Info.FrameRate <= 0) continue;
    const double media = static_cast<double>(j.ReportUs - j.FirstDoneUs) / 1e6;
    const double seconds = SecondsOf(j.LastWork - j.FirstWork);
    if (media * 1e6 < kFitMediaUs || seconds < kFitSeconds) continue;
    const double x = j.Info.WorkPerSecond(0) * media;
    const double f = j.Info.FrameRate * media;
    // Relative errors count alike: each job is weighed by its own size.
    const double w = 1 / (seconds * seconds);
    xx += w * x * x, xf += w * x * f, ff += w * f * f, xy += w * x * seconds, fy += w * f * seconds;
    ++n;
  }
  double cost = kPictureCost;
  for (const Job& j : jobs_)
    if (j.Info.FormatCode == formatCode && j.Info.PictureCost > 0) {
      cost = j.Info.PictureCost;
      break;
    }
  const double det = xx * ff - xf * xf;
  if (n >= 2 && det > 1e-9 * xx * ff) {
    const double a = (xy * ff - fy * xf) / det;
    const double b = (fy * xx - xy * xf) / det;
    if (a > 0) cost = std::clamp(b / a, kLeastPictureCost, kMostPictureCost);
  }
  costs_.emplace_back(formatCode, cost);
  return cost;
}

double BatchForecast::WorkOfMedia(const Job& j, double us) const {
  return j.Info.WorkPerSecond(PictureCost(j.Info.FormatCode)) * us / 1e6;
}

BatchForecast::Span BatchForecast::SpanOf(const Job& j) const {
  // From the first report to the latest, so that the job's start and end are
  // left out and a job whose next report is still due does not seem to stand
  // still. A job that ended before its media moved on between two reports
  // counts whole.
  if (Moved(j))
    return {WorkOfMedia(j, static_cast<double>(j.ReportUs - j.FirstDoneUs)), SecondsOf(j.LastWork - j.FirstWork),
            static_cast<double>(j.ReportUs - j.FirstDoneUs), static_cast<double>(j.Bytes - j.FirstBytes)};
  if (j.Now == State::Ended)
    return {WorkOfMedia(j, static_cast<double>(j.DoneUs)), SecondsOf(j.Work), static_cast<double>(j.DoneUs),
            static_cast<double>(j.Bytes)};
  return {};
}

BatchForecast::Span BatchForecast::SteadySpanOf(const Job& j) {
  if (!j.Steady) return {};
  return {0, 0, static_cast<double>(j.DoneUs - j.SteadyDoneUs), static_cast<double>(j.Bytes - j.SteadyBytes)};
}

template <typename Take>
BatchForecast::Span BatchForecast::SpanOver(const Take& take) const {
  Span all;
  for (const Job& j : jobs_) {
    if (!take(j)) continue;
    const Span s = SpanOf(j);
    all.Work += s.Work, all.Seconds += s.Seconds, all.MediaUs += s.MediaUs, all.Bytes += s.Bytes;
  }
  return all;
}

double BatchForecast::Speed(int formatCode) const {
  const Span s = SpanOver([formatCode](const Job& j) { return j.Info.FormatCode == formatCode; });
  return s.Seconds > 0 && s.Work > 0 ? s.Work / s.Seconds : 0;
}

double BatchForecast::FormatSpeed(int formatCode) const {
  if (const double own = Speed(formatCode); own > 0) return own;
  const Span s = SpanOver([](const Job&) { return true; });
  return s.Seconds > 0 && s.Work > 0 ? s.Work / s.Seconds : 0;
}

double BatchForecast::JobSpeed(const Job& j) const {
  const double format = FormatSpeed(j.Info.FormatCode);
  if (format <= 0 || !j.Sampled) return format;
  const Span own = SpanOf(j);
  return (own.Work + format * kFormatSpeedWeight) / (own.Seconds + kFormatSpeedWeight);
}

bool BatchForecast::Moved(const Job& j) { return j.Sampled && j.ReportUs > j.FirstDoneUs; }

double BatchForecast::StartOf(const Job& j, double speed) const {
  // Its work until the report its media moved on from, less what that report
  // had converted.
  return std::max(0.0, SecondsOf(j.FirstWork) - WorkOfMedia(j, static_cast<double>(j.FirstDoneUs)) / speed);
}

double BatchForecast::EndOf(const Job& j, double speed) const {
  // Its work since its latest report, less what the media left then takes.
  return std::max(0.0, SecondsOf(j.Work - j.LastWork) - WorkOfMedia(j, static_cast<double>(j.DoneUs - j.ReportUs)) / speed);
}

double BatchForecast::AverageEnd() const {
  double sum = 0;
  int n = 0;
  for (const Job& j : jobs_) {
    if (j.Now != State::Ended || !Moved(j) || j.DoneUs < j.Info.MediaUs) continue;
    const double speed = FormatSpeed(j.Info.FormatCode);
    if (speed <= 0) continue;
    sum += EndOf(j, speed);
    ++n;
  }
  return n > 0 ? sum / n : 0;
}

double BatchForecast::AverageStart() const {
  double sum = 0;
  int n = 0;
  for (const Job& j : jobs_) {
    if (!Moved(j)) continue;
    const double speed = FormatSpeed(j.Info.FormatCode);
    if (speed <= 0) continue;
    sum += StartOf(j, speed);
    ++n;
  }
  return n > 0 ? sum / n : 0;
}

int64_t BatchForecast::RemainingMs() const {
  if (!measuring_) return -1;
  // In seconds of one job's work, its start and its media at its format's speed:
  // what the batch did since its first report, and what is left.
  const double start = AverageStart();
  const double end = AverageEnd();
  double done = 0, left = 0;
  bool startMeasured = false;
  bool unmeasured = false;  // a job that started first has no speed of its own yet
  for (const Job& j : jobs_) {
    if (j.Now != State::Ended && j.Info.MediaUs <= 0) return -1;
    const double speed = FormatSpeed(j.Info.FormatCode);
    if (speed <= 0) return -1;
    if (j.Now == State::Waiting) {
      left += start + WorkOfMedia(j, static_cast<double>(j.Info.MediaUs)) / speed + end;
      continue;
    }
    // A job that started after the first report counts whole; one already
    // running then counts from its own first report.
    const bool whole = j.StartedAt >= measuredFrom_;
    const double from = whole ? 0 : j.Reported ? SecondsOf(j.OpenWork) : SecondsOf(measuredFrom_ - j.StartedAt);
    startMeasured = startMeasured || whole;
    if (!Moved(j)) {
      if (j.Now == State::Ended) {
        done += std::max(0.0, SecondsOf(j.Work) - from);  // too short to measure: it counts as it took
        continue;
      }
      // Still starting: its time so far, and the rest of an average start.
      unmeasured = unmeasured || !whole;
      const double now = SecondsOf(WorkOf(j));
      done += std::max(0.0, now - from);
      left += std::max(0.0, start - now) + WorkOfMedia(j, static_cast<double>(j.Info.MediaUs - j.DoneUs)) / speed + end;
      continue;
    }
    const double own = StartOf(j, speed);
    double work = WorkOfMedia(j, static_cast<double>(j.ReportUs - (whole ? 0 : j.OpenDoneUs)));
    if (j.Now == State::Ended) {
      // Its end counts as it took.
      done += std::max(0.0, own - from) + work / speed + SecondsOf(j.Work - j.LastWork);
      continue;
    }
    double rest = WorkOfMedia(j, static_cast<double>(j.Info.MediaUs - j.DoneUs));
    // What it converted since its latest report, at its own speed.
    const double since = std::min(rest, JobSpeed(j) * SecondsOf(WorkOf(j) - j.LastWork));
    work += since;
    rest -= since;
    done += std::max(0.0, own - from) + work / speed;
    left += rest / speed + end;
  }
  // The batch's pace is not known while one of the jobs that started first is
  // still starting.
  if (!startMeasured && unmeasured) return -1;
  const double measured = SecondsOf(BatchWork() - measuredFrom_);
  if (measured <= 0 || done <= 0) return -1;
  const double jobsAtOnce = done / measured;  // may pass the slots: a job alone may use more of the machine
  return static_cast<int64_t>(left / jobsAtOnce * 1000 + 0.5);
}

double BatchForecast::BytesPerSecondOf(const Job& j) const {
  if (j.Info.BytesPerSecond > 0) {
    // The settings' bit rates, scaled by what this format's jobs wrote against
    // theirs (the container's share, the encoder's own leeway).
    double written = 0, promised = 0;
    for (const Job& other : jobs_) {
      if (other.Info.FormatCode != j.Info.FormatCode || other.Info.BytesPerSecond <= 0) continue;
      const Span s = SteadySpanOf(other);
      if (s.MediaUs < kRateCheckUs) continue;
      written += s.Bytes;
      promised += other.Info.BytesPerSecond * s.MediaUs / 1e6;
    }
    const double scale = promised > 0 ? written / promised : 1.0;
    if (scale >= 1 / kRateTrust && scale <= kRateTrust) return j.Info.BytesPerSecond * scale;
  }
  // No bit rates to go by: the bytes per media second measured, the job's own
  // once it has gone far enough, else its format's, else all it wrote so far.
  if (const Span own = SteadySpanOf(j); own.MediaUs >= kOwnRateUs) return own.Bytes / own.MediaUs * 1e6;
  Span format;
  for (const Job& other : jobs_) {
    if (other.Info.FormatCode != j.Info.FormatCode) continue;
    const Span s = SteadySpanOf(other);
    format.MediaUs += s.MediaUs, format.Bytes += s.Bytes;
  }
  if (format.MediaUs >= kOwnRateUs) return format.Bytes / format.MediaUs * 1e6;
  return j.DoneUs > 0 ? static_cast<double>(j.Bytes) / static_cast<double>(j.DoneUs) * 1e6 : 0;
}

double BatchForecast::HeaderBytes(int formatCode) const {
  // What this format's outputs hold beyond their media at their rate: the
  // header, the encoder's first burst, the index at the end.
  double sum = 0;
  int n = 0;
  for (const Job& j : jobs_) {
    if (j.Info.FormatCode != formatCode || j.DoneUs <= 0) continue;
    sum += std::max(0.0, static_cast<double>(j.Bytes) - BytesPerSecondOf(j) * static_cast<double>(j.DoneUs) / 1e6);
    ++n;
  }
  return n > 0 ? sum / n : 0;
}

int64_t BatchForecast::ForecastBytes(int job) const {
  if (job < 0 || job >= static_cast<int>(jobs_.size())) return -1;
  const Job& j = jobs_[job];
  if (j.Now == State::Ended) return j.Bytes;
  if (j.Info.MediaUs <= 0) return -1;
  const double rate = BytesPerSecondOf(j);
  if (rate <= 0) return -1;
  const double left = rate * static_cast<double>(j.Info.MediaUs - j.DoneUs) / 1e6;
  if (j.DoneUs > 0 || j.Bytes > 0) return static_cast<int64_t>(static_cast<double>(j.Bytes) + left);
  return static_cast<int64_t>(HeaderBytes(j.Info.FormatCode) + left);
}

}  // namespace quadrel
