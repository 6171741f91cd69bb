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
  Wait(1s);
  forecast_.Progress(0, 2000000, 1000);
  EXPECT_EQ(forecast_.RemainingMs(), 3000);
  EXPECT_EQ(forecast_.ForecastBytes(1), -1);
}

}  // namespace
}  // namespace quadrel
