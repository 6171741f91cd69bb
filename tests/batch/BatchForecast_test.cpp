// The batch forecast with a fake clock standing in for time and a fake engine
// feeding progress: pauses cost nothing, the time left follows each job's work
// and the jobs running side by side, sizes follow the bit rates or the bytes
// written.
#include <gtest/gtest.h>

#include "batch/BatchForecast.h"
#include "batch/BatchForecastJob.h"

namespace quadrel {
namespace {

using namespace std::chrono_literals;

class Forecast : public testing::Test {
 protected:
  std::chrono::steady_clock::time_point now_{};
  BatchForecast forecast_{[this] { return now_; }};
  void Wait(std::chrono::milliseconds d) { now_ += d; }
};

TEST_F(Forecast, PausedTimeIsNotCounted) {
  // Two 20 s jobs one after the other; the fake engine converts 2 media seconds per second.
  forecast_.Begin({{203, 20000000}, {203, 20000000}});
  EXPECT_EQ(forecast_.RemainingMs(), -1);
  forecast_.JobStarted(0);
  forecast_.Progress(0, 0, 0);
  Wait(2s);
  forecast_.Progress(0, 4000000, 400000);
  EXPECT_DOUBLE_EQ(forecast_.Speed(203), 2.0);
  EXPECT_EQ(forecast_.RemainingMs(), 18000);  // 36 media seconds left
  forecast_.Pause();
  Wait(60s);
  EXPECT_EQ(forecast_.RemainingMs(), 18000);
  forecast_.Resume();
  EXPECT_EQ(forecast_.RemainingMs(), 18000);
  Wait(3s);
  forecast_.Progress(0, 10000000, 1000000);
  EXPECT_DOUBLE_EQ(forecast_.Speed(203), 2.0);
  EXPECT_EQ(forecast_.RemainingMs(), 15000);
  // Pausing and resuming twice in a row changes nothing.
  forecast_.Pause();
  forecast_.Pause();
  Wait(10s);
  forecast_.Resume();
  forecast_.Resume();
  EXPECT_EQ(forecast_.RemainingMs(), 15000);
  Wait(5s);
  forecast_.JobEnded(0, 2000000, true);
  forecast_.JobStarted(1);
  EXPECT_EQ(forecast_.RemainingMs(), 10000);
}

TEST_F(Forecast, MediaGoingBackMeasuresTheJobAfresh) {
  // The first reports count one stream alone; then the slower one shows up.
  forecast_.Begin({{203, 20000000}});
  forecast_.Progress(0, 0, 0);
  Wait(1s);
  forecast_.Progress(0, 3000000, 1000);
  Wait(1s);
  forecast_.Progress(0, 500000, 2000);
  EXPECT_EQ(forecast_.Speed(203), 0);
  Wait(1s);
  forecast_.Progress(0, 2500000, 3000);
  EXPECT_DOUBLE_EQ(forecast_.Speed(203), 2.0);
}

// What the fake engine does, step by step: each step waits, then one job starts,
// reports or ends.
struct Step {
  std::chrono::milliseconds Wait;
  int Job;
  int64_t MediaUs = 0;  // a report; -1: the job starts; -2: it ends converted
  int64_t Bytes = 0;
};

struct Case {
  const char* Name;
  std::vector<ForecastJob> Jobs;
  std::vector<Step> Steps;
  int64_t RemainingMs;
  std::vector<int64_t> Sizes;  // each job's forecast at the end of the steps
};

// Work per media second of the jobs below: pictures of 0.4 and 1.9 megapixels
// at 10 a second weigh 5 and 20 (each picture 0.1 besides its pixels).
const ForecastJob kSmall{204, 10000000, 400000, 10};
const ForecastJob kLarge{204, 10000000, 1900000, 10};
const ForecastJob kSound{300, 10000000, 0, 0, true};

TEST_F(Forecast, TimeLeftAndSizes) {
  const std::vector<Case> cases = {
      {"a job's start is measured apart; a bigger picture is more work",
       {kSmall, kLarge},
       // The first report comes after 1 s of work with 1 media second done; the
       // next second converts 2 more: 10 work a second, so the start took 0.5 s.
       {{0ms, 0, -1}, {1000ms, 0, 1000000, 100000}, {1000ms, 0, 3000000, 300000}},
       // 7 s of the small job (35 work), then the start and 10 s of the large one (200 work).
       3500 + 500 + 20000,
       // Without bit rates: the bytes per media second past the first second,
       // and the waiting job that rate and the bytes the running one wrote beyond it.
       {300000 + 100000 * 7, 0 + 100000 * 10}},
      {"two jobs side by side do twice the work; a job has gone on since its last report",
       {kSound, kSound, kSound},
       {{0ms, 0, -1}, {0ms, 1, -1}, {1000ms, 0, 1000000}, {0ms, 1, 1000000}, {1000ms, 1, 3000000},
        {500ms, 0, 4000000}},
       // 2 media seconds a second each: 6 left of job 0, 7 of job 1 less the one
       // it did since its report, 10 of job 2 and its start of 0.5 s (as the
       // first two took); two jobs' worth at once.
       (3000 + 3000 + 5000 + 500) / 2,
       {-1, -1, -1}},
      {"a job that started since the first report counts its start as work done",
       {kSound, kSound},
       // Job 0 is done in 2 s; job 1 takes 1 s to start, then goes at the same speed.
       {{0ms, 0, -1}, {0ms, 0, 0}, {2000ms, 0, 10000000}, {0ms, 0, -2}, {0ms, 1, -1}, {1000ms, 1, 0},
        {1000ms, 1, 5000000}},
       // 5 media seconds a second, one job at a time: the 5 left take 1 s.
       1000,
       {0, -1}},
      {"a job whose media stands still is starting (an encoder filling its look-ahead)",
       {kSound, kSound},
       // Its media moves on 1.5 s after its start, then goes 2 media seconds a second.
       {{0ms, 0, -1}, {500ms, 0, 0}, {500ms, 0, 0}, {500ms, 0, 0}, {500ms, 0, 1000000}, {500ms, 0, 2000000}},
       // 8 media seconds left of job 0; job 1 starts as long and has 10.
       4000 + 1500 + 5000,
       {-1, -1}},
      {"jobs of different picture sizes tell a format's cost of a picture",
       {kSmall, kLarge, {204, 10000000, 40000, 10}},
       // Side by side, each picture costing 0.4 megapixels besides its pixels:
       // the small job does 5.75 media seconds while the large one does 2.
       {{0ms, 0, -1}, {0ms, 1, -1}, {0ms, 0, 0}, {0ms, 1, 0}, {4600ms, 0, 5750000}, {0ms, 1, 2000000}},
       // 10 work a second each, two jobs at once: 34 work left of the small
       // job, 184 of the large, 44 of the waiting one.
       (3400 + 18400 + 4400) / 2,
       {-1, -1, -1}},
      {"until then, the cost of a picture is the encoder's usual one",
       {{204, 10000000, 400000, 10, false, 0, 0.4}, {204, 10000000, 1900000, 10, false, 0, 0.4}},
       // As the first case, at 8 and 23 work a media second: 16 work a second,
       // a start of 0.5 s.
       {{0ms, 0, -1}, {1000ms, 0, 1000000}, {1000ms, 0, 3000000}},
       3500 + 500 + 14375,
       {-1, -1}},
      {"a job's end past its latest report (its last media, the check) is measured apart",
       {kSound, kSound},
       // 2 media seconds a second; the last 2 take 1 s and the end 0.5 s more.
       {{0ms, 0, -1}, {0ms, 0, 0}, {4000ms, 0, 8000000}, {1500ms, 0, -2}, {0ms, 1, -1}, {0ms, 1, 0},
        {1000ms, 1, 2000000}},
       4000 + 500,
       {0, -1}},
      {"a job too short to move on between two reports counts whole, its end with it",
       {kSound, kSound, kSound},
       // Each job reports once near its end; the check takes 0.3 s after it:
       // 10 media seconds in 0.8 s, start and end in it.
       {{0ms, 0, -1}, {500ms, 0, 9900000}, {300ms, 0, -2}, {0ms, 1, -1}, {300ms, 1, 5000000}},
       400 + 800,
       {0, -1, -1}},
      {"a format not yet seen goes by the others'",
       {kSound, {305, 4000000, 0, 0, true}},
       {{0ms, 0, -1}, {0ms, 0, 0}, {1000ms, 0, 2000000}},
       4000 + 2000,
       {-1, -1}},
      {"a job of unknown length gives no time",
       {kSound, {300, -1}},
       {{0ms, 0, -1}, {0ms, 0, 0}, {1000ms, 0, 2000000}},
       -1,
       {-1, -1}},
      {"one report alone gives no speed",
       {kSound},
       {{0ms, 0, -1}, {500ms, 0, 1000000, 5000}},
       -1,
       {5000 * 10}},
      {"nor does a batch whose other first job has reported once",
       {kSound, kSound},
       {{0ms, 0, -1}, {0ms, 1, -1}, {100ms, 0, 0}, {0ms, 1, 0}, {1000ms, 0, 2000000}},
       -1,
       {-1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    now_ = {};
    forecast_.Begin(c.Jobs);
    for (const Step& s : c.Steps) {
      Wait(s.Wait);
      if (s.MediaUs == -1) forecast_.JobStarted(s.Job);
      else if (s.MediaUs == -2) forecast_.JobEnded(s.Job, s.Bytes, true);
      else forecast_.Progress(s.Job, s.MediaUs, s.Bytes);
    }
    EXPECT_EQ(forecast_.RemainingMs(), c.RemainingMs);
    for (int k = 0; k < static_cast<int>(c.Sizes.size()); ++k) EXPECT_EQ(forecast_.ForecastBytes(k), c.Sizes[k]) << k;
  }
}

TEST_F(Forecast, SizesFollowTheBitRatesTheEncoderKeeps) {
  // 100 kB a second by the settings, over 10 s; the second job waits.
  ForecastJob rated{204, 10000000, 400000, 10, true, 100000};
  forecast_.Begin({rated, rated});
  forecast_.JobStarted(0);
  EXPECT_EQ(forecast_.ForecastBytes(0), 1000000);
  forecast_.Progress(0, 0, 50000);  // the header
  EXPECT_EQ(forecast_.ForecastBytes(0), 50000 + 1000000);
  forecast_.Progress(0, 500000, 200000);  // the encoder's first burst is not the rate
  EXPECT_EQ(forecast_.ForecastBytes(0), 200000 + 950000);
  forecast_.Progress(0, 1000000, 250000);
  forecast_.Progress(0, 3000000, 470000);  // 10 % over the rate since the burst: the rest too
  EXPECT_EQ(forecast_.ForecastBytes(0), 470000 + 110000 * 7);
  // The waiting job: the rate, and what the first wrote beyond it.
  EXPECT_EQ(forecast_.ForecastBytes(1), 470000 - 110000 * 3 + 110000 * 10);
  forecast_.JobEnded(0, 1234567, true);
  EXPECT_EQ(forecast_.ForecastBytes(0), 1234567);

  // An encoder that writes far more than its settings say goes by what it writes.
  forecast_.Begin({rated});
  forecast_.Progress(0, 1000000, 500000);
  forecast_.Progress(0, 3000000, 1500000);
  EXPECT_EQ(forecast_.ForecastBytes(0), 1500000 + 500000 * 7);
}

TEST(ForecastJobOf, FactsAndBitRatesOfTheSettings) {
  SourceFacts facts;
  facts.DurationUs = 8000000;
  facts.HasAudio = true;
  facts.Picture = {true, 640, 360, 900000, 1, 1, 30};
  TOutputOptions out;
  out.VideoCodec = "mpeg4";
  out.AudioCodec = "libmp3lame";
  out.VideoBitrate = 1000000;
  out.AudioBitrate = 128000;
  OutputExpectation expected;
  expected.NeedsVideo = expected.NeedsSound = true;
  expected.Width = 1280, expected.Height = 720;
  expected.DurationUs = 8000000;

  struct Row {
    const char* Name;
    std::function<void(TOutputOptions&, OutputExpectation&, SourceFacts&)> Change;
    int64_t Pixels;
    double FrameRate;
    bool Sound;
    double BytesPerSecond;
  };
  const std::vector<Row> rows = {
      {"video and sound at the settings' rates; the larger picture", [](auto&, auto&, auto&) {}, 1280 * 720, 30,
       true, (1000000 + 128000) / 8.0},
      {"the frame rate of the settings", [](auto& o, auto&, auto&) { o.FrameRate = "12.5"; }, 1280 * 720, 12.5, true,
       (1000000 + 128000) / 8.0},
      {"a source that does not tell its frame rate", [](auto&, auto&, auto& f) { f.Picture.FrameRate = 0; },
       1280 * 720, 25, true, (1000000 + 128000) / 8.0},
      {"a silent source: the video's rate alone", [](auto&, auto& e, auto&) { e.NeedsSound = false; }, 1280 * 720,
       30, false, 1000000 / 8.0},
      {"sound only", [](auto&, auto& e, auto&) { e.NeedsVideo = false; }, 0, 0, true, 128000 / 8.0},
      {"PCM sound keeps no bit rate", [](auto& o, auto&, auto&) { o.AudioCodec = "pcm_s16le"; }, 1280 * 720, 30,
       true, 0},
      {"DV keeps no bit rate", [](auto& o, auto&, auto&) { o.VideoCodec = "dvvideo"; }, 1280 * 720, 30, true, 0},
      {"a source whose bit rate is unknown, taken as it is", [](auto& o, auto&, auto&) { o.VideoBitrate = 0; },
       1280 * 720, 30, true, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TOutputOptions o = out;
    OutputExpectation e = expected;
    SourceFacts f = facts;
    row.Change(o, e, f);
    const ForecastJob job = ForecastJobOf(204, f, o, e);
    EXPECT_EQ(job.FormatCode, 204);
    EXPECT_EQ(job.MediaUs, 8000000);
    EXPECT_EQ(job.Pixels, row.Pixels);
    EXPECT_DOUBLE_EQ(job.FrameRate, row.FrameRate);
    EXPECT_EQ(job.Sound, row.Sound);
    EXPECT_DOUBLE_EQ(job.BytesPerSecond, row.BytesPerSecond);
  }
}

}  // namespace
}  // namespace quadrel
