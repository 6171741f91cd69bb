#pragma once
// The forecast of a running batch: the time left for the whole batch and the
// size of each output. Speed is measured as media seconds converted per second
// of work, per format, each media second weighted by the job's picture size
// (a 1080p second is more work than a 360p one). A job's start (opening, the
// first pictures, the header) is measured apart: speed and bytes per media
// second count from each job's first progress on, and waiting jobs get the
// average start. Paused time is no work, so a pause neither shortens nor
// lengthens the forecast. The clock is injected so tests can drive it. Main
// thread only.
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace quadrel {

using ForecastClock = std::function<std::chrono::steady_clock::time_point()>;

struct ForecastJob {
  int FormatCode = 0;
  int64_t MediaUs = -1;  // the output's expected length; 0 or less: unknown
  double Weight = 1;     // work per media second, relative to the other jobs
};

class BatchForecast {
 public:
  explicit BatchForecast(ForecastClock clock = [] { return std::chrono::steady_clock::now(); });

  // A new batch: its jobs in the order they start, and how many run at once.
  void Begin(std::vector<ForecastJob> jobs, int jobsAtOnce);
  void JobStarted(int job);
  // Progress of a running job: media written so far and bytes written. A job's
  // first progress also counts as its start.
  void Progress(int job, int64_t mediaDoneUs, int64_t bytes);
  // The job ended; converted to its end or not, it takes no more time.
  void JobEnded(int job, int64_t bytes, bool finished);
  void Pause();
  void Resume();
  bool Paused() const { return paused_; }

  // Milliseconds of the whole batch left; -1 while there is no speed to go by
  // or a job's length is unknown.
  int64_t RemainingMs() const;
  // The forecast size of a job's output in bytes; -1 when there is nothing to go by.
  int64_t ForecastBytes(int job) const;
  // Weighted media seconds per second of work for a format; 0 while unmeasured.
  double Speed(int formatCode) const;

 private:
  enum class State { Waiting, Running, Ended };
  struct Job {
    ForecastJob Info;
    State Now = State::Waiting;
    int64_t DoneUs = 0;
    int64_t Bytes = 0;
    std::chrono::steady_clock::duration Work{};                 // while running and not paused
    std::chrono::steady_clock::time_point Since{};              // start of the current stretch of work
    bool Sampled = false;  // the first progress has come: the fields below hold it
    int64_t FirstDoneUs = 0;
    int64_t FirstBytes = 0;
    std::chrono::steady_clock::duration FirstWork{};  // the job's start
    std::chrono::steady_clock::duration LastWork{};   // at the latest progress
  };
  double AverageStart() const;
  std::chrono::steady_clock::duration WorkOf(const Job& job) const;
  double SpeedOf(int formatCode) const;  // falls back to every format's
  void Start(Job& job);

  ForecastClock clock_;
  std::vector<Job> jobs_;
  int atOnce_ = 1;
  bool paused_ = false;
};

}  // namespace quadrel
