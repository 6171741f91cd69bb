#include "batch/BatchForecast.h"

#include <algorithm>
#include <functional>
#include <queue>

namespace quadrel {
namespace {

double SecondsOf(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

BatchForecast::BatchForecast(ForecastClock clock) : clock_(std::move(clock)) {}

void BatchForecast::Begin(std::vector<ForecastJob> jobs, int jobsAtOnce) {
  jobs_.clear();
  for (ForecastJob& j : jobs) jobs_.push_back(Job{std::move(j)});
  atOnce_ = std::max(1, jobsAtOnce);
  paused_ = false;
}

void BatchForecast::Start(Job& job) {
  if (job.Now != State::Waiting) return;
  job.Now = State::Running;
  job.Since = clock_();
}

void BatchForecast::JobStarted(int job) {
  if (job >= 0 && job < static_cast<int>(jobs_.size())) Start(jobs_[job]);
}

void BatchForecast::Progress(int job, int64_t mediaDoneUs, int64_t bytes) {
  if (job < 0 || job >= static_cast<int>(jobs_.size())) return;
  Job& j = jobs_[job];
  Start(j);
  if (j.Now != State::Running) return;
  j.DoneUs = std::max<int64_t>(0, j.Info.MediaUs > 0 ? std::min(mediaDoneUs, j.Info.MediaUs) : mediaDoneUs);
  j.Bytes = std::max<int64_t>(0, bytes);
  j.LastWork = WorkOf(j);
  if (!j.Sampled) {
    j.Sampled = true;
    j.FirstDoneUs = j.DoneUs;
    j.FirstBytes = j.Bytes;
    j.FirstWork = j.LastWork;
  }
}

void BatchForecast::JobEnded(int job, int64_t bytes, bool finished) {
  if (job < 0 || job >= static_cast<int>(jobs_.size())) return;
  Job& j = jobs_[job];
  if (j.Now == State::Running && !paused_) j.Work += clock_() - j.Since;
  j.Now = State::Ended;
  if (finished && j.Info.MediaUs > 0) j.DoneUs = j.Info.MediaUs;
  j.LastWork = j.Work;
  if (bytes >= 0) j.Bytes = bytes;
}

void BatchForecast::Pause() {
  if (paused_) return;
  const auto now = clock_();
  for (Job& j : jobs_)
    if (j.Now == State::Running) j.Work += now - j.Since;
  paused_ = true;
}

void BatchForecast::Resume() {
  if (!paused_) return;
  const auto now = clock_();
  for (Job& j : jobs_)
    if (j.Now == State::Running) j.Since = now;
  paused_ = false;
}

std::chrono::steady_clock::duration BatchForecast::WorkOf(const Job& job) const {
  if (job.Now == State::Running && !paused_) return job.Work + (clock_() - job.Since);
  return job.Work;
}

namespace {

// Weighted media and work from each job's first progress to its latest (so a
// job whose next report is still due does not seem to stand still), or, while
// no job has moved on from its first progress, from each job's start.
template <typename Jobs, typename Take>
double SpeedOver(const Jobs& jobs, const Take& take) {
  double media = 0, work = 0, wholeMedia = 0, wholeWork = 0;
  for (const auto& j : jobs) {
    if (!take(j) || !j.Sampled) continue;
    const double total = SecondsOf(j.LastWork);
    media += j.Info.Weight * (j.DoneUs - j.FirstDoneUs) / 1e6;
    work += total - SecondsOf(j.FirstWork);
    wholeMedia += j.Info.Weight * j.DoneUs / 1e6;
    wholeWork += total;
  }
  if (work > 0 && media > 0) return media / work;
  return wholeWork > 0 && wholeMedia > 0 ? wholeMedia / wholeWork : 0;
}

}  // namespace

double BatchForecast::Speed(int formatCode) const {
  return SpeedOver(jobs_, [formatCode](const auto& j) { return j.Info.FormatCode == formatCode; });
}

double BatchForecast::SpeedOf(int formatCode) const {
  if (const double own = Speed(formatCode); own > 0) return own;
  return SpeedOver(jobs_, [](const auto&) { return true; });
}

double BatchForecast::AverageStart() const {
  double sum = 0;
  int n = 0;
  for (const Job& j : jobs_)
    if (j.Sampled) sum += SecondsOf(j.FirstWork), ++n;
  return n > 0 ? sum / n : 0;
}

int64_t BatchForecast::RemainingMs() const {
  // Seconds of work each unfinished job still needs, then laid out over the
  // slots as the engine will run them: running jobs first, then the rest in order.
  std::priority_queue<double, std::vector<double>, std::greater<>> slots;
  std::vector<double> waiting;
  for (const Job& j : jobs_) {
    if (j.Now == State::Ended) continue;
    if (j.Info.MediaUs <= 0) return -1;
    const double speed = SpeedOf(j.Info.FormatCode);
    if (speed <= 0) return -1;
    double need = j.Info.Weight * (j.Info.MediaUs - j.DoneUs) / 1e6 / speed;
    if (!j.Sampled) need += std::max(0.0, AverageStart() - (j.Now == State::Running ? SecondsOf(WorkOf(j)) : 0.0));
    (j.Now == State::Running ? slots.push(need) : waiting.push_back(need));
  }
  while (static_cast<int>(slots.size()) < atOnce_) slots.push(0);
  double end = 0;
  for (double need : waiting) {
    const double free = slots.top();
    slots.pop();
    slots.push(free + need);
  }
  while (!slots.empty()) {
    end = std::max(end, slots.top());
    slots.pop();
  }
  return static_cast<int64_t>(end * 1000 + 0.5);
}

int64_t BatchForecast::ForecastBytes(int job) const {
  if (job < 0 || job >= static_cast<int>(jobs_.size())) return -1;
  const Job& j = jobs_[job];
  if (j.Now == State::Ended) return j.Bytes;
  if (j.Info.MediaUs <= 0) return -1;
  // What is written, and the rest at the bytes per media second since the first
  // progress (the header and the first burst of the muxer counted once).
  constexpr int64_t kEnoughUs = 500000;
  if (j.Sampled && j.DoneUs - j.FirstDoneUs >= kEnoughUs)
    return j.Bytes + static_cast<int64_t>(static_cast<double>(j.Bytes - j.FirstBytes) / (j.DoneUs - j.FirstDoneUs) *
                                          (j.Info.MediaUs - j.DoneUs));
  if (j.DoneUs > 0 && j.Bytes > 0) return static_cast<int64_t>(static_cast<double>(j.Bytes) * j.Info.MediaUs / j.DoneUs);
  // Not started: the bytes per media second of this format so far.
  double bytes = 0, media = 0;
  for (const Job& other : jobs_) {
    if (other.Info.FormatCode != j.Info.FormatCode || other.DoneUs <= 0) continue;
    bytes += static_cast<double>(other.Bytes);
    media += static_cast<double>(other.DoneUs);
  }
  return media > 0 ? static_cast<int64_t>(bytes / media * j.Info.MediaUs) : -1;
}

}  // namespace quadrel
