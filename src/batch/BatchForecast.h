#pragma once
// The forecast of a running batch: the time left for the whole batch and the
// size of each output.
//
// Time: each job's work is estimated from its facts (pixels per second times
// seconds, a cost of each picture besides its pixels, plus its sound seconds),
// so a 1080p minute weighs more than a 360p one. The cost of a picture is the
// format's own, measured once jobs of different picture sizes have gone on (a
// small picture costs more for its pixels with some encoders than with others),
// until then the encoder's usual one.
// A format's speed is that work done per second of a job's work, measured from
// the report where a job's media moved on to its latest: before it the job is
// starting (opening, the header, an encoder filling its look-ahead), which is
// measured apart, as is its end past its latest report (the rest of its media,
// the index, the output check); a job too short to move on between two reports
// counts whole, its start and end in its speed. A format not seen yet goes by
// the others. A job's time is its start, its work at its format's speed and its
// end. The jobs running side by side share
// the machine: how many jobs' worth of time the batch does per second is
// measured from the batch's first report on (a job that runs alone may run
// faster), and the time left (the starts of the jobs waiting, the work left) is
// divided by it. A running job has gone on since its latest report at its own
// speed. Paused time is no work: a pause neither shortens nor lengthens the
// forecast.
//
// Size: what is written so far plus the rest of the media at the job's bit rates
// (video + sound, as the settings give them, corrected by what this format's
// jobs really wrote), or, where the settings give none, at the bytes per media
// second measured so far.
//
// The clock is injected so tests can drive it. Main thread only.
#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace quadrel {

using ForecastClock = std::function<std::chrono::steady_clock::time_point()>;

// What the forecast knows of a job before it runs.
struct ForecastJob {
  int FormatCode = 0;
  int64_t MediaUs = -1;        // the output's expected length; 0 or less: unknown
  int64_t Pixels = 0;          // of one output picture (the larger of source and output); 0: no pictures
  double FrameRate = 0;        // pictures per second
  bool Sound = false;          // the output has sound
  double BytesPerSecond = 0;   // video + sound bit rates of the settings, in bytes; 0: not given
  double PictureCost = 0;      // the encoder's usual cost of a picture besides its pixels; 0: the usual one

  // Work per media second, relative to the other jobs: the megapixels of its
  // pictures, a small cost of each picture, and one for the sound; 1 when
  // nothing is known.
  double WorkPerSecond() const;
  // The same with a picture's own cost (in megapixels) as a format measured it.
  double WorkPerSecond(double pictureCost) const;
};

class BatchForecast {
 public:
  explicit BatchForecast(ForecastClock clock = [] { return std::chrono::steady_clock::now(); });

  // A new batch: its jobs in the order they start. How many run at once is
  // measured, not assumed: jobs side by side share the machine.
  void Begin(std::vector<ForecastJob> jobs);
  void JobStarted(int job);
  // Progress of a running job: media written so far and bytes written. A job's
  // first progress also counts as its start.
  void Progress(int job, int64_t mediaDoneUs, int64_t bytes);
  // The job ended; converted to its end or not, it takes no more time.
  void JobEnded(int job, int64_t bytes, bool finished);
  void Pause();
  void Resume();
  bool Paused() const { return paused_; }

  // Milliseconds of the whole batch left; -1 while one of the jobs that started
  // first is still starting (its media has not moved on from a report) or a
  // job's length is unknown.
  int64_t RemainingMs() const;
  // The forecast size of a job's output in bytes; -1 when there is nothing to go by.
  int64_t ForecastBytes(int job) const;
  // Work per second of work for a format (see ForecastJob::WorkPerSecond); 0 while unmeasured.
  double Speed(int formatCode) const;

 private:
  using Duration = std::chrono::steady_clock::duration;
  enum class State { Waiting, Running, Ended };
  struct Job {
    ForecastJob Info;
    State Now = State::Waiting;
    int64_t DoneUs = 0;
    int64_t Bytes = 0;
    Duration Work{};                            // while running and not paused
    Duration StartedAt{};                       // the batch's work when the job started
    std::chrono::steady_clock::time_point Since{};  // start of the current stretch of work
    bool Reported = false;  // the first progress has come: the two below hold it
    int64_t OpenDoneUs = 0;
    Duration OpenWork{};
    // The latest report before its media moved on (the first, for a job whose
    // media moves from its first report on): its speed counts from there.
    bool Sampled = false;
    int64_t FirstDoneUs = 0;
    int64_t FirstBytes = 0;
    Duration FirstWork{};
    int64_t ReportUs = 0;  // the media at the latest report
    Duration LastWork{};   // at the latest report
    // The first report a second or more into the media: bytes count from there,
    // past the header and the encoder's first burst.
    bool Steady = false;
    int64_t SteadyDoneUs = 0;
    int64_t SteadyBytes = 0;
  };
  // Measured from the first report to the latest, summed over the jobs taken.
  struct Span {
    double Work = 0;     // work units done
    double Seconds = 0;  // seconds of work
    double MediaUs = 0;
    double Bytes = 0;
  };
  template <typename Take>
  Span SpanOver(const Take& take) const;
  Span SpanOf(const Job& job) const;
  // A format's cost of a picture besides its pixels, in megapixels, as its jobs
  // of different sizes measured it; the usual one until they tell.
  double PictureCost(int formatCode) const;
  double WorkOfMedia(const Job& job, double us) const;
  static Span SteadySpanOf(const Job& job);
  double FormatSpeed(int formatCode) const;  // falls back to every format's
  double JobSpeed(const Job& job) const;
  static bool Moved(const Job& job);  // its media has moved on between reports
  double StartOf(const Job& job, double speed) const;
  double EndOf(const Job& job, double speed) const;
  double AverageStart() const;
  double AverageEnd() const;
  double BytesPerSecondOf(const Job& job) const;
  double HeaderBytes(int formatCode) const;
  Duration WorkOf(const Job& job) const;
  Duration BatchWork() const;
  void Start(Job& job);

  ForecastClock clock_;
  std::vector<Job> jobs_;
  Duration batchWork_{};  // since Begin, pauses left out
  std::chrono::steady_clock::time_point batchSince_{};
  bool measuring_ = false;  // a report has come: the batch's work counts from measuredFrom_
  Duration measuredFrom_{};
  bool paused_ = false;
  mutable std::vector<std::pair<int, double>> costs_;  // PictureCost per format, until the next report
};

}  // namespace quadrel
