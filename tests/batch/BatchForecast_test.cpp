// The batch forecast with a fake clock standing in for time and a fake engine
// feeding progress: pauses cost nothing, speed and sizes follow what was done.
#include <gtest/gtest.h>

#include "batch/BatchForecast.h"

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
  forecast_.Begin({{203, 20000000}, {203, 20000000}}, 1);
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

TEST_F(Forecast, SpeedIsPerFormatAndSlotsRunSideBySide) {
  // Four jobs, two at once: a fast sound format and a slow video format.
  forecast_.Begin({{300, 30000000}, {203, 10000000}, {300, 30000000}, {203, 10000000}}, 2);
  forecast_.JobStarted(0);
  forecast_.JobStarted(1);
  forecast_.Progress(0, 0, 0);
  forecast_.Progress(1, 0, 0);
  Wait(1s);
  forecast_.Progress(0, 10000000, 100000);  // 10 media s per second
  forecast_.Progress(1, 1000000, 500000);   // 1 media s per second
  EXPECT_DOUBLE_EQ(forecast_.Speed(300), 10.0);
  EXPECT_DOUBLE_EQ(forecast_.Speed(203), 1.0);
  // Left: job 0 2 s, job 1 9 s; job 2 (3 s) follows job 0, job 3 (10 s) follows job 2: 2+3+10 = 15 s.
  EXPECT_EQ(forecast_.RemainingMs(), 15000);
  // Sizes: from each job's own bytes per media second, and for a job not yet
  // started from its format's.
  EXPECT_EQ(forecast_.ForecastBytes(0), 300000);
  EXPECT_EQ(forecast_.ForecastBytes(1), 5000000);
  EXPECT_EQ(forecast_.ForecastBytes(2), 300000);
  EXPECT_EQ(forecast_.ForecastBytes(3), 5000000);
  forecast_.JobEnded(0, 123, true);
  EXPECT_EQ(forecast_.ForecastBytes(0), 123);
}

TEST_F(Forecast, UnknownLengthsAndFormatsWithoutSpeed) {
  forecast_.Begin({{203, -1}}, 1);
  forecast_.JobStarted(0);
  Wait(1s);
  forecast_.Progress(0, 1000000, 1000);
  EXPECT_EQ(forecast_.RemainingMs(), -1);
  EXPECT_EQ(forecast_.ForecastBytes(0), -1);
  // A format not seen yet goes by the speed of the others.
  forecast_.Begin({{203, 4000000}, {300, 4000000}}, 1);
  forecast_.JobStarted(0);
  forecast_.Progress(0, 0, 0);
  Wait(1s);
  forecast_.Progress(0, 2000000, 1000);
  EXPECT_EQ(forecast_.RemainingMs(), 3000);
  EXPECT_EQ(forecast_.ForecastBytes(1), -1);
}

TEST_F(Forecast, AJobsStartAndHeaderCountOnceAndBiggerPicturesWeighMore) {
  // The second job has four times the picture of the first.
  forecast_.Begin({{204, 10000000, 1.0}, {204, 10000000, 4.0}}, 1);
  forecast_.JobStarted(0);
  Wait(1s);  // opening and the first pictures
  forecast_.Progress(0, 0, 200000);  // the header
  EXPECT_EQ(forecast_.RemainingMs(), -1);
  Wait(2s);
  forecast_.Progress(0, 4000000, 600000);
  EXPECT_DOUBLE_EQ(forecast_.Speed(204), 2.0);
  // Job 0: 6 media s at 2 per second; job 1: its start, then 10 media s at a quarter of the speed.
  EXPECT_EQ(forecast_.RemainingMs(), 3000 + 1000 + 20000);
  EXPECT_EQ(forecast_.ForecastBytes(0), 600000 + 100000 * 6);
  Wait(3s);
  forecast_.Progress(0, 10000000, 1200000);
  forecast_.JobEnded(0, 1200000, true);
  forecast_.JobStarted(1);
  Wait(500ms);
  EXPECT_EQ(forecast_.RemainingMs(), 500 + 20000);
}

}  // namespace
}  // namespace quadrel
